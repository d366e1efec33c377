// The settings dialog: threshold field with its buttons, calibration, loading,
// saving and applying settings files. The form "gui/settings.ui" is loaded at
// run time; every button leads to a handler of the main window.
#pragma once

#include "settings/key_bindings.h"

#include <QDialog>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QDoubleSpinBox;
class QKeySequenceEdit;
class QLineEdit;
class QSpinBox;

namespace ivora {

// The main-window handlers the dialog's buttons lead to.
class SettingsWindowHandlers {
public:
    virtual ~SettingsWindowHandlers() = default;
    virtual void _on_auto_calibration() = 0;
    virtual void _on_threshold_dec() = 0;
    virtual void _on_threshold_inc() = 0;
    virtual void _on_open_settings() = 0;
    virtual void _save_settings_to_file() = 0;
    virtual void _load_settings() = 0;
};

// The auto mode's parameters as the dialog edits them.
struct AutoModeFields {
    int steady_turns;             // curves in a row that must agree, at least 2
    double steadiness_threshold;  // as a fraction, shown in percent
    double open_hold_time;        // seconds
};

class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    // `parent` is the main window, which usually is `handlers` too. Raises
    // RuntimeError when the form is missing or lacks one of its objects.
    SettingsWindow(QWidget* parent, SettingsWindowHandlers& handlers);

    // The field holding the threshold being edited ("55%").
    QLineEdit* score_treshold_value_lineEdit() const { return _threshold_field; }
    // The field holding the fail threshold; empty leaves it to its default.
    QLineEdit* fail_threshold_value_lineEdit() const { return _fail_threshold_field; }

    // The key table: one row per bench command, a field per key.
    void show_key_bindings(const KeyBindings& bindings);
    KeyBindings edited_key_bindings() const;
    QKeySequenceEdit* key_field(KeyBindings::Command command, int slot) const { return _key_fields.at(command)[slot]; }

    // The auto mode's fields.
    void show_auto_mode_fields(const AutoModeFields& fields);
    AutoModeFields edited_auto_mode_fields() const;

private:
    void _build_key_table(QWidget* form);

    std::map<KeyBindings::Command, std::vector<QKeySequenceEdit*>> _key_fields;
    QLineEdit* _threshold_field = nullptr;
    QLineEdit* _fail_threshold_field = nullptr;
    QSpinBox* _steady_turns_field = nullptr;
    QDoubleSpinBox* _steadiness_threshold_field = nullptr;
    QDoubleSpinBox* _open_hold_time_field = nullptr;
};

// The threshold field's text form: the whole percentage, ties to even, with "%".
QString threshold_to_text(double threshold);
// The field read back: empty counts as 0, a trailing "%" is dropped, the
// rest is a whole percentage (ValueError otherwise) divided by 100.
double threshold_from_text(const QString& text);
// The fail threshold field: nothing when empty, as threshold_from_text otherwise.
std::optional<double> optional_threshold_from_text(const QString& text);

}  // namespace ivora
