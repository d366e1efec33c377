// Main window: board files, the board dock, pin navigation, plan edits with
// undo, saved references and pin comments.
#include "app/ivora_window.h"

#include "app/design_import.h"

#include "app/action_set.h"
#include "app/board_dock.h"
#include "app/element_menus.h"
#include "app/history_dock.h"
#include "app/results_dock.h"
#include "app/text_field_keys.h"

#include "core/program_paths.h"
#include "measurement/measurement_plan.h"
#include "session/bench_session.h"
#include "session/plan_editor.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"
#include "views/board_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QUndoStack>

namespace ivora {

namespace {

const char* const board_file_filter = "UFIV Archived File (*.uzf)";

QString error_title() {
    return QCoreApplication::translate("t", "Ошибка");
}

}  // namespace

void IvoraWindow::_create_board_dock() {
    _board_dock = new BoardDock(this);
    // Beside the plot, left of the score and options.
    addDockWidget(Qt::RightDockWidgetArea, _board_dock);
    splitDockWidget(_board_dock, findChild<QDockWidget*>("options_dock_widget"), Qt::Horizontal);
    resizeDocks({_board_dock}, {420}, Qt::Horizontal);
}

BoardWidget& IvoraWindow::board_window() const {
    return _board_dock->board();
}

void IvoraWindow::use_layout_store(QSettings* store) {
    _layout_store = store;
    restoreGeometry(store->value("main_window/geometry").toByteArray());
    restoreState(store->value("main_window/state").toByteArray());
}

void IvoraWindow::_connect_board_view() {
    BoardView* view = board_window().workspace();
    connect(view, &BoardView::point_selected, this, &IvoraWindow::_on_board_pin_selected);
    connect(view, &BoardView::on_right_click, this, &IvoraWindow::_on_board_right_click);
    connect(view, &BoardView::point_moved, this, &IvoraWindow::_on_board_pin_moved);
    connect(view, &BoardView::point_context_menu, this, &IvoraWindow::_on_board_context_menu);
}

void IvoraWindow::_connect_edit_actions() {
    QUndoStack& stack = _session.plan_editor().stack();
    QAction* undo = stack.createUndoAction(this, QCoreApplication::translate("t", "Отменить"));
    undo->setObjectName("undo_action");
    QAction* redo = stack.createRedoAction(this, QCoreApplication::translate("t", "Повторить"));
    redo->setObjectName("redo_action");
    _actions->adopt(undo);
    _actions->adopt(redo);
    _element_menus =
        new ElementMenus(this, _session.plan_editor(), [this]() -> const MeasurementPlan& { return _session.plan(); });
    connect(_action("delete_point_action"), &QAction::triggered, this, &IvoraWindow::_delete_current_pin);
    connect(_action("rename_element_action"), &QAction::triggered, this, &IvoraWindow::_rename_current_element);
    connect(_action("rename_pin_action"), &QAction::triggered, this, &IvoraWindow::_rename_current_pin);
}

void IvoraWindow::_connect_board_actions() {
    connect(num_point_line_edit, &QLineEdit::returnPressed, this, &IvoraWindow::_on_go_selected_pin);
    const std::vector<std::pair<const char*, void (IvoraWindow::*)()>> actions = {
        {"last_point_action", &IvoraWindow::_on_go_left_pin},
        {"next_point_action", &IvoraWindow::_on_go_right_pin},
        {"new_point_action", &IvoraWindow::_on_new_pin},
        {"save_point_action", &IvoraWindow::_on_save_pin},
        {"new_file_action", &IvoraWindow::_on_new_board},
        {"open_file_action", &IvoraWindow::_on_load_board},
        {"add_board_image_action", &IvoraWindow::_on_load_board_image},
        {"open_window_board_action", &IvoraWindow::_on_open_board_image},
        {"learn_references_action", &IvoraWindow::_on_learn_references},
    };
    for (const auto& [name, handler] : actions) connect(_action(name), &QAction::triggered, this, handler);
    auto* design_import = new DesignImport(
        this, _dialog_folder, [this] { return _may_discard_changes(); },
        [this](const QString& path) { open_board(path); });
    connect(_action("import_design_action"), &QAction::triggered, design_import, &DesignImport::run);
    connect(_action("save_file_action"), &QAction::triggered, this, [this] { _on_save_board(); });
    connect(_action("save_as_file_action"), &QAction::triggered, this, [this] { _on_save_board_as(); });
    connect(findChild<QPushButton*>("save_comment_push_button"), &QPushButton::clicked, this,
            &IvoraWindow::_on_save_comment);
    connect(_comment_field(), &QLineEdit::returnPressed, this, &IvoraWindow::_on_save_comment);
}

void IvoraWindow::_show_board_dock() {
    // Shown again after the operator closed it; raising a dock activates nothing.
    _board_dock->show();
    _board_dock->raise();
}

void IvoraWindow::_show_board() {
    board_window().set_board(_session.plan());
}

void IvoraWindow::_show_pins() {
    board_window().show_pins(_session.plan());
}

void IvoraWindow::add_history(HistoryDock* dock, HistoryWaitingLabel* waiting) {
    _history_dock = dock;
    // A tab beside the board: under the parameter panel its tab bar made the
    // window too tall for a 768-pixel screen.
    addDockWidget(Qt::RightDockWidgetArea, dock);
    tabifyDockWidget(_board_dock, dock);
    _board_dock->raise();
    TextFieldKeys::watch_every_field(*dock, main_widget);
    statusBar()->addPermanentWidget(waiting);
    // After _show_board, which makes the markers the failure map colours, and
    // after the bench's history learnt the board type (main() connects it first).
    const auto show = [this] { _history_dock->show_board(_session.plan(), board_window().workspace()); };
    // Verdict colours come back where the failure map was.
    connect(dock, &HistoryDock::failure_map_hidden, _results_dock, &ResultsDock::paint_markers);
    connect(&_session, &BenchSession::board_changed, dock, show);
    connect(&_session, &BenchSession::file_state_changed, dock, show);
    show();
}

QString IvoraWindow::title_text(const QString& base, const std::optional<QString>& file_path, bool modified) {
    QString title = base;
    if (file_path) title += " - " + QFileInfo(*file_path).fileName();
    if (modified) title += " *";
    return title;
}

void IvoraWindow::_update_title() {
    setWindowTitle(title_text(_base_title, _session.file_path(), _session.modified()));
}

bool IvoraWindow::_may_discard_changes() {
    if (!_session.modified()) return true;
    const int answer = dialogs().ask(this, QMessageBox::Question, QCoreApplication::translate("t", "Внимание"),
                                     QCoreApplication::translate("t", "Сохранить изменения в файл?"),
                                     {QCoreApplication::translate("t", "Да"), QCoreApplication::translate("t", "Нет"),
                                      QCoreApplication::translate("t", "Отмена")});
    if (answer == 0) return _on_save_board();
    return answer == 1;
}

void IvoraWindow::_on_open_board_image() {
    // The dock shows the pins of a board without a picture too.
    _show_board_dock();
}

void IvoraWindow::_on_new_board() {
    if (!_may_discard_changes()) return;
    const QString path =
        _dialog_folder.remember(dialogs().save_file_name(this, QCoreApplication::translate("t", "Создать новую плату"),
                                                         _dialog_folder.file_path("board.uzf"), board_file_filter));
    if (path.isEmpty()) return;
    run_operator_command(
        this, error_title(),
        QCoreApplication::translate("t", "Не удалось создать файл платы. Выберите другую папку или имя файла."),
        [&] { _session.new_board(path); });
}

void IvoraWindow::_show_pins_without_reference() {
    QStringList empty_pins;
    for (int number : _session.pins_without_measurements()) empty_pins << QString::number(number);
    if (empty_pins.isEmpty()) return;
    statusBar()->showMessage(
        QCoreApplication::translate("t", "Точки без эталона: %1. Запишите их эталоны в режиме записи.")
            .arg(empty_pins.join(", ")));
}

bool IvoraWindow::_save_board_to(const QString& path) {
    const bool saved = run_operator_command(
        this, error_title(),
        QCoreApplication::translate("t", "Не удалось сохранить файл платы. Выберите другую папку или имя файла."),
        [&] { _session.save_board(path); });
    if (saved) statusBar()->showMessage(QCoreApplication::translate("t", "Плата сохранена"), 5000);
    return saved;
}

bool IvoraWindow::_on_save_board_as() {
    const QString path =
        _dialog_folder.remember(dialogs().save_file_name(this, QCoreApplication::translate("t", "Сохранить плату"),
                                                         _dialog_folder.file_path("board.uzf"), board_file_filter));
    return !path.isEmpty() && _save_board_to(path);
}

bool IvoraWindow::_on_save_board() {
    if (!_session.file_path()) return _on_save_board_as();
    return _save_board_to(*_session.file_path());
}

void IvoraWindow::_on_load_board() {
    if (!_may_discard_changes()) return;
    const QString path =
        _dialog_folder.remember(dialogs().open_file_name(this, QCoreApplication::translate("t", "Открыть плату"),
                                                         _dialog_folder.folder(), "Board Files (*.json *.uzf)"));
    if (!path.isEmpty()) open_board(path);
}

void IvoraWindow::_on_learn_references() {
    const QStringList good_boards =
        dialogs().open_file_names(this, QCoreApplication::translate("t", "Платы, измеренные на исправных изделиях"),
                                  _dialog_folder.folder(), "Board Files (*.json *.uzf)");
    if (good_boards.isEmpty()) return;
    if (good_boards.size() < 2) {
        show_command_failure(this, error_title(),
                             QCoreApplication::translate("t",
                                                         "Для обучения нужны хотя бы две исправные платы. "
                                                         "Выберите несколько файлов сразу."),
                             "");
        return;
    }
    _dialog_folder.remember(good_boards.first());
    const QString out_path = _dialog_folder.remember(
        dialogs().save_file_name(this, QCoreApplication::translate("t", "Сохранить эталонную плату"),
                                 _dialog_folder.file_path("reference.uzf"), board_file_filter));
    if (out_path.isEmpty()) return;
    std::optional<LearnSummary> summary;
    const bool done = run_operator_command(
        this, error_title(),
        QCoreApplication::translate("t",
                                    "Не удалось обучить эталоны: платы не открываются, их планы различаются "
                                    "или файл не записывается."),
        [&] { summary = _session.learn_references_from(good_boards, out_path); });
    if (done) statusBar()->showMessage(summary->text(), 10000);
}

void IvoraWindow::open_board(const QString& path) {
    const bool loaded = run_operator_command(
        this, error_title(),
        QCoreApplication::translate(
            "t", "Не удалось открыть файл платы: файл повреждён или это не файл платы. Выберите файл .uzf или .json."),
        [&] { _session.open_board(path); });
    if (loaded) _show_board_dock();
}

void IvoraWindow::_on_load_board_image() {
    const QString path = _dialog_folder.remember(
        dialogs().open_file_name(this, QCoreApplication::translate("t", "Открыть изображение платы"),
                                 _dialog_folder.folder(), "Image Files (*.png *.jpg *.bmp)"));
    if (path.isEmpty()) return;
    const bool added = run_operator_command(
        this, error_title(),
        QCoreApplication::translate("t", "Не удалось загрузить изображение платы. Выберите файл PNG, JPG или BMP."),
        [&] { _session.add_board_image(path); });
    if (added) _show_board_dock();
}

void IvoraWindow::_on_go_left_pin() {
    _session.go_prev_pin();
}

void IvoraWindow::_on_go_right_pin() {
    _session.go_next_pin();
}

void IvoraWindow::_on_go_selected_pin() {
    const std::optional<QString> refusal = _session.go_pin_typed(num_point_line_edit->text());
    if (!refusal) return;
    show_command_failure(this, QCoreApplication::translate("t", "Ошибка открытия точки"), *refusal, "");
    // The field shows the current pin again rather than the refused text.
    _show_current_pin();
}

void IvoraWindow::_on_board_pin_selected(int number) {
    _session.go_pin(number);
}

void IvoraWindow::_on_board_pin_moved(int number, QPointF point) {
    _session.move_pin(number, point.x(), point.y());
}

void IvoraWindow::_on_board_right_click(QPointF point) {
    if (_session.work_mode() != WorkMode::write) return;
    if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) return _session.append_pin(point.x(), point.y());
    QMenu menu(this);
    _element_menus->fill_new_pin_menu(menu, point);
    menu.exec(QCursor::pos());
}

void IvoraWindow::_on_board_context_menu(int number, QPoint global_position) {
    if (_session.work_mode() != WorkMode::write) return;
    _session.go_pin(number);  // the menu's commands act on the current pin
    QMenu menu(this);
    for (const char* name : {"delete_point_action", "rename_element_action", "rename_pin_action"})
        menu.addAction(_action(name));
    menu.addSeparator();
    _element_menus->add_pin_commands(menu, number);
    menu.exec(global_position);
}

void IvoraWindow::_delete_current_pin() {
    if (_session.plan().pin_count() > 0) _session.plan_editor().delete_pin(_session.plan().get_current_index());
}

void IvoraWindow::_rename_current_element() {
    if (_session.plan().pin_count() == 0) return;
    const int number = _session.plan().get_current_index();
    const std::optional<QString> entered =
        dialogs().text(this, QCoreApplication::translate("t", "Имя элемента"),
                       QCoreApplication::translate("t", "Обозначение элемента на плате (например, U1):"),
                       QString::fromStdString(_session.current_element_name()));
    if (entered) _session.plan_editor().rename_element(number, entered->trimmed().toStdString());
}

void IvoraWindow::_rename_current_pin() {
    if (_session.plan().pin_count() == 0) return;
    const int number = _session.plan().get_current_index();
    const std::optional<QString> entered =
        dialogs().text(this, QCoreApplication::translate("t", "Имя точки"),
                       QCoreApplication::translate("t", "Имя вывода на элементе (например, 8 или VCC):"),
                       QString::fromStdString(_session.current_pin_name()));
    if (entered) _session.plan_editor().rename_pin(number, entered->trimmed().toStdString());
}

void IvoraWindow::_on_new_pin() {
    // A new pin starts in the middle of the visible part of the board.
    BoardView* view = board_window().workspace();
    const QPointF point = view->mapToScene(view->width() / 2, view->height() / 2);
    _session.append_pin(point.x(), point.y());
}

void IvoraWindow::_on_save_pin() {
    run_operator_command(this, error_title(),
                         QCoreApplication::translate(
                             "t", "Не удалось сохранить эталон точки. Проверьте подключение устройства и повторите."),
                         [&] { _session.save_current_pin(_comment_field()->text().toStdString()); });
}

void IvoraWindow::_on_save_comment() {
    _keep_typed_comment();
}

void IvoraWindow::_keep_typed_comment() {
    const QString typed = _comment_field()->text();
    const MeasurementPlan& plan = _session.plan();
    // After a plan edit the number may name another pin: nothing is written to it then.
    if (_comment_pin < 0 || typed == _comment_shown || plan.pin_count() != _comment_pin_count ||
        _comment_pin >= int(plan.pin_count()))
        return;
    _comment_shown = typed;  // the edit shows the pins again, which must not keep it twice
    _session.plan_editor().set_comment(_comment_pin, typed.toStdString());
}

}  // namespace ivora
