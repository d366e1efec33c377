// Main window: work modes, the current pin of the plan and closing.
#include "app/ivora_window.h"

#include "measurement/measurement_plan.h"
#include "session/bench_session.h"
#include "views/board_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QToolBar>

namespace ivora {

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
        connect(_action(name), &QAction::triggered, this, [this, mode = mode] {
            // A click on the checked action unchecks it; the mode stays, and so must its mark.
            _show_work_mode_actions(mode);
            _session.set_work_mode(mode);
        });
    }
}

void IvoraWindow::_show_work_mode_actions(WorkMode mode) {
    _action("comparing_mode_action")->setChecked(mode == WorkMode::compare);
    _action("writing_mode_action")->setChecked(mode == WorkMode::write);
    _action("testing_mode_action")->setChecked(mode == WorkMode::test);
    const bool walking = mode != WorkMode::compare;
    for (const char* name : {"next_point_action", "last_point_action"}) _action(name)->setEnabled(walking);
    num_point_line_edit->setEnabled(walking);
    const bool writing = mode == WorkMode::write;
    for (const char* name : {"new_point_action", "save_point_action", "add_board_image_action", "delete_point_action",
                             "rename_element_action", "rename_pin_action"}) {
        _action(name)->setEnabled(writing);
    }
}

void IvoraWindow::_show_work_mode(WorkMode mode) {
    _show_work_mode_actions(mode);
    _comment_field()->setEnabled(mode != WorkMode::compare);
    board_window().workspace()->allow_drag(mode == WorkMode::write);
    if (mode == WorkMode::test) _show_pins_without_reference();
    for (const auto& [parameter, buttons] : _option_buttons) {
        for (const auto& [name, button] : buttons) button->setEnabled(mode != WorkMode::test);
    }
}

QLineEdit* IvoraWindow::_comment_field() const {
    return findChild<QLineEdit*>("line_comment_pin");
}

void IvoraWindow::_show_current_pin() {
    // A loaded board may hold no pins at all; it then shows no current pin.
    const MeasurementPlan& plan = _session.plan();
    const bool has_pin = plan.pin_count() > 0;
    const int index = plan.get_current_index();
    num_point_line_edit->setText(has_pin ? QString::number(index) : QString());
    if (has_pin) board_window().workspace()->select_point(index);
    if (_session.work_mode() == WorkMode::compare) return;
    _comment_field()->setText(has_pin ? QString::fromStdString(plan.get_current_pin().comment.value_or(""))
                                      : QString());
}

void IvoraWindow::closeEvent(QCloseEvent* event) {
    if (!_may_discard_changes()) {
        event->ignore();
        return;
    }
    if (_layout_store) {
        _layout_store->setValue("main_window/geometry", saveGeometry());
        _layout_store->setValue("main_window/state", saveState());
    }
    QMainWindow::closeEvent(event);
}

}  // namespace ivora
