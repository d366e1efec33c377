// The main window: draws what the bench session reports (curves, score,
// connection, options, the current pin) and forwards the operator's actions to
// it; board and settings files, the settings window with threshold, panel and
// screenshots. One class spread over several source files, one per concern.
#pragma once

#include "app/dialog_folder.h"
#include "app/form_loader.h"
#include "core/shell_types.h"
#include "product/ivora.h"
#include "settings/key_bindings.h"

#include <QMainWindow>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
class BoardDock;
class BoardWidget;
class ElementMenus;
class HistoryDock;
class HistoryWaitingLabel;
class LowSettingsPanel;
class MeasurementPlan;
class PlotCurve;
class ResultsDock;
class ScoreWrapper;
class Settings;
class SettingsCommands;
class SettingsWindow;
class SteadinessIndicator;
class Viewer;

class IvoraWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* form_path = "gui/mainwindow.ui";

    // `session` and `settings` (not owned) outlive the window; the window
    // shows their state from now on, and the session's start() runs the loop.
    IvoraWindow(BenchSession& session, BenchSettings& settings, QWidget* parent = nullptr);
    ~IvoraWindow() override;

    // The objects of the form the window reaches by name.
    static const std::vector<FormObject>& form_objects();

    // What the operator sees, for tests and tools.
    Viewer* viewer() const { return _iv_window; }
    PlotCurve* test_curve() const { return test_curve_plot; }
    PlotCurve* reference_curve() const { return reference_curve_plot; }
    QRadioButton* option_button(Ivora::Parameter parameter, const std::string& option_name) const;
    const MeasurementPlan& measurement_plan() const;
    // The board view, in its dock.
    BoardWidget& board_window() const;
    BoardDock& board_dock() const { return *_board_dock; }
    // Restores the window's size and dock layout from `store` (not owned,
    // outliving the window) and saves them there when the window closes.
    void use_layout_store(QSettings* store);
    ResultsDock& results_dock() const { return *_results_dock; }
    SettingsWindow& settings_window() const { return *_settings_window; }
    LowSettingsPanel& parameter_panel() const { return *low_panel_settings; }
    QLineEdit* pin_number_field() const { return num_point_line_edit; }
    std::optional<WorkMode> work_mode() const;
    const std::optional<QString>& current_file_path() const;
    bool connected() const;
    // Loads a board file as the Open command does; a file that does not load
    // is reported in a message box and the current board stays.
    void open_board(const QString& path);
    BenchStatusBar& bench_status_bar() const { return *_status_bar; }
    // The test history: the dock follows the open board, the note of waiting
    // results sits in the status bar. Both become the window's children.
    void add_history(HistoryDock* dock, HistoryWaitingLabel* waiting);
    HistoryDock* history_dock() const { return _history_dock; }
    // Hands-free probing (not owned, outlives the window): the "Авто" action,
    // the steadiness bar beside the score and the state in the status bar.
    void attach_auto_probe(AutoProbe& probe);
    QAction* auto_mode_action() const;
    SteadinessIndicator* steadiness_indicator() const { return _steadiness; }
    // "ivora_2021-03-05_14-07-09.png" for that local time.
    static QString screenshot_file_name(const QDateTime& time);

    // The text of the title bar: program, board file and a mark for unsaved changes.
    static QString title_text(const QString& base, const std::optional<QString>& file_path, bool modified);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using OptionButtons = std::vector<std::pair<std::string, QRadioButton*>>;
    using Options = std::map<Ivora::Parameter, std::string>;

    // Construction, what the session reports, option buttons and curve controls.
    void _build_parts();
    void _connect_actions();
    void _connect_session();
    void _create_results_dock();
    QAction* _action(const char* name) const;
    void _create_actions();
    void _load_form();
    void _create_viewer();
    void _create_layout();
    void _create_option_buttons();
    void _connect_curve_controls();
    void _show_curves(const MeasurementSettings& settings);
    void _show_connection(bool connected);
    void _adjust_plot_params(const MeasurementSettings& settings);
    Options _ui_to_options() const;
    void _options_to_ui(const Options& options);
    void _on_settings_btn_checked(bool checked);
    void _on_add_cursor(bool state);
    void _on_del_cursor(bool state);

    // Work modes and current pin.
    void _create_board_dock();
    void _create_pin_number_field();
    void _connect_mode_actions();
    void _show_work_mode_actions(WorkMode mode);
    void _show_work_mode(WorkMode mode);
    void _show_legend(WorkMode mode);
    void _show_current_pin();
    QLineEdit* _comment_field() const;
    void _connect_status_bar();
    // The bench keys become the shortcuts of their actions; the record keys
    // follow the work mode.
    void _apply_key_bindings(const KeyBindings& bindings);
    // Applies place_tool_bars to the bars of the top row.
    void _fit_tool_bars(int width);

    // Board files and pin commands.
    void _connect_board_view();
    void _connect_edit_actions();
    void _on_learn_references();
    void _show_board_dock();
    void _connect_board_actions();
    void _show_board();
    void _show_pins();
    void _update_title();
    bool _may_discard_changes();
    void _on_open_board_image();
    void _on_new_board();
    void _show_pins_without_reference();
    bool _save_board_to(const QString& path);
    bool _on_save_board_as();
    bool _on_save_board();
    void _on_load_board();
    void _on_load_board_image();
    void _on_go_left_pin();
    void _on_go_right_pin();
    void _on_go_selected_pin();
    void _on_board_pin_selected(int number);
    void _on_board_pin_moved(int number, QPointF point);
    void _on_board_right_click(QPointF point);
    void _on_board_context_menu(int number, QPoint global_position);
    void _delete_current_pin();
    void _rename_current_element();
    void _rename_current_pin();
    void _on_new_pin();
    void _on_save_pin();
    void _on_save_comment();
    // Keeps a comment typed for the pin shown before another pin is shown.
    void _keep_typed_comment();

    // Hands-free probing.
    void _create_steadiness_feedback();
    void _show_auto_probe_state();

    // Settings, threshold, panel, screenshots, about box.
    void _connect_settings_actions();
    void plot_parameters(const MeasurementSettings& settings);
    void _on_search_optimal();
    void _on_search_finished(bool applied);
    void _on_save_image();
    void _about_product_message();

    BenchSession& _session;
    BenchSettings& _settings;
    ActionSet* _actions = nullptr;
    ElementMenus* _element_menus = nullptr;
    // The pin whose comment the field shows (-1: none), in a plan of that many pins, and its text then.
    int _comment_pin = -1;
    std::size_t _comment_pin_count = 0;
    QString _comment_shown;
    QString _base_title;  // the form's title with the version
    std::unique_ptr<ScoreWrapper> _score_wrapper;
    BoardDock* _board_dock = nullptr;
    QSettings* _layout_store = nullptr;
    std::unique_ptr<LowSettingsPanel> low_panel_settings;
    QWidget* main_widget = nullptr;
    Viewer* _iv_window = nullptr;
    PlotCurve* reference_curve_plot = nullptr;
    PlotCurve* test_curve_plot = nullptr;
    SettingsWindow* _settings_window = nullptr;
    SettingsCommands* _settings_commands = nullptr;
    ResultsDock* _results_dock = nullptr;
    std::map<Ivora::Parameter, OptionButtons> _option_buttons;
    QLineEdit* num_point_line_edit = nullptr;
    BenchStatusBar* _status_bar = nullptr;
    DialogFolder _dialog_folder;  // at first the boards folder's "Reference"
    AutoProbe* _auto_probe = nullptr;
    SteadinessIndicator* _steadiness = nullptr;
    QLabel* _contact_state_label = nullptr;
    HistoryDock* _history_dock = nullptr;
};

}  // namespace ivora
