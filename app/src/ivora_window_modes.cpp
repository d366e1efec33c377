// Main window: work modes, the current pin of the plan, the bench keys, the
// status bar and closing.
#include "app/ivora_window.h"

#include "app/action_set.h"
#include "app/bench_status_bar.h"
#include "app/results_dock.h"
#include "app/tool_bar_layout.h"

#include "core/program_paths.h"
#include "measurement/measurement_plan.h"
#include "session/bench_session.h"
#include "session/bench_settings.h"
#include "views/board_view.h"
#include "views/ivc_viewer.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QToolBar>
#include <QVariant>

namespace ivora {

namespace {

void set_tool_button_style(QToolBar* tool_bar, Qt::ToolButtonStyle style) {
    tool_bar->setToolButtonStyle(style);
    tool_bar->layout()->invalidate();  // its size hint is cached until the next layout pass
}

int width_in_style(QToolBar* tool_bar, Qt::ToolButtonStyle style) {
    set_tool_button_style(tool_bar, style);
    return tool_bar->sizeHint().width();
}

}  // namespace

void IvoraWindow::_create_pin_number_field() {
    num_point_line_edit = new QLineEdit(this);
    num_point_line_edit->setObjectName("num_point_line_edit");
    num_point_line_edit->setFixedWidth(40);
    num_point_line_edit->setEnabled(false);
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
    _actions->show_work_mode(mode);
    num_point_line_edit->setEnabled(mode != WorkMode::compare);
}

void IvoraWindow::_show_legend(WorkMode mode) {
    // Curve B is the second probe only when comparing two; otherwise it is the pin's reference.
    const bool second_probe = mode == WorkMode::compare && _session.loop().measurer_count() > 1;
    test_curve_plot->set_legend_title("A: " + _session.loop().measurer_name(0));
    reference_curve_plot->set_legend_title(
        "B: " + (second_probe ? _session.loop().measurer_name(1) : QCoreApplication::translate("t", "эталон")));
}

void IvoraWindow::_show_work_mode(WorkMode mode) {
    _show_work_mode_actions(mode);
    _show_legend(mode);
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
    _status_bar->show_pin(index, plan.pin_count());
    _keep_typed_comment();
    if (_session.work_mode() == WorkMode::compare) return;
    _comment_shown = has_pin ? QString::fromStdString(plan.get_current_pin().comment.value_or("")) : QString();
    _comment_pin = has_pin ? index : -1;
    _comment_pin_count = plan.pin_count();
    _comment_field()->setText(_comment_shown);
}

void IvoraWindow::_apply_key_bindings(const KeyBindings& bindings) {
    _actions->bind_keys(bindings);
}

void IvoraWindow::_connect_status_bar() {
    const auto show_board = [this] { _status_bar->show_board(_session.file_path()); };
    connect(&_session, &BenchSession::file_state_changed, this, show_board);
    connect(&_session.loop(), &BenchLoop::connection_changed, this,
            [this] { _status_bar->show_device(_session.loop().device_description()); });
    connect(&_session.loop(), &BenchLoop::search_progress, _status_bar, &BenchStatusBar::show_search_progress);
    connect(&_session.loop(), &BenchLoop::search_finished, this, &IvoraWindow::_on_search_finished);
    connect(&_session, &BenchSession::pin_recorded, this, [this] {
        _status_bar->showMessage(QCoreApplication::translate("t", "Результат точки записан"),
                                 BenchStatusBar::message_ms);
    });
    connect(_status_bar, &BenchStatusBar::cancel_search_requested, &_session.loop(), &BenchLoop::cancel_optimal_search);
    show_board();
    _status_bar->show_device(_session.loop().device_description());
}

void IvoraWindow::_fit_tool_bars(int width) {
    QList<QToolBar*> tool_bars;
    for (QToolBar* tool_bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (toolBarArea(tool_bar) == Qt::TopToolBarArea) tool_bars << tool_bar;
    }
    std::vector<ToolBarWidths> widths;
    for (QToolBar* tool_bar : tool_bars) {
        removeToolBarBreak(tool_bar);
        widths.push_back(
            {width_in_style(tool_bar, Qt::ToolButtonIconOnly), width_in_style(tool_bar, Qt::ToolButtonTextBesideIcon)});
    }
    const std::vector<ToolBarPlacement> placements = place_tool_bars(width, widths);
    for (int i = 0; i < tool_bars.size(); ++i) {
        set_tool_button_style(tool_bars[i],
                              placements[i].texts ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        if (placements[i].new_row) insertToolBarBreak(tool_bars[i]);
    }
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
