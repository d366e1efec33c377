// The settings window's commands: settings files, applying, calibration.
#include "app/settings_commands.h"

#include "app/bench_status_bar.h"
#include "app/dialog_folder.h"
#include "app/file_filters.h"
#include "session/bench_session.h"
#include "session/bench_settings.h"
#include "settings/settings_window.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"

#include <QCoreApplication>

namespace ivora {

namespace {

QString error_title() {
    return QCoreApplication::translate("t", "Ошибка");
}

}  // namespace

SettingsCommands::SettingsCommands(SettingsWindow& dialog, BenchSettings& settings, BenchSession& session,
                                   DialogFolder& folder, BenchStatusBar& status_bar)
    : QObject(&dialog),
      _dialog(dialog),
      _settings(settings),
      _session(session),
      _folder(folder),
      _status_bar(status_bar) {
    _dialog.show_fields(_settings.fields_in_use());
    connect(&dialog, &SettingsWindow::load_requested, this, &SettingsCommands::_load);
    connect(&dialog, &SettingsWindow::save_requested, this, &SettingsCommands::_save);
    connect(&dialog, &SettingsWindow::apply_requested, this, &SettingsCommands::_apply);
    connect(&dialog, &SettingsWindow::calibrate_requested, this, &SettingsCommands::_calibrate);
    connect(&dialog, &SettingsWindow::key_refused, this, [this](const QKeySequence& key, const QString& holder) {
        show_command_failure(&_dialog, error_title(),
                             QCoreApplication::translate("t", "Клавиша %1 уже занята: %2. Выберите другую клавишу.")
                                 .arg(key.toString(QKeySequence::NativeText), holder),
                             "");
    });
}

void SettingsCommands::open_dialog() {
    _dialog.show_fields(_settings.fields_in_use());
    _dialog.open();
}

void SettingsCommands::_load() {
    const QString path =
        _folder.remember(dialogs().open_file_name(&_dialog, QCoreApplication::translate("t", "Открыть файл настроек"),
                                                  _folder.folder(), settings_files_filter()));
    if (path.isEmpty()) return;
    std::optional<SettingsFields> loaded;
    const bool read = run_operator_command(
        &_dialog, error_title(),
        QCoreApplication::translate(
            "t", "Не удалось открыть файл настроек. Выберите файл настроек (.ini), сохранённый программой."),
        [&] { loaded = _settings.load_file(path); });
    if (read) _dialog.show_fields(*loaded);
}

void SettingsCommands::_save() {
    QString path =
        _folder.remember(dialogs().save_file_name(&_dialog, QCoreApplication::translate("t", "Сохранить файл настроек"),
                                                  _folder.file_path("settings.ini"), settings_files_filter()));
    if (path.isEmpty()) return;
    if (!path.endsWith(".ini")) path += ".ini";
    run_operator_command(
        &_dialog, error_title(),
        QCoreApplication::translate("t", "Не удалось сохранить файл настроек. Выберите другую папку или имя файла."),
        [&] { _settings.save_file(path, _dialog.edited_fields()); });
}

void SettingsCommands::_apply() {
    run_operator_command(
        &_dialog, error_title(),
        QCoreApplication::translate(
            "t", "Не удалось применить настройки измерений. Проверьте подключение устройства и повторите."),
        [&] { _settings.apply(_dialog.edited_fields()); });
}

void SettingsCommands::_calibrate() {
    const bool calibrated = run_operator_command(
        &_dialog, error_title(),
        QCoreApplication::translate("t", "Не удалось выполнить калибровку. Проверьте подключение щупов и повторите."),
        [&] { _session.loop().calibrate(); });
    if (calibrated)
        _status_bar.showMessage(QCoreApplication::translate("t", "Калибровка выполнена"), BenchStatusBar::message_ms);
}

}  // namespace ivora
