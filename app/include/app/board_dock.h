// The board picture as a dock of the main window: beside the plot by default,
// floatable, and never taking the keyboard focus, so that the bench keys
// keep reaching the main window while the operator looks at the board.
#pragma once

#include <QDockWidget>

namespace ivora {

class BenchSession;
class BoardWidget;

class BoardDock : public QDockWidget {
    Q_OBJECT

public:
    // The name under which the main window's saved state remembers the dock.
    static constexpr const char* object_name = "board_dock";

    explicit BoardDock(QWidget* parent = nullptr);

    BoardWidget& board() const { return *_board; }
    // Draws the session's plan from now on: the board, its pins, the current
    // pin; pins are dragged only while writing. `session` outlives the dock.
    void follow(const BenchSession& session);
    // Shown again after the operator closed it; raising a dock activates nothing.
    void show_and_raise();

private:
    BoardWidget* _board;
};

}  // namespace ivora
