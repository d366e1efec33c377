// The main window: the measurement loop over the measurement system, the option
// buttons, the work modes with the current pin of the plan, the board and pin
// commands, and the settings window with threshold, panel and screenshots.
// One class spread over several source files, one per concern.
#pragma once

#include "model/measurement.h"
#include "product/ivora.h"
#include "settings/settings_window.h"
#include "shell/shell_types.h"

#include <QMainWindow>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QLineEdit;
class QRadioButton;

namespace ivora {

class BoardWidget;
class IVCComparator;
class LowSettingsPanel;
class MeasurementPlan;
class MeasurementSystem;
class PlotCurve;
class ScoreWrapper;
class Settings;
class SoundPlayer;
class Viewer;

// The curves of one update: "test" (curve A) and "ref" (curve B); an absent
// one leaves the curve shown before.
struct CurveUpdate {
    std::optional<IVCurve> test;
    std::optional<IVCurve> ref;
};

class IvoraWindow : public QMainWindow, public SettingsWindowHandlers {
    Q_OBJECT

public:
    static constexpr const char* form_path = "gui/mainwindow.ui";

    IvoraWindow(std::unique_ptr<MeasurementSystem> msystem, std::unique_ptr<Ivora> product, QWidget* parent = nullptr);
    ~IvoraWindow() override;

    // What the operator sees, for tests and tools.
    Viewer* viewer() const { return _iv_window; }
    PlotCurve* test_curve() const { return test_curve_plot; }
    PlotCurve* reference_curve() const { return reference_curve_plot; }
    QRadioButton* option_button(Ivora::Parameter parameter, const std::string& option_name) const;
    MeasurementPlan& measurement_plan() const { return *_measurement_plan; }
    BoardWidget& board_window() const { return *_board_window; }
    SettingsWindow& settings_window() const { return *_settings_window; }
    LowSettingsPanel& parameter_panel() const { return *low_panel_settings; }
    QLineEdit* pin_number_field() const { return num_point_line_edit; }
    std::optional<WorkMode> work_mode() const { return _work_mode; }
    const std::optional<QString>& current_file_path() const { return _current_file_path; }
    bool connected() const { return _device_errors_handler.all_ok(); }
    // Loads a board file as the Open command does; a file that does not load
    // is reported in a message box and the current board stays.
    void open_board(const QString& path);
    // The width from which the tool bars show texts beside their icons.
    static int tool_bar_width_limit(bool windows, Language language);
    // "ivora_2021-03-05_14-07-09.png" for that local time.
    static QString screenshot_file_name(const QDateTime& time);

    // Settings window buttons.
    void _on_auto_calibration() override;
    void _on_threshold_dec() override;
    void _on_threshold_inc() override;
    void _on_open_settings() override;
    void _save_settings_to_file() override;
    void _load_settings() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using OptionButtons = std::vector<std::pair<std::string, QRadioButton*>>;
    using Options = std::map<Ivora::Parameter, std::string>;

    // Construction and measurement loop.
    void _build_parts();
    void _connect_actions();
    void _start_measuring();
    QAction* _action(const char* name) const;
    void _load_form();
    void _create_viewer();
    void _create_layout();
    void _create_option_buttons();
    void _connect_curve_controls();
    void _open_devices();
    void _periodic_task();
    void _read_curves_periodic_task();
    void _reconnect_periodic_task();
    void _set_msystem_settings(const MeasurementSettings& settings);
    void _update_curves(const CurveUpdate& curves, const MeasurementSettings& settings);
    double _calculate_score(const IVCurve& reference, const IVCurve& test, const MeasurementSettings& settings);
    std::pair<double, double> _get_min_var(const MeasurementSettings& settings) const;
    void _adjust_plot_params(const MeasurementSettings& settings);
    void _remove_ref_curve();
    Options _ui_to_options() const;
    void _options_to_ui(const Options& options);
    void _apply_checked_options();
    void _on_settings_btn_checked(bool checked);
    void _freeze_measurer(std::size_t index, bool freeze);
    void _on_freeze_a(bool state);
    void _on_freeze_b(bool state);
    void _on_hide_a(bool state);
    void _on_hide_b(bool state);
    void _on_add_cursor(bool state);
    void _on_del_cursor(bool state);

    // Work modes and current pin.
    void _create_board_window();
    void _create_pin_number_field();
    void _connect_mode_actions();
    void _reset_board();
    void _on_work_mode_switch(WorkMode mode);
    void _change_work_mode(WorkMode mode);
    void _update_current_pin();
    void _show_pin_reference();
    void _set_comment();
    void _on_sound_checked(bool state);

    // Board and pin commands.
    void _connect_board_window();
    void _show_board_window();
    void _connect_board_actions();
    QString _reference_directory() const;
    void _open_board_window_if_needed();
    void _on_open_board_image();
    void _on_new_board();
    bool _check_measurement_plan();
    void _save_board_to(const QString& path);
    void _on_save_board_as();
    void _on_save_board();
    void _on_load_board();
    void _on_load_board_image();
    void _on_go_left_pin();
    void _on_go_right_pin();
    void _on_go_selected_pin();
    void _after_pin_move();
    void _on_board_pin_selected(int number);
    void _on_board_pin_moved(int number, QPointF point);
    void _on_board_right_click(QPointF point);
    void _append_pin_at(QPointF point);
    void _on_new_pin();
    void _on_save_pin();
    void _on_save_comment();

    // Settings, threshold, panel, screenshots, about box.
    void _connect_settings_actions();
    void plot_parameters(const MeasurementSettings& settings);
    double _get_threshold_value() const;
    void _init_threshold();
    void _update_threshold(double threshold);
    void _update_threshold_in_settings_wnd(double threshold);
    void _step_threshold(double step);
    void _store_settings(Settings& settings);
    void _show_settings_window();
    void _on_search_optimal();
    void _on_save_image();
    void _about_product_message();

    DeviceErrorsHandler _device_errors_handler;
    std::unique_ptr<MeasurementSystem> _msystem;
    std::unique_ptr<Ivora> _product;
    std::unique_ptr<IVCComparator> _comparator;
    std::unique_ptr<ScoreWrapper> _score_wrapper;
    std::unique_ptr<Settings> _loaded_settings;  // pending, not yet applied
    std::unique_ptr<SoundPlayer> _player;
    std::unique_ptr<BoardWidget> _board_window;
    std::unique_ptr<LowSettingsPanel> low_panel_settings;
    QWidget* main_widget = nullptr;
    Viewer* _iv_window = nullptr;
    PlotCurve* reference_curve_plot = nullptr;
    PlotCurve* test_curve_plot = nullptr;
    SettingsWindow* _settings_window = nullptr;
    std::map<Ivora::Parameter, OptionButtons> _option_buttons;
    QLineEdit* num_point_line_edit = nullptr;
    std::unique_ptr<MeasurementPlan> _measurement_plan;
    std::optional<QString> _current_file_path;
    std::optional<WorkMode> _work_mode;
    std::optional<MeasurementSettings> _settings_update_next_cycle;
    bool _skip_curve = false;
    bool _hide_curve_test = false;
    bool _hide_curve_ref = false;
    std::optional<IVCurve> _ref_curve;
    std::optional<IVCurve> _test_curve;
};

}  // namespace ivora
