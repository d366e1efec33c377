// Pin commands: walking the plan, the board view's clicks, plan edits and saved references.
#include "app/pin_commands.h"

#include "app/action_set.h"
#include "app/board_dock.h"
#include "app/comment_panel.h"
#include "app/element_menus.h"
#include "session/bench_session.h"
#include "session/pin_writer.h"
#include "session/plan_editor.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"
#include "views/board_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QUndoStack>

namespace ivora {

PinCommands::PinCommands(QWidget& window, BenchSession& session, ActionSet& actions, BoardDock& dock,
                         CommentPanel& comment)
    : QObject(&window),
      _window(window),
      _session(session),
      _actions(actions),
      _dock(dock),
      _comment(comment),
      _pin_number(new QLineEdit(&window)) {
    _pin_number->setObjectName("num_point_line_edit");
    _pin_number->setFixedWidth(40);
    _pin_number->setEnabled(false);
    connect(_pin_number, &QLineEdit::returnPressed, this, &PinCommands::_go_typed_pin);
    connect(&session, &BenchSession::current_pin_changed, this, &PinCommands::_show_current_pin);
    connect(&session, &BenchSession::work_mode_changed, this,
            [this](WorkMode mode) { _pin_number->setEnabled(mode != WorkMode::compare); });

    QUndoStack& stack = session.plan_editor().stack();
    QAction* undo = stack.createUndoAction(this, QCoreApplication::translate("t", "Отменить"));
    undo->setObjectName("undo_action");
    QAction* redo = stack.createRedoAction(this, QCoreApplication::translate("t", "Повторить"));
    redo->setObjectName("redo_action");
    actions.adopt(undo);
    actions.adopt(redo);
    const std::vector<std::pair<const char*, void (PinCommands::*)()>> commands = {
        {"new_point_action", &PinCommands::_new_pin},
        {"save_point_action", &PinCommands::_save_pin},
        {"delete_point_action", &PinCommands::_delete_current_pin},
        {"rename_element_action", &PinCommands::_rename_current_element},
        {"rename_pin_action", &PinCommands::_rename_current_pin},
    };
    for (const auto& [name, command] : commands) connect(actions.action(name), &QAction::triggered, this, command);
    QAction* pick = actions.action("pick_settings_action");
    PinWriter& writer = session.pin_writer();
    pick->setChecked(writer.picks_settings());
    // A click is the operator's choice from now on; the auto mode no longer decides.
    connect(pick, &QAction::triggered, &writer, [&writer](bool checked) { writer.set_choice(checked); });
    connect(&writer, &PinWriter::picks_settings_changed, pick, &QAction::setChecked);
    connect(actions.action("last_point_action"), &QAction::triggered, &session, &BenchSession::go_prev_pin);
    connect(actions.action("next_point_action"), &QAction::triggered, &session, &BenchSession::go_next_pin);

    BoardView* view = dock.board().workspace();
    connect(view, &BoardView::point_selected, &session, &BenchSession::go_pin);
    connect(view, &BoardView::point_moved, this,
            [this](int number, QPointF point) { _session.move_pin(number, point.x(), point.y()); });
    _element_menus = new ElementMenus(&window, session.plan_editor(),
                                      [this]() -> const MeasurementPlan& { return _session.plan(); });
    _element_menus->serve(actions, [this] { return _view_centre(); });
    for (auto changed : {&BenchSession::current_pin_changed, &BenchSession::pins_changed})
        connect(&session, changed, _element_menus, &ElementMenus::show_current_element);
    connect(view, &BoardView::on_right_click, this, &PinCommands::_board_right_click);
    connect(view, &BoardView::point_context_menu, this, &PinCommands::_board_context_menu);
}

void PinCommands::_show_current_pin() {
    // A loaded board may hold no pins at all; it then shows no current pin.
    const bool has_pin = _session.plan().pin_count() > 0;
    _pin_number->setText(has_pin ? QString::number(_session.plan().get_current_index()) : QString());
}

void PinCommands::_go_typed_pin() {
    const std::optional<QString> refusal = _session.go_pin_typed(_pin_number->text());
    if (!refusal) return;
    show_command_failure(&_window, QCoreApplication::translate("t", "Ошибка открытия точки"), *refusal, "");
    // The field shows the current pin again rather than the refused text.
    _show_current_pin();
}

void PinCommands::_board_right_click(QPointF point) {
    if (_session.work_mode() != WorkMode::write) return;
    if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) return _session.append_pin(point.x(), point.y());
    QMenu menu(&_window);
    _element_menus->fill_new_pin_menu(menu, point);
    menu.exec(QCursor::pos());
}

void PinCommands::_board_context_menu(int number, QPoint global_position) {
    if (_session.work_mode() != WorkMode::write) return;
    _session.go_pin(number);  // the menu's commands act on the current pin
    QMenu menu(&_window);
    for (const char* name : {"delete_point_action", "rename_element_action", "rename_pin_action"})
        menu.addAction(_actions.action(name));
    menu.addSeparator();
    for (const char* name : {"move_pin_action", "delete_element_action"}) menu.addAction(_actions.action(name));
    menu.exec(global_position);
}

void PinCommands::_delete_current_pin() {
    if (_session.plan().pin_count() > 0) _session.plan_editor().delete_pin(_session.plan().get_current_index());
}

void PinCommands::_rename_current_element() {
    _rename(QCoreApplication::translate("t", "Имя элемента"),
            QCoreApplication::translate("t", "Обозначение элемента на плате (например, U1):"),
            _session.current_element_name(), &PlanEditor::rename_element);
}

void PinCommands::_rename_current_pin() {
    _rename(QCoreApplication::translate("t", "Имя точки"),
            QCoreApplication::translate("t", "Имя вывода на элементе (например, 8 или VCC):"),
            _session.current_pin_name(), &PlanEditor::rename_pin);
}

void PinCommands::_rename(const QString& title, const QString& label, const std::string& name,
                          void (PlanEditor::*rename)(int, const std::string&)) {
    if (_session.plan().pin_count() == 0) return;
    const int number = _session.plan().get_current_index();
    const std::optional<QString> entered = dialogs().text(&_window, title, label, QString::fromStdString(name));
    if (entered) (_session.plan_editor().*rename)(number, entered->trimmed().toStdString());
}

QPointF PinCommands::_view_centre() const {
    BoardView* view = _dock.board().workspace();
    return view->mapToScene(view->width() / 2, view->height() / 2);
}

void PinCommands::_new_pin() {
    // A new pin starts in the middle of the visible part of the board.
    const QPointF point = _view_centre();
    _session.append_pin(point.x(), point.y());
}

void PinCommands::_save_pin() {
    run_operator_command(&_window, QCoreApplication::translate("t", "Ошибка"),
                         QCoreApplication::translate(
                             "t", "Не удалось сохранить эталон точки. Проверьте подключение устройства и повторите."),
                         [&] { _session.pin_writer().write(_comment.text().toStdString(), false); });
}

}  // namespace ivora
