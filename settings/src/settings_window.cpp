// Settings dialog over the run-time form "gui/settings.ui".
#include "settings/settings_window.h"

#include "core/errors.h"
#include "core/program_paths.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QUiLoader>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ivora {

namespace {

const char* const form_path = "gui/settings.ui";

QWidget* load_form(QWidget* parent) {
    QFile file(QString::fromStdString(data_path(form_path)));
    if (!file.open(QFile::ReadOnly)) {
        throw RuntimeError(std::string("Can't open form '") + form_path + "': " + file.errorString().toStdString());
    }
    QUiLoader loader;
    QWidget* form = loader.load(&file, parent);
    if (!form) {
        throw RuntimeError(std::string("Can't load form '") + form_path + "': " + loader.errorString().toStdString());
    }
    return form;
}

template <typename Widget>
Widget* require_child(QWidget* form, const char* name) {
    auto* child = form->findChild<Widget*>(name);
    if (!child) {
        throw RuntimeError(std::string("Form '") + form_path + "' lacks the " + Widget::staticMetaObject.className() +
                           " '" + name + "'");
    }
    return child;
}

}  // namespace

SettingsWindow::SettingsWindow(QWidget* parent) : QDialog(parent) {
    QWidget* form = load_form(this);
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
        connect(require_child<QPushButton>(form, name), &QPushButton::clicked, this, handler);
    }

    _threshold_field = require_child<QLineEdit>(form, "score_treshold_value_lineEdit");
    _fail_threshold_field = require_child<QLineEdit>(form, "fail_threshold_value_lineEdit");
    // The validator sees the whole text: a partial match such as "" or "10"
    // (on the way to "100") may still be typed, "101" or "%5" may not.
    for (QLineEdit* field : {_threshold_field, _fail_threshold_field})
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(R"(^(\d|\d\d|100)%?)"), field));
    _steady_turns_field = require_child<QSpinBox>(form, "steady_turns_spinBox");
    _steadiness_threshold_field = require_child<QDoubleSpinBox>(form, "steadiness_threshold_spinBox");
    _open_hold_time_field = require_child<QDoubleSpinBox>(form, "open_hold_time_spinBox");
    _min_steady_time_field = require_child<QDoubleSpinBox>(form, "min_steady_time_spinBox");
    _min_lift_time_field = require_child<QDoubleSpinBox>(form, "min_lift_time_spinBox");
    _write_open_hold_time_field = require_child<QDoubleSpinBox>(form, "write_open_hold_time_spinBox");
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
}

SettingsFields SettingsWindow::edited_fields() const {
    return {threshold_from_text(_threshold_field->text()), optional_threshold_from_text(_fail_threshold_field->text()),
            edited_key_bindings(), edited_auto_mode_fields()};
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
    auto* grid = require_child<QGridLayout>(form, "keysLayout");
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
