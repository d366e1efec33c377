// The board dock: the board widget in a dock that keeps the focus where it is.
#include "app/board_dock.h"

#include "session/bench_session.h"
#include "views/board_view.h"

#include <QCoreApplication>

namespace ivora {

BoardDock::BoardDock(QWidget* parent)
    : QDockWidget(QCoreApplication::translate("t", "Плата"), parent), _board(new BoardWidget(this)) {
    setObjectName(object_name);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);
    // Clicks and the wheel work without the focus; arrow keys must stay the window's.
    _board->setFocusPolicy(Qt::NoFocus);
    _board->workspace()->setFocusPolicy(Qt::NoFocus);
    _board->setMinimumSize(200, 200);
    setWidget(_board);
}

void BoardDock::follow(const BenchSession& session) {
    _board->set_board(session.plan());
    connect(&session, &BenchSession::board_changed, this, [this, &session] { _board->set_board(session.plan()); });
    connect(&session, &BenchSession::pins_changed, this, [this, &session] { _board->show_pins(session.plan()); });
    connect(&session, &BenchSession::current_pin_changed, this, [this, &session] {
        // A loaded board may hold no pins at all; it then shows no current pin.
        if (session.plan().pin_count() > 0) _board->workspace()->select_point(session.plan().get_current_index());
    });
    connect(&session, &BenchSession::work_mode_changed, this,
            [this](WorkMode mode) { _board->workspace()->allow_drag(mode == WorkMode::write); });
}

void BoardDock::show_and_raise() {
    show();
    raise();
}

}  // namespace ivora
