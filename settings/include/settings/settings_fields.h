// What the settings window edits, as plain values: the thresholds, the bench
// keys and the auto mode's parameters; and the text form of the threshold
// fields. Kept free of widgets so that the bench's settings logic can take
// and give these values without a dialog.
#pragma once

#include "settings/key_bindings.h"

#include <QString>

#include <optional>

namespace ivora {

// The auto mode's parameters as the dialog edits them.
struct AutoModeFields {
    int steady_turns;             // curves in a row that must agree, at least 2
    double steadiness_threshold;  // as a fraction, shown in percent
    double open_hold_time;        // seconds, test mode
    double min_steady_time;       // seconds
    double min_lift_time;         // seconds
    double write_open_hold_time;  // seconds
};

// Every field of the settings window.
struct SettingsFields {
    double threshold = 0.5;
    std::optional<double> fail_threshold;  // nothing: halfway between the threshold and 100 %
    KeyBindings key_bindings;
    AutoModeFields auto_mode{};
    // Whether each pin's settings are searched for before its reference is
    // written; nothing: while the auto mode is on.
    std::optional<bool> pick_settings_per_pin;
};

// The threshold field's text form: the whole percentage, ties to even, with "%".
QString threshold_to_text(double threshold);
// The field read back: empty counts as 0, a trailing "%" is dropped, the
// rest is a whole percentage (ValueError otherwise) divided by 100.
double threshold_from_text(const QString& text);
// The fail threshold field: nothing when empty, as threshold_from_text otherwise.
std::optional<double> optional_threshold_from_text(const QString& text);
// What a threshold reads back as after the field showed it.
double shown_threshold(double threshold);

}  // namespace ivora
