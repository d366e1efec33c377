// The settings dialog: threshold fields with their buttons, the bench keys,
// the auto mode's parameters, calibration, loading, saving and applying
// settings files. The form "gui/settings.ui" is loaded at run time; the
// dialog edits its own fields and emits a signal for every command that
// reaches beyond them.
#pragma once

#include "settings/key_bindings.h"
#include "settings/settings_fields.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QKeySequenceEdit;
class QLineEdit;
class QSpinBox;

namespace ivora {

class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    // Raises RuntimeError when the form is missing or lacks one of its objects.
    explicit SettingsWindow(QWidget* parent = nullptr);

    // The field holding the threshold being edited ("55%").
    QLineEdit* score_treshold_value_lineEdit() const { return _threshold_field; }
    // The field holding the fail threshold; empty leaves it to its default.
    QLineEdit* fail_threshold_value_lineEdit() const { return _fail_threshold_field; }

    // All fields at once.
    void show_fields(const SettingsFields& fields);
    SettingsFields edited_fields() const;

    // The key table: one row per bench command, a field per key.
    void show_key_bindings(const KeyBindings& bindings);
    KeyBindings edited_key_bindings() const;
    QKeySequenceEdit* key_field(KeyBindings::Command command, int slot) const { return _key_fields.at(command)[slot]; }
    // Keys other commands of the program hold: a key field refuses them, so
    // that no key does two things. Given the key, the holder's name or an
    // empty text when the key is free.
    void set_key_holder(std::function<QString(const QKeySequence&)> holder) { _key_holder = std::move(holder); }

    // The auto mode's fields.
    void show_auto_mode_fields(const AutoModeFields& fields);
    AutoModeFields edited_auto_mode_fields() const;

signals:
    void calibrate_requested();
    void load_requested();
    void save_requested();
    void apply_requested();
    // A key field refused a key; `holder` names what the key already does.
    void key_refused(const QKeySequence& key, const QString& holder);

private:
    void _build_key_table(QWidget* form);
    void _take_key(QKeySequenceEdit* field);
    void _step_threshold(double step);

    std::map<KeyBindings::Command, std::vector<QKeySequenceEdit*>> _key_fields;
    std::function<QString(const QKeySequence&)> _key_holder;
    QLineEdit* _threshold_field = nullptr;
    QLineEdit* _fail_threshold_field = nullptr;
    QSpinBox* _steady_turns_field = nullptr;
    QDoubleSpinBox* _steadiness_threshold_field = nullptr;
    QDoubleSpinBox* _open_hold_time_field = nullptr;
    QDoubleSpinBox* _min_steady_time_field = nullptr;
    QDoubleSpinBox* _min_lift_time_field = nullptr;
    QDoubleSpinBox* _write_open_hold_time_field = nullptr;
    QComboBox* _pick_settings_field = nullptr;
};

}  // namespace ivora
