// The main window: places the panels, docks, menus and tool bars and draws
// the curves the bench loop reports. The commands live in their own classes
// (board, pin, settings and service commands), the actions in the action
// set; the window builds them from the session and settings main() hands it.
#pragma once

#include "app/dialog_folder.h"
#include "core/shell_types.h"
#include "product/ivora.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSettings;

namespace ivora {

class ActionSet;
class AutoProbe;
class BenchSession;
class BenchSettings;
class BenchStatusBar;
class BoardCommands;
class BoardDock;
class BoardWidget;
class CommentPanel;
class DisplayedCurves;
class HistoryDock;
class HistoryWaitingLabel;
class LowSettingsPanel;
class MeasurementPlan;
class OptionPanel;
class PinCommands;
class PlotCurve;
class ResultsDock;
class ScorePanel;
class SettingsCommands;
class SettingsWindow;
class SteadinessIndicator;
class Viewer;
class WindowLayout;

class IvoraWindow : public QMainWindow {
    Q_OBJECT

public:
    // `session` and `settings` (not owned) outlive the window; the window
    // shows their state from now on, and the session's start() runs the loop.
    IvoraWindow(BenchSession& session, BenchSettings& settings, QWidget* parent = nullptr);
    ~IvoraWindow() override;

    // What the operator sees, for tests and tools.
    Viewer* viewer() const { return _viewer; }
    PlotCurve* test_curve() const { return _test_curve; }
    PlotCurve* reference_curve() const { return _reference_curve; }
    // Faint, while a recorded result is held on screen in place of the live curve.
    PlotCurve* live_curve() const { return _live_curve; }
    QRadioButton* option_button(Ivora::Parameter parameter, const std::string& option_name) const;
    const MeasurementPlan& measurement_plan() const;
    BoardWidget& board_window() const;
    BoardDock& board_dock() const { return *_board_dock; }
    ResultsDock& results_dock() const { return *_results_dock; }
    SettingsWindow& settings_window() const { return *_settings_window; }
    LowSettingsPanel& parameter_panel() const { return *_parameter_panel; }
    QLineEdit* pin_number_field() const;
    BenchStatusBar& bench_status_bar() const { return *_status_bar; }
    std::optional<WorkMode> work_mode() const;
    const std::optional<QString>& current_file_path() const;
    bool connected() const;
    // Loads a board file as the Open command does; a file that does not load
    // is reported in a message box and the current board stays.
    void open_board(const QString& path);
    // Restores the window's size and dock layout from `store` (not owned,
    // outliving the window) and saves them there when the window closes.
    void use_layout_store(QSettings* store);
    // The test history: the dock follows the open board, the note of waiting
    // results sits in the status bar. Both become the window's children.
    void add_history(HistoryDock* dock, HistoryWaitingLabel* waiting);
    HistoryDock* history_dock() const { return _history_dock; }
    // Hands-free probing (not owned, outlives the window): the "Авто" action,
    // the steadiness bar beside the score, the state in the status bar and
    // each record's result held on the plot until the probe is lifted.
    void attach_auto_probe(AutoProbe& probe);
    QAction* auto_mode_action() const;
    SteadinessIndicator* steadiness_indicator() const;

    // The text of the title bar: program, board file and a mark for unsaved changes.
    static QString title_text(const QString& base, const std::optional<QString>& file_path, bool modified);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Construction.
    void _build_parts();
    void _place_docks();
    void _create_plot();
    void _connect_plot();
    void _update_title();

    // The plot and what is drawn under it.
    void _show_curves(const MeasurementSettings& settings);
    void _show_connection(bool connected);
    void _show_legend(WorkMode mode);
    void _adjust_plot_params(const MeasurementSettings& settings);
    void _show_panel_parameters(const MeasurementSettings& settings);

    BenchSession& _session;
    BenchSettings& _settings;
    QString _base_title;              // the form's title with the version
    DialogFolder _dialog_folder;      // at first the boards folder's "Reference"
    WindowLayout* _layout = nullptr;  // with a store to keep it in
    ActionSet* _actions = nullptr;
    ScorePanel* _score = nullptr;
    std::unique_ptr<LowSettingsPanel> _parameter_panel;
    Viewer* _viewer = nullptr;
    PlotCurve* _reference_curve = nullptr;
    PlotCurve* _test_curve = nullptr;
    PlotCurve* _live_curve = nullptr;
    DisplayedCurves* _displayed = nullptr;
    OptionPanel* _options = nullptr;
    CommentPanel* _comment = nullptr;
    BenchStatusBar* _status_bar = nullptr;
    BoardDock* _board_dock = nullptr;
    ResultsDock* _results_dock = nullptr;
    HistoryDock* _history_dock = nullptr;
    SettingsWindow* _settings_window = nullptr;
    SettingsCommands* _settings_commands = nullptr;
    BoardCommands* _board_commands = nullptr;
    PinCommands* _pin_commands = nullptr;
};

}  // namespace ivora
