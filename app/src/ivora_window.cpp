// Main window: construction, what the session reports, the option buttons and
// the curve controls.
#include "app/ivora_window.h"

#include "app/action_set.h"
#include "app/bench_status_bar.h"
#include "app/form_loader.h"
#include "app/results_dock.h"
#include "app/scroll_bar_room.h"
#include "app/settings_commands.h"
#include "app/text_field_keys.h"
#include "core/errors.h"
#include "core/program_paths.h"
#include "feedback/score_wrapper.h"
#include "session/bench_session.h"
#include "session/bench_settings.h"
#include "settings/low_settings_panel.h"
#include "settings/settings_window.h"
#include "views/board_view.h"
#include "views/ivc_viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ivora {

const std::vector<FormObject>& IvoraWindow::form_objects() {
    static const std::vector<FormObject> objects = [] {
        std::vector<FormObject> list = {
            {"score_label", "QLabel"},
            {"freqLayout", "QWidget"},
            {"voltageLayout", "QWidget"},
            {"currentLayout", "QWidget"},
            {"line_comment_pin", "QLineEdit"},
            {"save_comment_push_button", "QPushButton"},
            {"options_scroll_area", "QScrollArea"},
        };
        for (const auto& [tool_bar, actions] : ActionSet::tool_bars()) list.push_back({tool_bar, "QToolBar"});
        for (const ActionSet::Entry& entry : ActionSet::entries()) {
            if (entry.name && entry.source == ActionSet::Source::form) list.push_back({entry.name, "QAction"});
            if (std::none_of(list.begin(), list.end(),
                             [&](const FormObject& object) { return object.name == entry.menu; }))
                list.push_back({entry.menu, "QMenu"});
        }
        return list;
    }();
    return objects;
}

IvoraWindow::IvoraWindow(BenchSession& session, BenchSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      _session(session),
      _settings(settings),
      _dialog_folder(QDir(boards_folder()).filePath("Reference")) {
    // The order matters: each part may use those made before it.
    _build_parts();
    _connect_actions();
    _connect_session();
    _apply_key_bindings(_settings.key_bindings());
}

void IvoraWindow::_build_parts() {
    _load_form();
    _actions = new ActionSet(*this);
    _score_wrapper = std::make_unique<ScoreWrapper>(findChild<QLabel*>("score_label"));

    setWindowIcon(QIcon(QString::fromStdString(data_path("media/ico.png"))));
    _base_title = windowTitle() + " " + QString::fromStdString(Version::full());
    _update_title();
    setMinimumWidth(700);
    move(50, 50);

    _create_board_dock();
    _connect_board_view();
    connect(_action("add_cursor_action"), &QAction::toggled, this, &IvoraWindow::_on_add_cursor);
    connect(_action("remove_cursor_action"), &QAction::toggled, this, &IvoraWindow::_on_del_cursor);
    low_panel_settings = std::make_unique<LowSettingsPanel>(this);
    main_widget = new QWidget(this);
    main_widget->setFocus();
    setCentralWidget(main_widget);
    _create_viewer();
    _settings_window = new SettingsWindow(this);
    _create_layout();
    board_window().set_board(_session.plan());
    _create_option_buttons();
    // The options scroll only on a screen too low for them.
    new ScrollBarRoom(findChild<QScrollArea*>("options_scroll_area"));
    _create_pin_number_field();
    _status_bar = new BenchStatusBar(this);
    setStatusBar(_status_bar);
    _settings_commands = new SettingsCommands(*_settings_window, _settings, _session, _dialog_folder, *_status_bar);
    main_widget->setFocusPolicy(Qt::StrongFocus);
}

void IvoraWindow::_connect_actions() {
    _connect_board_actions();
    _connect_settings_actions();
    _connect_curve_controls();
    _connect_mode_actions();
}

void IvoraWindow::_connect_session() {
    connect(&_session.loop(), &BenchLoop::curves_changed, this, &IvoraWindow::_show_curves);
    connect(&_session.loop(), &BenchLoop::plot_settings_changed, this, [this](const MeasurementSettings& settings) {
        _adjust_plot_params(settings);
        _iv_window->plot()->redraw_cursors();
    });
    connect(&_session.loop(), &BenchLoop::options_changed, this, &IvoraWindow::_options_to_ui);
    connect(&_session.loop(), &BenchLoop::connection_changed, this, &IvoraWindow::_show_connection);
    connect(&_session, &BenchSession::work_mode_changed, this, &IvoraWindow::_show_work_mode);
    connect(&_session, &BenchSession::current_pin_changed, this, &IvoraWindow::_show_current_pin);
    connect(&_session, &BenchSession::pins_changed, this, &IvoraWindow::_show_pins);
    connect(&_session, &BenchSession::board_changed, this, &IvoraWindow::_show_board);
    connect(&_session, &BenchSession::file_state_changed, this, &IvoraWindow::_update_title);
    connect(&_session, &BenchSession::threshold_changed, this,
            [this](double threshold) { _score_wrapper->set_threshold(threshold); });
    connect(&_session.loop(), &BenchLoop::sound_enabled_changed, _action("sound_enabled_action"), &QAction::setChecked);
    connect(&_settings, &BenchSettings::key_bindings_changed, this, &IvoraWindow::_apply_key_bindings);
    _connect_status_bar();
    _score_wrapper->set_threshold(_session.threshold());
    _session.loop().set_sound_enabled(_action("sound_enabled_action")->isChecked());
    _create_results_dock();
    _create_actions();
    TextFieldKeys::watch_every_field(*this, main_widget);
}

void IvoraWindow::_create_actions() {
    for (QAction* action : {_results_dock->record_action(), _results_dock->next_failed_action(),
                            _results_dock->next_untested_action(), _results_dock->report_action()})
        _actions->adopt(action);
    _connect_edit_actions();
    _actions->place();
    auto_mode_action()->setEnabled(false);  // until a probe is attached
    _settings_window->set_key_holder([this](const QKeySequence& key) { return _actions->holder_of(key); });
    // The pin number goes between the previous and next pin.
    findChild<QToolBar*>("toolBar_test")->insertWidget(_action("next_point_action"), num_point_line_edit);
}

void IvoraWindow::_create_results_dock() {
    // Made after the board connections, so that its colours follow a rebuilt board.
    _results_dock = new ResultsDock(_session, board_window(), this);
    addDockWidget(Qt::BottomDockWidgetArea, _results_dock);
    // The pin comment beside the results while testing: one above the other
    // pushed the status bar off a 768-pixel screen.
    auto* comment_dock = findChild<QDockWidget*>("comment_dock_widget");
    splitDockWidget(_results_dock, comment_dock, Qt::Horizontal);
    // Sized when first shown, as a layout restored from the store has it then:
    // most of the width and some five rows for the results.
    auto show_for_mode = [this, comment_dock, sized = false](WorkMode mode) mutable {
        _results_dock->setVisible(mode == WorkMode::test);
        if (mode != WorkMode::test || sized || (_layout_store && _layout_store->contains("main_window/state"))) return;
        sized = true;
        resizeDocks({_results_dock, comment_dock}, {width() * 2 / 3, width() / 3}, Qt::Horizontal);
        resizeDocks({_results_dock}, {_results_dock->fontMetrics().height() * 12}, Qt::Vertical);
    };
    show_for_mode(_session.work_mode().value_or(WorkMode::compare));
    connect(&_session, &BenchSession::work_mode_changed, this, show_for_mode);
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

IvoraWindow::~IvoraWindow() = default;

QAction* IvoraWindow::_action(const char* name) const {
    return _actions->action(name);
}

void IvoraWindow::_load_form() {
    load_main_window_form(*this, form_path, form_objects());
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
        for (const auto& option : _session.loop().product().mparams.at(parameter).options) {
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
    connect(_action("freeze_curve_a_action"), &QAction::toggled, this,
            [this](bool on) { _session.loop().freeze(0, on); });
    connect(_action("freeze_curve_b_action"), &QAction::toggled, this,
            [this](bool on) { _session.loop().freeze(1, on); });
    const char* const hide_actions[] = {"hide_curve_a_action", "hide_curve_b_action"};
    for (std::size_t curve : {0, 1}) {
        connect(_action(hide_actions[curve]), &QAction::toggled, this,
                [this, curve](bool hidden) { _settings.set_curve_hidden(curve, hidden); });
    }
    connect(&_settings, &BenchSettings::curve_hidden_changed, this,
            [this, hide_actions](std::size_t curve, bool hidden) { _action(hide_actions[curve])->setChecked(hidden); });
    connect(_action("sound_enabled_action"), &QAction::toggled, &_session.loop(), &BenchLoop::set_sound_enabled);
    if (_session.loop().measurer_count() < 2) {
        _action("freeze_curve_b_action")->setEnabled(false);
        _action("hide_curve_b_action")->setEnabled(false);
    }
}

void IvoraWindow::_show_curves(const MeasurementSettings& settings) {
    const auto& test = _session.loop().test_curve();
    const auto& reference = _session.loop().reference_curve();
    test_curve_plot->set_curve(_settings.curve_hidden(0) || !test ? std::nullopt : std::optional<Curve>(*test));
    reference_curve_plot->set_curve(_settings.curve_hidden(1) || !reference ? std::nullopt
                                                                            : std::optional<Curve>(*reference));
    if (const auto score = _session.loop().score()) {
        _score_wrapper->set_score(*score);
    } else {
        _score_wrapper->set_dummy_score();
    }
    plot_parameters(settings);
}

void IvoraWindow::_show_connection(bool connected) {
    if (connected) {
        _iv_window->plot()->clear_center_text();
        return;
    }
    _score_wrapper->set_dummy_score();
    low_panel_settings->set_score(_score_wrapper->get_score());
    test_curve_plot->clear_curve();
    reference_curve_plot->clear_curve();
    QString text = QCoreApplication::translate("t", "НЕТ ПОДКЛЮЧЕНИЯ");
    const QString reason = _session.loop().disconnect_reason();
    if (!reason.isEmpty()) text += "\n" + reason;
    _iv_window->plot()->set_center_text(text);
}

void IvoraWindow::_adjust_plot_params(const MeasurementSettings& settings) {
    const Ivora& product = _session.loop().product();
    const auto [voltage_border, current_border] = product.adjust_plot_borders(settings);
    const auto [voltage_scale, current_scale] = product.adjust_plot_scale(settings);
    _iv_window->plot()->set_scale(voltage_scale, current_scale);
    _iv_window->plot()->set_min_borders(voltage_border, current_border);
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

void IvoraWindow::_on_settings_btn_checked(bool checked) {
    if (!checked) return;
    _session.loop().apply_options(_ui_to_options());
}

void IvoraWindow::_on_add_cursor(bool state) {
    if (state) _action("remove_cursor_action")->setChecked(false);
    _iv_window->plot()->set_state_adding_cursor(state);
}

void IvoraWindow::_on_del_cursor(bool state) {
    if (state) _action("add_cursor_action")->setChecked(false);
    _iv_window->plot()->set_state_removing_cursor(state);
}

}  // namespace ivora
