// The board file commands of the main window: new, open, save and save as,
// the board picture and learning references from good boards. Each asks its
// file name through the dialog seam and fails in one warning box, leaving
// the open board as it was; unsaved changes are asked about first.
#pragma once

#include <QObject>
#include <QString>

class QStatusBar;
class QWidget;

namespace ivora {

class ActionSet;
class BenchSession;
class BoardDock;
class DialogFolder;

class BoardCommands : public QObject {
    Q_OBJECT

public:
    // Everything outlives the commands, which become the window's child;
    // `window` is the dialogs' parent.
    BoardCommands(QWidget& window, BenchSession& session, const ActionSet& actions, BoardDock& dock,
                  DialogFolder& folder, QStatusBar& status_bar);

    // True when there are no unsaved changes or the operator saved or dropped them.
    bool may_discard_changes();
    // Loads a board file as the Open command does; a file that does not load
    // is reported in a message box and the current board stays.
    void open_board(const QString& path);

private:
    void _on_new_board();
    void _show_pins_without_reference();
    bool _save_board_to(const QString& path);
    bool _on_save_board_as();
    bool _on_save_board();
    void _on_load_board();
    void _on_learn_references();
    void _on_load_board_image();

    QWidget& _window;
    BenchSession& _session;
    BoardDock& _dock;
    DialogFolder& _folder;
    QStatusBar& _status_bar;
};

}  // namespace ivora
