// Service commands: the optimal-settings search, screenshots, the about box.
#include "app/tool_commands.h"

#include "app/action_set.h"
#include "app/file_filters.h"
#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/program_paths.h"
#include "session/bench_loop.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

namespace ivora {

ToolCommands::ToolCommands(QWidget& window, BenchLoop& loop, const ActionSet& actions)
    : QObject(&window), _window(window), _loop(loop) {
    connect(actions.action("search_optimal_action"), &QAction::triggered, this, &ToolCommands::_search_optimal);
    connect(actions.action("save_screen_action"), &QAction::triggered, this, &ToolCommands::_save_screenshot);
    connect(actions.action("about_action"), &QAction::triggered, this, &ToolCommands::_about);
}

void ToolCommands::_search_optimal() {
    // The same action stops a search under way.
    if (_loop.searching()) {
        _loop.cancel_optimal_search();
        return;
    }
    run_operator_command(
        &_window, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate("t", "Не удалось начать подбор параметров. Проверьте подключение устройства."),
        [&] { _loop.start_optimal_search(); });
}

QString ToolCommands::screenshot_file_name(const QDateTime& time) {
    return "ivora_" + time.toString("yyyy-MM-dd_HH-mm-ss") + ".png";
}

void ToolCommands::_save_screenshot() {
    const QPixmap image = _window.grab();
    QDir directory(boards_folder());
    QDir().mkpath(directory.path());
    directory.mkpath("Screenshot");
    const QString proposed =
        QDir(directory.filePath("Screenshot")).filePath(screenshot_file_name(QDateTime::currentDateTime()));
    QString path =
        dialogs().save_file_name(&_window, QCoreApplication::translate("t", "Сохранить ВАХ"), proposed, png_filter());
    if (path.isEmpty()) return;
    if (!path.endsWith(".png")) path += ".png";
    QByteArray png;
    QBuffer buffer(&png);
    run_operator_command(
        &_window, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate("t", "Не удалось сохранить снимок окна. Выберите другую папку или имя файла."),
        [&] {
            if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
                throw ValueError("Cannot encode the picture as PNG");
            write_file_atomically(path.toStdString(), png);
        });
}

void ToolCommands::_about() {
    const QString site = IVORA_WEBSITE_URL;
    const QString details =
        QCoreApplication::translate(
            "t",
            "Программное обеспечение для работы с устройствами линейки Corvane, предназначенными для поиска "
            "неисправностей на печатных платах в ручном режиме (при помощи ручных щупов).") +
        " " +
        QCoreApplication::translate("t", "Чтобы узнать больше, перейдите по ссылке на сайт Corvane: %1").arg(site);
    const QStringList buttons = {QCoreApplication::translate("t", "Перейти"), QCoreApplication::translate("t", "ОК")};
    const int answer = dialogs().ask(&_window, QMessageBox::Information, QCoreApplication::translate("t", "Справка"),
                                     _window.windowTitle(), buttons, 1, details);
    if (answer == 0) QDesktopServices::openUrl(QUrl(site));
}

}  // namespace ivora
