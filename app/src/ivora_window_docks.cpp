// Main window: where the docks go (board, results, comment, history), their
// saved layout, the action set's menus and tool bars, and hands-free probing
// with its steadiness bar and state.
#include "app/ivora_window.h"

#include "app/action_set.h"
#include "app/board_dock.h"
#include "app/comment_panel.h"
#include "app/history_dock.h"
#include "app/pin_commands.h"
#include "app/results_dock.h"
#include "app/score_panel.h"
#include "app/text_field_keys.h"
#include "app/window_layout.h"
#include "session/auto_probe.h"
#include "session/bench_session.h"
#include "session/displayed_curves.h"
#include "views/board_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>

namespace ivora {

void IvoraWindow::_place_docks() {
    // Beside the plot, left of the score and options.
    addDockWidget(Qt::RightDockWidgetArea, _board_dock);
    splitDockWidget(_board_dock, findChild<QDockWidget*>("options_dock_widget"), Qt::Horizontal);
    resizeDocks({_board_dock}, {420}, Qt::Horizontal);
    // Made after the board dock follows the session, so that its colours follow a rebuilt board.
    _results_dock = new ResultsDock(_session, board_window(), this);
    addDockWidget(Qt::BottomDockWidgetArea, _results_dock);
    // The pin comment beside the results while testing: one above the other
    // pushed the status bar off a 768-pixel screen.
    auto* comment_dock = findChild<QDockWidget*>("comment_dock_widget");
    splitDockWidget(_results_dock, comment_dock, Qt::Horizontal);
    _results_dock->follow_work_mode(*this, *comment_dock);
    for (QAction* action : {_results_dock->record_action(), _results_dock->next_failed_action(),
                            _results_dock->next_untested_action(), _results_dock->report_action()})
        _actions->adopt(action);
    _actions->follow(_session);
    _actions->place();
    auto_mode_action()->setEnabled(false);  // until a probe is attached
    // The pin number goes between the previous and next pin.
    QLineEdit* pin_number = pin_number_field();
    findChild<QToolBar*>("toolBar_test")->insertWidget(_actions->action("next_point_action"), pin_number);
    TextFieldKeys::watch_every_field(*this, centralWidget());
}

BoardWidget& IvoraWindow::board_window() const {
    return _board_dock->board();
}

void IvoraWindow::use_layout_store(QSettings* store) {
    _layout = new WindowLayout(*this, *_results_dock, *store);
}

void IvoraWindow::add_history(HistoryDock* dock, HistoryWaitingLabel* waiting) {
    _history_dock = dock;
    // A tab beside the board: under the parameter panel its tab bar made the
    // window too tall for a 768-pixel screen.
    addDockWidget(Qt::RightDockWidgetArea, dock);
    tabifyDockWidget(_board_dock, dock);
    _board_dock->raise();
    TextFieldKeys::watch_every_field(*dock, centralWidget());
    statusBar()->addPermanentWidget(waiting);
    // After the board dock drew the board, whose markers the failure map
    // colours, and after the bench's history learnt the board type (main()
    // connects it first).
    const auto show = [this] { _history_dock->show_board(_session.plan(), board_window().workspace()); };
    // Verdict colours come back where the failure map was.
    connect(dock, &HistoryDock::failure_map_hidden, _results_dock, &ResultsDock::paint_markers);
    connect(&_session, &BenchSession::board_changed, dock, show);
    connect(&_session, &BenchSession::file_state_changed, dock, show);
    show();
}

QAction* IvoraWindow::auto_mode_action() const {
    return _actions->action("auto_mode_action");
}

void IvoraWindow::attach_auto_probe(AutoProbe& probe) {
    QAction* toggle = auto_mode_action();
    toggle->setEnabled(true);
    toggle->setChecked(probe.enabled());
    connect(toggle, &QAction::toggled, &probe, &AutoProbe::set_enabled);
    connect(&probe, &AutoProbe::enabled_changed, toggle, &QAction::setChecked);
    connect(&probe, &AutoProbe::all_pins_recorded, this, [this] {
        statusBar()->showMessage(QCoreApplication::translate("t", "Все выводы записаны, авторежим выключен"), 10000);
    });
    _score->attach_auto_probe(probe, *statusBar(), *_actions->action("measure_open_action"));
    _displayed->follow(probe);
}

SteadinessIndicator* IvoraWindow::steadiness_indicator() const {
    return _score->steadiness_indicator();
}

}  // namespace ivora
