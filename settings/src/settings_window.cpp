// Settings dialog over the run-time form "gui/settings.ui".
#include "settings/settings_window.h"

#include "ui/form_loader.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ivora {

namespace {

const char* const form_path = "gui/settings.ui";

}  // namespace

SettingsWindow::SettingsWindow(QWidget* parent) : QDialog(parent) {
    QWidget* form = load_form(form_path, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form);
    setWindowTitle(form->windowTitle());

    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"auto_calibration_push_button", [this] { emit calibrate_requested(); }},
        {"score_treshold_button_minus", [this] { _step_threshold(-0.05); }},
        {"score_treshold_button_plus", [this] { _step_threshold(0.05); }},
        {"load_settings_push_button", [this] { emit load_requested(); }},
        {"save_settings_push_button", [this] { emit save_requested(); }},
        {"apply_settings_push_button", [this] { emit apply_requested(); }},
        {"cancel_push_button", [this] { reject(); }},
    };
    for (const auto& [name, handler] : buttons) {
        connect(form_child<QPushButton>(*form, form_path, name), &QPushButton::clicked, this, handler);
    }

    _threshold_field = form_child<QLineEdit>(*form, form_path, "score_treshold_value_lineEdit");
    _fail_threshold_field = form_child<QLineEdit>(*form, form_path, "fail_threshold_value_lineEdit");
    // The validator sees the whole text: a partial match such as "" or "10"
    // (on the way to "100") may still be typed, "101" or "%5" may not.
    for (QLineEdit* field : {_threshold_field, _fail_threshold_field})
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(R"(^(\d|\d\d|100)%?)"), field));
    _steady_turns_field = form_child<QSpinBox>(*form, form_path, "steady_turns_spinBox");
    _steadiness_threshold_field = form_child<QDoubleSpinBox>(*form, form_path, "steadiness_threshold_spinBox");
    _open_hold_time_field = form_child<QDoubleSpinBox>(*form, form_path, "open_hold_time_spinBox");
    _min_steady_time_field = form_child<QDoubleSpinBox>(*form, form_path, "min_steady_time_spinBox");
    _min_lift_time_field = form_child<QDoubleSpinBox>(*form, form_path, "min_lift_time_spinBox");
    _write_open_hold_time_field = form_child<QDoubleSpinBox>(*form, form_path, "write_open_hold_time_spinBox");
    _pick_settings_field = form_child<QComboBox>(*form, form_path, "pick_settings_comboBox");
    _build_key_table(form);
}

void SettingsWindow::_step_threshold(double step) {
    _threshold_field->setText(
        threshold_to_text(std::clamp(threshold_from_text(_threshold_field->text()) + step, 0.0, 1.0)));
}

void SettingsWindow::show_fields(const SettingsFields& fields) {
    _threshold_field->setText(threshold_to_text(fields.threshold));
    _fail_threshold_field->setText(fields.fail_threshold ? threshold_to_text(*fields.fail_threshold) : QString());
    show_key_bindings(fields.key_bindings);
    show_auto_mode_fields(fields.auto_mode);
    // The choices in the form's order: with the auto mode, always, never.
    _pick_settings_field->setCurrentIndex(fields.pick_settings_per_pin ? (*fields.pick_settings_per_pin ? 1 : 2) : 0);
}

SettingsFields SettingsWindow::edited_fields() const {
    const int pick = _pick_settings_field->currentIndex();
    return {threshold_from_text(_threshold_field->text()), optional_threshold_from_text(_fail_threshold_field->text()),
            edited_key_bindings(), edited_auto_mode_fields(),
            pick == 0 ? std::nullopt : std::optional<bool>(pick == 1)};
}

void SettingsWindow::show_auto_mode_fields(const AutoModeFields& fields) {
    _steady_turns_field->setValue(fields.steady_turns);
    _steadiness_threshold_field->setValue(fields.steadiness_threshold * 100.0);
    _open_hold_time_field->setValue(fields.open_hold_time);
    _min_steady_time_field->setValue(fields.min_steady_time);
    _min_lift_time_field->setValue(fields.min_lift_time);
    _write_open_hold_time_field->setValue(fields.write_open_hold_time);
}

AutoModeFields SettingsWindow::edited_auto_mode_fields() const {
    return {_steady_turns_field->value(),   _steadiness_threshold_field->value() / 100.0,
            _open_hold_time_field->value(), _min_steady_time_field->value(),
            _min_lift_time_field->value(),  _write_open_hold_time_field->value()};
}

void SettingsWindow::_build_key_table(QWidget* form) {
    auto* grid = form_child<QGridLayout>(*form, form_path, "keysLayout");
    int row = 0;
    for (KeyBindings::Command command : KeyBindings::commands) {
        grid->addWidget(new QLabel(KeyBindings::title(command), form), row, 0);
        for (int slot = 0; slot < KeyBindings::keys_per_command; ++slot) {
            auto* field = new QKeySequenceEdit(form);
            // One key per field: a foot pedal sends a single key, not a chord.
            connect(field, &QKeySequenceEdit::editingFinished, this, [this, field] { _take_key(field); });
            grid->addWidget(field, row, slot + 1);
            _key_fields[command].push_back(field);
        }
        ++row;
    }
}

void SettingsWindow::_take_key(QKeySequenceEdit* field) {
    // One key per field: a foot pedal sends a single key, not a chord.
    if (field->keySequence().count() > 1) field->setKeySequence(QKeySequence(field->keySequence()[0]));
    if (!_key_holder || field->keySequence().isEmpty()) return;
    const QKeySequence key = field->keySequence();
    const QString holder = _key_holder(key);
    if (holder.isEmpty()) return;
    field->clear();
    emit key_refused(key, holder);
}

void SettingsWindow::show_key_bindings(const KeyBindings& bindings) {
    for (const auto& [command, fields] : _key_fields) {
        const QList<QKeySequence> keys = bindings.keys(command);
        for (int slot = 0; slot < static_cast<int>(fields.size()); ++slot)
            fields[slot]->setKeySequence(slot < keys.size() ? keys[slot] : QKeySequence());
    }
}

KeyBindings SettingsWindow::edited_key_bindings() const {
    KeyBindings bindings;
    for (const auto& [command, fields] : _key_fields) {
        QList<QKeySequence> keys;
        for (QKeySequenceEdit* field : fields) keys.push_back(field->keySequence());
        bindings.set_keys(command, keys);
    }
    return bindings;
}

}  // namespace ivora
