// Board files: new, open, save, save as, the board picture and learning
// references from good boards, each with its file dialog and warning box.
#include "app/board_commands.h"

#include "app/action_set.h"
#include "app/board_dock.h"
#include "app/design_import.h"
#include "app/dialog_folder.h"
#include "app/file_filters.h"
#include "app/photo_registration.h"
#include "measurement/reference_learner.h"
#include "session/bench_session.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QStatusBar>

namespace ivora {

namespace {

QString error_title() {
    return QCoreApplication::translate("t", "Ошибка");
}

}  // namespace

BoardCommands::BoardCommands(QWidget& window, BenchSession& session, const ActionSet& actions, BoardDock& dock,
                             DialogFolder& folder, QStatusBar& status_bar)
    : QObject(&window), _window(window), _session(session), _dock(dock), _folder(folder), _status_bar(status_bar) {
    const std::vector<std::pair<const char*, void (BoardCommands::*)()>> commands = {
        {"new_file_action", &BoardCommands::_on_new_board},
        {"open_file_action", &BoardCommands::_on_load_board},
        {"add_board_image_action", &BoardCommands::_on_load_board_image},
        {"learn_references_action", &BoardCommands::_on_learn_references},
    };
    for (const auto& [name, command] : commands) connect(actions.action(name), &QAction::triggered, this, command);
    auto* design_import = new DesignImport(
        &window, _folder, [this] { return may_discard_changes(); }, [this](const QString& path) { open_board(path); });
    connect(actions.action("import_design_action"), &QAction::triggered, design_import, &DesignImport::run);
    auto* registration = new PhotoRegistration(window, session, _folder, status_bar);
    connect(actions.action("register_photo_action"), &QAction::triggered, registration, &PhotoRegistration::run);
    connect(actions.action("save_file_action"), &QAction::triggered, this, [this] { _on_save_board(); });
    connect(actions.action("save_as_file_action"), &QAction::triggered, this, [this] { _on_save_board_as(); });
    // The dock shows the pins of a board without a picture too.
    connect(actions.action("open_window_board_action"), &QAction::triggered, &_dock, &BoardDock::show_and_raise);
    connect(&session, &BenchSession::work_mode_changed, this, [this](WorkMode mode) {
        if (mode == WorkMode::test) _show_pins_without_reference();
    });
}

bool BoardCommands::may_discard_changes() {
    if (!_session.modified()) return true;
    const int answer = dialogs().ask(&_window, QMessageBox::Question, QCoreApplication::translate("t", "Внимание"),
                                     QCoreApplication::translate("t", "Сохранить изменения в файл?"),
                                     {QCoreApplication::translate("t", "Да"), QCoreApplication::translate("t", "Нет"),
                                      QCoreApplication::translate("t", "Отмена")});
    if (answer == 0) return _on_save_board();
    return answer == 1;
}

void BoardCommands::_on_new_board() {
    if (!may_discard_changes()) return;
    const QString path =
        _folder.remember(dialogs().save_file_name(&_window, QCoreApplication::translate("t", "Создать новую плату"),
                                                  _folder.file_path("board.uzf"), board_archive_filter()));
    if (path.isEmpty()) return;
    run_operator_command(
        &_window, error_title(),
        QCoreApplication::translate("t", "Не удалось создать файл платы. Выберите другую папку или имя файла."),
        [&] { _session.new_board(path); });
}

void BoardCommands::_show_pins_without_reference() {
    QStringList empty_pins;
    for (int number : _session.pins_without_measurements()) empty_pins << QString::number(number);
    if (empty_pins.isEmpty()) return;
    _status_bar.showMessage(
        QCoreApplication::translate("t", "Точки без эталона: %1. Запишите их эталоны в режиме записи.")
            .arg(empty_pins.join(", ")));
}

bool BoardCommands::_save_board_to(const QString& path) {
    const bool saved = run_operator_command(
        &_window, error_title(),
        QCoreApplication::translate("t", "Не удалось сохранить файл платы. Выберите другую папку или имя файла."),
        [&] { _session.save_board(path); });
    if (saved) _status_bar.showMessage(QCoreApplication::translate("t", "Плата сохранена"), 5000);
    return saved;
}

bool BoardCommands::_on_save_board_as() {
    const QString path =
        _folder.remember(dialogs().save_file_name(&_window, QCoreApplication::translate("t", "Сохранить плату"),
                                                  _folder.file_path("board.uzf"), board_archive_filter()));
    return !path.isEmpty() && _save_board_to(path);
}

bool BoardCommands::_on_save_board() {
    if (!_session.file_path()) return _on_save_board_as();
    return _save_board_to(*_session.file_path());
}

void BoardCommands::_on_load_board() {
    if (!may_discard_changes()) return;
    const QString path = _folder.remember(dialogs().open_file_name(
        &_window, QCoreApplication::translate("t", "Открыть плату"), _folder.folder(), board_files_filter()));
    if (!path.isEmpty()) open_board(path);
}

void BoardCommands::_on_learn_references() {
    const QStringList good_boards =
        dialogs().open_file_names(&_window, QCoreApplication::translate("t", "Платы, измеренные на исправных изделиях"),
                                  _folder.folder(), board_files_filter());
    if (good_boards.isEmpty()) return;
    if (static_cast<std::size_t>(good_boards.size()) < least_good_boards) {
        show_command_failure(&_window, error_title(),
                             QCoreApplication::translate("t",
                                                         "Для обучения нужны хотя бы две исправные платы. "
                                                         "Выберите несколько файлов сразу."),
                             "");
        return;
    }
    _folder.remember(good_boards.first());
    const QString out_path = _folder.remember(
        dialogs().save_file_name(&_window, QCoreApplication::translate("t", "Сохранить эталонную плату"),
                                 _folder.file_path("reference.uzf"), board_archive_filter()));
    if (out_path.isEmpty()) return;
    std::optional<LearnSummary> summary;
    const bool done = run_operator_command(
        &_window, error_title(),
        QCoreApplication::translate("t",
                                    "Не удалось обучить эталоны: платы не открываются, их планы различаются "
                                    "или файл не записывается."),
        [&] { summary = _session.learn_references_from(good_boards, out_path); });
    if (done) _status_bar.showMessage(summary->text(), 10000);
}

void BoardCommands::open_board(const QString& path) {
    const bool loaded = run_operator_command(
        &_window, error_title(),
        QCoreApplication::translate(
            "t", "Не удалось открыть файл платы: файл повреждён или это не файл платы. Выберите файл .uzf или .json."),
        [&] { _session.open_board(path); });
    if (loaded) _dock.show_and_raise();
}

void BoardCommands::_on_load_board_image() {
    const QString path = _folder.remember(
        dialogs().open_file_name(&_window, QCoreApplication::translate("t", "Открыть изображение платы"),
                                 _folder.folder(), picture_files_filter()));
    if (path.isEmpty()) return;
    const bool added = run_operator_command(
        &_window, error_title(),
        QCoreApplication::translate("t", "Не удалось загрузить изображение платы. Выберите файл PNG, JPG или BMP."),
        [&] { _session.add_board_image(path); });
    if (added) _dock.show_and_raise();
}

}  // namespace ivora
