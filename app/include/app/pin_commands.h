// The pin commands of the main window: walking the plan (previous, next, the
// typed pin number), the board view's clicks and drags, the plan edits with
// their undo, and saving the current pin's reference with its comment.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <string>

class QLineEdit;
class QWidget;

namespace ivora {

class ActionSet;
class BenchSession;
class BoardDock;
class CommentPanel;
class ElementMenus;
class PlanEditor;

class PinCommands : public QObject {
    Q_OBJECT

public:
    // Everything outlives the commands, which become the window's child;
    // `window` is the dialogs' parent. The undo and redo actions are made
    // here and handed to `actions` before it places them.
    PinCommands(QWidget& window, BenchSession& session, ActionSet& actions, BoardDock& dock, CommentPanel& comment);

    // The pin number field, for the tool bar.
    QLineEdit* pin_number_field() const { return _pin_number; }

private:
    void _show_current_pin();
    void _go_typed_pin();
    // Adds a pin where the board was clicked; with Shift held, asks its element first.
    void _board_right_click(QPointF point);
    void _board_context_menu(int number, QPoint global_position);
    void _delete_current_pin();
    void _rename_current_element();
    void _rename_current_pin();
    // Asks a new name, starting from `name`, and gives it to the current pin by `rename`.
    void _rename(const QString& title, const QString& label, const std::string& name,
                 void (PlanEditor::*rename)(int, const std::string&));
    // Where a pin made without a click goes: the middle of the visible part of the board.
    QPointF _view_centre() const;
    void _new_pin();
    void _save_pin();

    QWidget& _window;
    BenchSession& _session;
    ActionSet& _actions;
    BoardDock& _dock;
    CommentPanel& _comment;
    QLineEdit* _pin_number;
    ElementMenus* _element_menus = nullptr;
};

}  // namespace ivora
