// Main window: construction from the session and settings main() hands it,
// the title and closing.
#include "app/ivora_window.h"

#include "app/action_set.h"
#include "app/bench_status_bar.h"
#include "app/board_commands.h"
#include "app/board_dock.h"
#include "app/comment_panel.h"
#include "app/curve_controls.h"
#include "app/main_window_form.h"
#include "app/option_panel.h"
#include "app/pin_commands.h"
#include "app/results_dock.h"
#include "app/score_panel.h"
#include "app/scroll_bar_room.h"
#include "app/settings_commands.h"
#include "app/text_field_keys.h"
#include "app/tool_bar_layout.h"
#include "app/tool_commands.h"
#include "app/window_layout.h"
#include "core/program_paths.h"
#include "session/bench_session.h"
#include "session/bench_settings.h"
#include "session/displayed_curves.h"
#include "settings/low_settings_panel.h"
#include "settings/settings_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>

namespace ivora {

IvoraWindow::IvoraWindow(BenchSession& session, BenchSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      _session(session),
      _settings(settings),
      _dialog_folder(QDir(boards_folder()).filePath("Reference")) {
    // The order matters: each part may use those made before it.
    _build_parts();
    _connect_plot();
    // After the plot: asking the device for its description may find it lost.
    _status_bar->follow(_session);
    _place_docks();
    _actions->bind_keys(_settings.key_bindings());
}

IvoraWindow::~IvoraWindow() = default;

void IvoraWindow::_build_parts() {
    load_main_window_form(*this, main_window_form_path, main_window_form_objects());
    _actions = new ActionSet(*this);
    _displayed = new DisplayedCurves(_session, this);
    _score = new ScorePanel(*findChild<QLabel*>("score_label"), _session, *_displayed);
    setWindowIcon(QIcon(QString::fromStdString(data_path("media/ico.png"))));
    _base_title = windowTitle() + " " + QString::fromStdString(Version::full());
    _update_title();
    setMinimumWidth(700);
    new ToolBarFitter(*this);

    _board_dock = new BoardDock(this);
    _board_dock->follow(_session);
    _create_plot();
    _settings_window = new SettingsWindow(this);
    _options = new OptionPanel(*this, _session);
    // The options scroll only on a screen too low for them.
    new ScrollBarRoom(findChild<QScrollArea*>("options_scroll_area"));
    _status_bar = new BenchStatusBar(this);
    setStatusBar(_status_bar);
    _settings_commands = new SettingsCommands(*_settings_window, _settings, _session, _dialog_folder, *_status_bar);
    _comment = new CommentPanel(*this, _session);
    _pin_commands = new PinCommands(*this, _session, *_actions, *_board_dock, *_comment);
    _board_commands = new BoardCommands(*this, _session, *_actions, *_board_dock, _dialog_folder, *_status_bar);
    new ToolCommands(*this, _session.loop(), *_actions);
    connect(_actions->action("settings_mode_action"), &QAction::triggered, _settings_commands,
            &SettingsCommands::open_dialog);
    connect(&_session, &BenchSession::file_state_changed, this, &IvoraWindow::_update_title);
    connect(&_settings, &BenchSettings::key_bindings_changed, _actions, &ActionSet::bind_keys);
    _settings_window->set_key_holder([this](const QKeySequence& key) { return _actions->holder_of(key); });
}

const MeasurementPlan& IvoraWindow::measurement_plan() const {
    return _session.plan();
}

std::optional<WorkMode> IvoraWindow::work_mode() const {
    return _session.work_mode();
}

const std::optional<QString>& IvoraWindow::current_file_path() const {
    return _session.file_path();
}

bool IvoraWindow::connected() const {
    return _session.loop().connected();
}

QRadioButton* IvoraWindow::option_button(Ivora::Parameter parameter, const std::string& option_name) const {
    return _options->button(parameter, option_name);
}

QLineEdit* IvoraWindow::pin_number_field() const {
    return _pin_commands->pin_number_field();
}

void IvoraWindow::open_board(const QString& path) {
    _board_commands->open_board(path);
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

void IvoraWindow::closeEvent(QCloseEvent* event) {
    if (!_board_commands->may_discard_changes()) {
        event->ignore();
        return;
    }
    if (_layout) _layout->save();
    QMainWindow::closeEvent(event);
}

}  // namespace ivora
