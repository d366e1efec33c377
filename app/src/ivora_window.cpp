// Main window: construction, the option buttons, the measurement loop and the
// curve controls.
#include "app/ivora_window.h"

#include "app/form_loader.h"
#include "core/errors.h"
#include "core/program_paths.h"
#include "feedback/score_wrapper.h"
#include "feedback/sound_player.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_plan.h"
#include "measurement/measurement_system.h"
#include "settings/low_settings_panel.h"
#include "settings/settings.h"
#include "views/board_view.h"
#include "views/ivc_viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ivora {

namespace {

// Pause between the end of one loop turn and the start of the next.
constexpr int loop_interval_ms = 10;

const std::vector<FormObject>& required_form_objects() {
    static const std::vector<FormObject> objects = [] {
        std::vector<FormObject> list = {
            {"score_label", "QLabel"},         {"freqLayout", "QWidget"},
            {"voltageLayout", "QWidget"},      {"currentLayout", "QWidget"},
            {"line_comment_pin", "QLineEdit"}, {"save_comment_push_button", "QPushButton"},
        };
        for (const char* tool_bar : {"toolBar_test", "toolBar_write", "toolBar_cursor", "toolBar_mode"})
            list.push_back({tool_bar, "QToolBar"});
        for (const char* action :
             {"add_cursor_action",     "remove_cursor_action", "freeze_curve_a_action",  "freeze_curve_b_action",
              "hide_curve_a_action",   "hide_curve_b_action",  "comparing_mode_action",  "writing_mode_action",
              "testing_mode_action",   "sound_enabled_action", "new_file_action",        "open_file_action",
              "save_file_action",      "save_as_file_action",  "add_board_image_action", "open_window_board_action",
              "last_point_action",     "next_point_action",    "new_point_action",       "save_point_action",
              "search_optimal_action", "save_screen_action",   "about_action",           "settings_mode_action"})
            list.push_back({action, "QAction"});
        return list;
    }();
    return objects;
}

}  // namespace

IvoraWindow::IvoraWindow(std::unique_ptr<MeasurementSystem> msystem, std::unique_ptr<Ivora> product, QWidget* parent)
    : QMainWindow(parent), _msystem(std::move(msystem)), _product(std::move(product)) {
    // The order matters: each part may use those made before it.
    _build_parts();
    _connect_actions();
    _start_measuring();
}

void IvoraWindow::_build_parts() {
    _load_form();
    _comparator = std::make_unique<IVCComparator>();
    _comparator->set_min_ivc(0.6, 0.002);
    _score_wrapper = std::make_unique<ScoreWrapper>(findChild<QLabel*>("score_label"));
    _player = std::make_unique<SoundPlayer>();
    _player->set_mute(!_action("sound_enabled_action")->isChecked());

    setWindowIcon(QIcon(QString::fromStdString(data_path("media/ico.png"))));
    setWindowTitle(windowTitle() + " " + QString::fromStdString(Version::full()));
    setMinimumWidth(700);
    move(50, 50);

    _create_board_window();
    _connect_board_window();
    connect(_action("add_cursor_action"), &QAction::toggled, this, &IvoraWindow::_on_add_cursor);
    connect(_action("remove_cursor_action"), &QAction::toggled, this, &IvoraWindow::_on_del_cursor);
    low_panel_settings = std::make_unique<LowSettingsPanel>(this);
    main_widget = new QWidget(this);
    main_widget->setFocus();
    setCentralWidget(main_widget);
    _create_viewer();
    _settings_window = new SettingsWindow(this, *this);
    _create_layout();
    _reset_board();
    _board_window->set_board(*_measurement_plan);
    _create_option_buttons();
    _create_pin_number_field();
}

void IvoraWindow::_connect_actions() {
    _connect_board_actions();
    _connect_settings_actions();
    _connect_curve_controls();
    _connect_mode_actions();
}

void IvoraWindow::_start_measuring() {
    _open_devices();
    _device_errors_handler.run([&] { _adjust_plot_params(_msystem->get_settings()); });
    _change_work_mode(WorkMode::compare);
    // The first turn runs as soon as the event loop does.
    QTimer::singleShot(0, this, &IvoraWindow::_periodic_task);
    _device_errors_handler.run([&] { _options_to_ui(_product->settings_to_options(_msystem->get_settings())); });
    _update_current_pin();
    _init_threshold();
    _device_errors_handler.run([&] { _msystem->trigger_measurements(); });
}

IvoraWindow::~IvoraWindow() = default;

QAction* IvoraWindow::_action(const char* name) const {
    // Presence and kind were checked when the form was loaded.
    return findChild<QAction*>(name);
}

void IvoraWindow::_load_form() {
    load_main_window_form(*this, form_path, required_form_objects());
}

void IvoraWindow::_create_viewer() {
    _iv_window = new Viewer(main_widget, false, QColor(255, 255, 255), QColor(0, 0, 0), QColor(255, 0, 0), false);
    reference_curve_plot = _iv_window->plot()->add_curve();
    reference_curve_plot->set_curve_params(QColor(0, 128, 255, 200));
    test_curve_plot = _iv_window->plot()->add_curve();
    test_curve_plot->set_curve_params(QColor(255, 0, 0, 200));
    _iv_window->layout()->setContentsMargins(0, 0, 0, 0);
}

void IvoraWindow::_create_layout() {
    auto* plot_and_panel = new QVBoxLayout();
    plot_and_panel->setSpacing(0);
    plot_and_panel->addWidget(_iv_window);
    plot_and_panel->addLayout(low_panel_settings->grid_param());
    auto* main_layout = new QHBoxLayout(main_widget);
    main_layout->addLayout(plot_and_panel);
}

void IvoraWindow::_create_option_buttons() {
    const bool russian = application_language() == Language::ru;
    const std::vector<std::pair<Ivora::Parameter, const char*>> containers = {
        {Ivora::Parameter::frequency, "freqLayout"},
        {Ivora::Parameter::voltage, "voltageLayout"},
        {Ivora::Parameter::sensitive, "currentLayout"},
    };
    for (const auto& [parameter, container_name] : containers) {
        auto* container = findChild<QWidget*>(container_name);
        if (!container->layout()) new QVBoxLayout(container);
        OptionButtons& buttons = _option_buttons[parameter];
        for (const auto& option : _product->mparams.at(parameter).options) {
            auto* button =
                new QRadioButton(QString::fromStdString(russian ? option.label_ru : option.label_en), container);
            container->layout()->addWidget(button);
            connect(button, &QRadioButton::clicked, this, &IvoraWindow::_on_settings_btn_checked);
            buttons.emplace_back(option.name, button);
        }
    }
}

QRadioButton* IvoraWindow::option_button(Ivora::Parameter parameter, const std::string& option_name) const {
    for (const auto& [name, button] : _option_buttons.at(parameter)) {
        if (name == option_name) return button;
    }
    return nullptr;
}

void IvoraWindow::_connect_curve_controls() {
    connect(_action("freeze_curve_a_action"), &QAction::toggled, this, &IvoraWindow::_on_freeze_a);
    connect(_action("freeze_curve_b_action"), &QAction::toggled, this, &IvoraWindow::_on_freeze_b);
    connect(_action("hide_curve_a_action"), &QAction::toggled, this, &IvoraWindow::_on_hide_a);
    connect(_action("hide_curve_b_action"), &QAction::toggled, this, &IvoraWindow::_on_hide_b);
    connect(_action("sound_enabled_action"), &QAction::toggled, this, &IvoraWindow::_on_sound_checked);
    if (_msystem->measurers().size() < 2) {
        _action("freeze_curve_b_action")->setEnabled(false);
        _action("hide_curve_b_action")->setEnabled(false);
    }
}

void IvoraWindow::_open_devices() {
    // A failing measurer stops the block; the loop reconnects it and the rest.
    _device_errors_handler.run([&] {
        for (const auto& measurer : _msystem->measurers()) measurer->open_device();
    });
}

void IvoraWindow::_periodic_task() {
    if (_device_errors_handler.all_ok()) {
        _device_errors_handler.run([&] { _read_curves_periodic_task(); });
    } else {
        _reconnect_periodic_task();
    }
    QTimer::singleShot(loop_interval_ms, this, &IvoraWindow::_periodic_task);
}

void IvoraWindow::_read_curves_periodic_task() {
    if (!_msystem->measurements_are_ready()) return;
    CurveUpdate curves;
    curves.test = _msystem->measurers()[0]->get_last_cached_iv_curve();
    if (_work_mode == WorkMode::compare && _msystem->measurers().size() > 1) {
        curves.ref = _msystem->measurers()[1]->get_last_cached_iv_curve();
    }
    if (_skip_curve) {
        // Taken, perhaps, under the settings before the change.
        _skip_curve = false;
    } else {
        _update_curves(curves, _msystem->measurers()[0]->get_settings());
        if (_settings_update_next_cycle) {
            _adjust_plot_params(*_settings_update_next_cycle);
            _settings_update_next_cycle.reset();
            _iv_window->plot()->redraw_cursors();
        }
    }
    _msystem->trigger_measurements();
}

void IvoraWindow::_reconnect_periodic_task() {
    _test_curve.reset();
    if (_work_mode == WorkMode::compare) _ref_curve.reset();
    _score_wrapper->set_dummy_score();
    test_curve_plot->clear_curve();
    reference_curve_plot->clear_curve();
    _iv_window->plot()->set_center_text(QCoreApplication::translate("t", "НЕТ ПОДКЛЮЧЕНИЯ"));
    if (!_msystem->reconnect()) return;
    _device_errors_handler.reset_error();
    _iv_window->plot()->clear_center_text();
    _device_errors_handler.run([&] {
        _apply_checked_options();
        _msystem->trigger_measurements();
    });
}

void IvoraWindow::_set_msystem_settings(const MeasurementSettings& settings) {
    _msystem->set_settings(settings);
    _skip_curve = true;
    _settings_update_next_cycle = settings;
}

void IvoraWindow::_update_curves(const CurveUpdate& curves, const MeasurementSettings& settings) {
    if (curves.test) _test_curve = curves.test;
    if (curves.ref) _ref_curve = curves.ref;
    test_curve_plot->set_curve(_hide_curve_test ? std::nullopt : std::optional<Curve>(_test_curve));
    reference_curve_plot->set_curve(_hide_curve_ref ? std::nullopt : std::optional<Curve>(_ref_curve));
    if (_test_curve && _ref_curve) {
        const double score = _calculate_score(*_ref_curve, *_test_curve, settings);
        _score_wrapper->set_score(score);
        _player->score_updated(score);
    } else {
        _score_wrapper->set_dummy_score();
    }
    plot_parameters(settings);
}

double IvoraWindow::_calculate_score(const IVCurve& reference, const IVCurve& test,
                                     const MeasurementSettings& settings) {
    const auto [voltage_amplitude, current_amplitude] = _get_min_var(settings);
    _comparator->set_min_ivc(voltage_amplitude, current_amplitude);
    return _comparator->compare_ivc(reference, test);
}

std::pair<double, double> IvoraWindow::_get_min_var(const MeasurementSettings& settings) const {
    return _product->adjust_noise_amplitude(settings);
}

void IvoraWindow::_adjust_plot_params(const MeasurementSettings& settings) {
    const auto [voltage_border, current_border] = _product->adjust_plot_borders(settings);
    const auto [voltage_scale, current_scale] = _product->adjust_plot_scale(settings);
    _iv_window->plot()->set_scale(voltage_scale, current_scale);
    _iv_window->plot()->set_min_borders(voltage_border, current_border);
}

void IvoraWindow::_remove_ref_curve() {
    _ref_curve.reset();
}

IvoraWindow::Options IvoraWindow::_ui_to_options() const {
    Options options;
    for (const auto& [parameter, buttons] : _option_buttons) {
        for (const auto& [name, button] : buttons) {
            if (button->isChecked()) {
                options[parameter] = name;
                break;
            }
        }
    }
    return options;
}

void IvoraWindow::_options_to_ui(const Options& options) {
    for (const auto& [parameter, option_name] : options) {
        if (QRadioButton* button = option_button(parameter, option_name)) button->setChecked(true);
    }
}

void IvoraWindow::_apply_checked_options() {
    MeasurementSettings settings = _msystem->measurers()[0]->get_settings();
    _product->options_to_settings(_ui_to_options(), settings);
    _set_msystem_settings(settings);
}

void IvoraWindow::_on_settings_btn_checked(bool checked) {
    if (!checked) return;
    _device_errors_handler.run([&] { _apply_checked_options(); });
}

void IvoraWindow::_freeze_measurer(std::size_t index, bool freeze) {
    if (index >= _msystem->measurers().size()) return;
    if (freeze) {
        _msystem->measurers()[index]->freeze();
    } else {
        _msystem->measurers()[index]->unfreeze();
    }
}

void IvoraWindow::_on_freeze_a(bool state) {
    _freeze_measurer(0, state);
}
void IvoraWindow::_on_freeze_b(bool state) {
    _freeze_measurer(1, state);
}
void IvoraWindow::_on_hide_a(bool state) {
    _hide_curve_test = state;
}
void IvoraWindow::_on_hide_b(bool state) {
    _hide_curve_ref = state;
}

void IvoraWindow::_on_add_cursor(bool state) {
    if (state) _action("remove_cursor_action")->setChecked(false);
    _iv_window->plot()->set_state_adding_cursor(state);
}

void IvoraWindow::_on_del_cursor(bool state) {
    if (state) _action("add_cursor_action")->setChecked(false);
    _iv_window->plot()->set_state_removing_cursor(state);
}

void IvoraWindow::_on_auto_calibration() {
    _device_errors_handler.run([&] { _msystem->calibrate(); });
}

}  // namespace ivora
