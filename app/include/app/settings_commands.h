// The settings window's commands on the bench: the dialog's signals lead to
// the bench's settings (load, save, apply) and to the session (calibration),
// with the file dialogs and the one warning box of a failed command.
#pragma once

#include <QObject>

class QWidget;

namespace ivora {

class BenchSession;
class BenchSettings;
class BenchStatusBar;
class DialogFolder;
class SettingsWindow;

class SettingsCommands : public QObject {
    Q_OBJECT

public:
    // Everything is not owned and outlives the commands, which become the dialog's child.
    SettingsCommands(SettingsWindow& dialog, BenchSettings& settings, BenchSession& session, DialogFolder& folder,
                     BenchStatusBar& status_bar);

    // Shows the dialog with the settings in use; a file loaded before is forgotten.
    void open_dialog();

private:
    void _load();
    void _save();
    void _apply();
    void _calibrate();

    SettingsWindow& _dialog;
    BenchSettings& _settings;
    BenchSession& _session;
    DialogFolder& _folder;
    BenchStatusBar& _status_bar;
};

}  // namespace ivora
