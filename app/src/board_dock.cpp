// The board dock: the board widget in a dock that keeps the focus where it is.
#include "app/board_dock.h"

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

}  // namespace ivora
