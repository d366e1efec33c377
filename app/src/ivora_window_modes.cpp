// Main window: work modes, the current pin of the plan, the board window and sound.
#include "app/ivora_window.h"

#include "core/program_paths.h"
#include "feedback/sound_player.h"
#include "measurement/measurement_plan.h"
#include "measurement/measurement_system.h"
#include "views/board_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

namespace ivora {

void IvoraWindow::_create_board_window() {
    _board_window = std::make_unique<BoardWidget>();
    _board_window->resize(600, 600);
    _board_window->setWindowIcon(QIcon(QString::fromStdString(data_path("media/ico.png"))));
    _board_window->setWindowTitle("Ivora - Board");
}

void IvoraWindow::_create_pin_number_field() {
    num_point_line_edit = new QLineEdit(this);
    num_point_line_edit->setObjectName("num_point_line_edit");
    num_point_line_edit->setFixedWidth(40);
    num_point_line_edit->setEnabled(false);
    findChild<QToolBar*>("toolBar_test")->insertWidget(_action("next_point_action"), num_point_line_edit);
}

void IvoraWindow::_connect_mode_actions() {
    const std::vector<std::pair<const char*, WorkMode>> modes = {
        {"comparing_mode_action", WorkMode::compare},
        {"writing_mode_action", WorkMode::write},
        {"testing_mode_action", WorkMode::test},
    };
    for (const auto& [name, mode] : modes) {
        connect(_action(name), &QAction::triggered, this, [this, mode = mode] { _on_work_mode_switch(mode); });
    }
}

void IvoraWindow::_reset_board() {
    Board board({Element({Pin(0, 0)})});
    _measurement_plan = std::make_unique<MeasurementPlan>(std::move(board), _msystem->measurers()[0].get());
}

void IvoraWindow::_on_work_mode_switch(WorkMode mode) {
    _action("comparing_mode_action")->setChecked(mode == WorkMode::compare);
    _action("writing_mode_action")->setChecked(mode == WorkMode::write);
    _action("testing_mode_action")->setChecked(mode == WorkMode::test);
    const bool walking = mode != WorkMode::compare;
    for (const char* name : {"next_point_action", "last_point_action"}) _action(name)->setEnabled(walking);
    num_point_line_edit->setEnabled(walking);
    const bool writing = mode == WorkMode::write;
    for (const char* name : {"new_point_action", "save_point_action", "add_board_image_action"}) {
        _action(name)->setEnabled(writing);
    }
    _change_work_mode(mode);
}

void IvoraWindow::_change_work_mode(WorkMode mode) {
    _player->set_work_mode(mode);
    if (_work_mode == mode) return;
    findChild<QLineEdit*>("line_comment_pin")->setEnabled(mode != WorkMode::compare);
    if (mode == WorkMode::compare && _msystem->measurers().size() < 2) _remove_ref_curve();
    _board_window->workspace()->allow_drag(mode == WorkMode::write);
    for (const auto& [parameter, buttons] : _option_buttons) {
        for (const auto& [name, button] : buttons) button->setEnabled(mode != WorkMode::test);
    }
    _work_mode = mode;
    _update_current_pin();
}

void IvoraWindow::_update_current_pin() {
    // A loaded board may hold no pins at all; it then shows no current pin.
    const bool has_pin = _measurement_plan->pin_count() > 0;
    const int index = _measurement_plan->get_current_index();
    num_point_line_edit->setText(has_pin ? QString::number(index) : QString());
    if (has_pin) _board_window->workspace()->select_point(index);
    if (_work_mode == WorkMode::compare) return;
    auto* comment_field = findChild<QLineEdit*>("line_comment_pin");
    comment_field->setText(has_pin ? QString::fromStdString(_measurement_plan->get_current_pin().comment.value_or(""))
                                   : QString());
    _show_pin_reference();
}

void IvoraWindow::_show_pin_reference() {
    const std::optional<Measurement> reference = _measurement_plan->pin_count() > 0
                                                     ? _measurement_plan->get_current_pin().get_reference_measurement()
                                                     : std::nullopt;
    if (!reference) _remove_ref_curve();
    _device_errors_handler.run([&] {
        CurveUpdate curves;
        if (reference) {
            _set_msystem_settings(reference->settings);
            _options_to_ui(_product->settings_to_options(reference->settings));
            curves.ref = reference->ivc;
        }
        _update_curves(curves, _msystem->measurers()[0]->get_settings());
    });
}

void IvoraWindow::_set_comment() {
    if (_measurement_plan->pin_count() == 0) return;
    auto* comment_field = findChild<QLineEdit*>("line_comment_pin");
    Pin& pin = _measurement_plan->get_current_pin();
    pin.comment = comment_field->text().toStdString();
    comment_field->setText(QString::fromStdString(pin.comment.value_or("")));
}

void IvoraWindow::_on_sound_checked(bool state) {
    _player->set_mute(!state);
}

void IvoraWindow::closeEvent(QCloseEvent* event) {
    _board_window->close();
    QMainWindow::closeEvent(event);
}

}  // namespace ivora
