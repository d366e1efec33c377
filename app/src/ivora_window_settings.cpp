// Main window: settings window and settings files, the score threshold, the
// parameter panel, the optimal-settings search, screenshots, the about box and
// the tool-bar style that follows the window width.
#include "app/ivora_window.h"

#include "app/bench_status_bar.h"
#include "app/history_dock.h"

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/program_paths.h"
#include "feedback/score_wrapper.h"
#include "session/auto_probe.h"
#include "session/bench_session.h"
#include "settings/low_settings_panel.h"
#include "settings/settings.h"
#include "settings/settings_check.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"
#include "views/ivc_viewer.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace ivora {

namespace {

const char* const settings_file_filter = "Ini file (*.ini);;All Files (*)";

double round_to_tenths(double value) {
    return std::round(value * 10.0) / 10.0;
}

}  // namespace

void IvoraWindow::_connect_settings_actions() {
    connect(_action("search_optimal_action"), &QAction::triggered, this, &IvoraWindow::_on_search_optimal);
    connect(_action("save_screen_action"), &QAction::triggered, this, &IvoraWindow::_on_save_image);
    connect(_action("about_action"), &QAction::triggered, this, &IvoraWindow::_about_product_message);
    connect(_action("settings_mode_action"), &QAction::triggered, this, &IvoraWindow::_show_settings_window);
}

void IvoraWindow::plot_parameters(const MeasurementSettings& settings) {
    const auto [voltage_step, current_step] = _iv_window->plot()->get_minor_axis_step();
    PanelParameters fields;
    fields.voltage = voltage_step;
    fields.current = current_step;
    fields.score = _score_wrapper->get_score();
    const Options options = _session.product().settings_to_options(settings);
    const auto sensitivity = options.find(Ivora::Parameter::sensitive);
    QRadioButton* button =
        sensitivity == options.end() ? nullptr : option_button(Ivora::Parameter::sensitive, sensitivity->second);
    // Settings outside the option table still tell the operator the resistance in use.
    fields.sensity = button ? button->text()
                            : QString::fromStdString(format_number(settings.internal_resistance)) + " " +
                                  QCoreApplication::translate("t", "Ом");
    fields.max_voltage = round_to_tenths(settings.max_voltage);
    fields.probe_signal_frequency = settings.probe_signal_frequency;
    low_panel_settings->set_all_parameters(fields);
}

double IvoraWindow::_get_threshold_value() const {
    return threshold_from_text(_settings_window->score_treshold_value_lineEdit()->text());
}

void IvoraWindow::_init_threshold() {
    _score_wrapper->set_threshold(_session.threshold());
    _update_threshold_in_settings_wnd(_session.threshold());
}

void IvoraWindow::_update_threshold_in_settings_wnd(double threshold) {
    _settings_window->score_treshold_value_lineEdit()->setText(threshold_to_text(threshold));
}

void IvoraWindow::_step_threshold(double step) {
    _update_threshold_in_settings_wnd(std::clamp(_get_threshold_value() + step, 0.0, 1.0));
}

void IvoraWindow::_on_threshold_dec() {
    _step_threshold(-0.05);
}
void IvoraWindow::_on_threshold_inc() {
    _step_threshold(0.05);
}

namespace {

AutoModeFields fields_of(const ContactDetectorParameters& parameters) {
    return {parameters.steady_turns, parameters.steadiness_threshold, parameters.open_hold_time};
}

}  // namespace

void IvoraWindow::_show_settings_window() {
    _update_threshold_in_settings_wnd(_session.threshold());
    _settings_window->show_key_bindings(_key_bindings);
    if (_auto_probe) _settings_window->show_auto_mode_fields(fields_of(_auto_probe->parameters()));
    _settings_window->open();
    _loaded_settings.reset();
}

void IvoraWindow::_on_open_settings() {
    const QString path = _dialog_folder.remember(
        dialogs().open_file_name(this, QCoreApplication::translate("t", "Открыть файл настроек"),
                                 _dialog_folder.folder(), settings_file_filter));
    if (path.isEmpty()) return;
    auto settings = std::make_unique<Settings>();
    // A file with values the product does not offer is refused whole; the
    // settings in use stay as they are.
    const bool read = run_operator_command(
        this, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate(
            "t", "Не удалось открыть файл настроек. Выберите файл настроек (.ini), сохранённый программой."),
        [&] {
            settings->import_(nullptr, path);
            check_settings_values(*settings, _session.product());
        });
    if (!read) return;
    _loaded_settings = std::move(settings);
    _update_threshold_in_settings_wnd(_loaded_settings->score_threshold);
    _settings_window->show_key_bindings(_loaded_settings->key_bindings);
    _settings_window->show_auto_mode_fields(
        {_loaded_settings->steady_turns, _loaded_settings->steadiness_threshold, _loaded_settings->open_hold_time});
}

void IvoraWindow::_save_settings_to_file() {
    QString path = _dialog_folder.remember(
        dialogs().save_file_name(this, QCoreApplication::translate("t", "Сохранить файл настроек"),
                                 _dialog_folder.file_path("settings.ini"), settings_file_filter));
    if (path.isEmpty()) return;
    if (!path.endsWith(".ini")) path += ".ini";
    run_operator_command(
        this, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate("t", "Не удалось сохранить файл настроек. Выберите другую папку или имя файла."),
        [&] {
            Settings settings;
            _store_settings(settings);
            settings.export_(nullptr, path);
        });
}

void IvoraWindow::_store_settings(Settings& settings) {
    settings.set_measurement_settings(_session.device_settings());
    settings.work_mode = _session.work_mode().value_or(WorkMode::compare);
    settings.score_threshold = _get_threshold_value();
    settings.fail_threshold = optional_threshold_from_text(_settings_window->fail_threshold_value_lineEdit()->text());
    settings.hide_curve_a = _action("hide_curve_a_action")->isChecked();
    settings.hide_curve_b = _action("hide_curve_b_action")->isChecked();
    settings.sound_enabled = _session.sound_enabled();
    settings.key_bindings = _settings_window->edited_key_bindings();
    if (_history_dock) _history_dock->store_in(settings);
    if (_auto_probe) {
        settings.auto_mode = _auto_probe->enabled();
        const AutoModeFields auto_mode = _settings_window->edited_auto_mode_fields();
        settings.steady_turns = auto_mode.steady_turns;
        settings.steadiness_threshold = auto_mode.steadiness_threshold;
        settings.open_hold_time = auto_mode.open_hold_time;
    }
}

void IvoraWindow::_load_settings() {
    // The key table shows the loaded file's keys or the operator's edits: either way they hold now.
    apply_key_bindings(_settings_window->edited_key_bindings());
    _session.set_fail_threshold(
        optional_threshold_from_text(_settings_window->fail_threshold_value_lineEdit()->text()));
    const double threshold = _get_threshold_value();
    // The field shows a loaded threshold as a whole percentage, so that is
    // what an unedited field reads back as.
    if (!_loaded_settings || threshold_from_text(threshold_to_text(_loaded_settings->score_threshold)) != threshold)
        _session.set_threshold(threshold);
    else
        _apply_loaded_settings(*_loaded_settings);
    // The auto mode's fields show a loaded file's values or the operator's edits: either way they hold now.
    if (_auto_probe) {
        const AutoModeFields fields = _settings_window->edited_auto_mode_fields();
        _auto_probe->set_parameters({fields.steady_turns, fields.steadiness_threshold, fields.open_hold_time});
    }
}

void IvoraWindow::_apply_loaded_settings(const Settings& loaded) {
    _show_work_mode_actions(loaded.work_mode);
    _session.set_work_mode(loaded.work_mode);
    run_operator_command(
        this, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate(
            "t", "Не удалось применить настройки измерений. Проверьте подключение устройства и повторите."),
        [&] { _session.apply_settings(loaded.measurement_settings_over(_session.device_settings())); });
    _action("hide_curve_a_action")->setChecked(loaded.hide_curve_a);
    _action("hide_curve_b_action")->setChecked(loaded.hide_curve_b);
    _action("sound_enabled_action")->setChecked(loaded.sound_enabled);
    _session.set_threshold(loaded.score_threshold);
    if (_history_dock) _history_dock->take_from(loaded);
    _session.set_fail_threshold(loaded.fail_threshold);
    if (_auto_probe) {
        // The settings file checked the number of steady turns when it was read.
        _auto_probe->set_parameters({loaded.steady_turns, loaded.steadiness_threshold, loaded.open_hold_time});
        _auto_probe->set_enabled(loaded.auto_mode);
    }
}

void IvoraWindow::_on_search_optimal() {
    // The same action stops a search under way.
    if (_session.searching()) {
        _session.cancel_optimal_search();
        return;
    }
    run_operator_command(
        this, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate("t", "Не удалось начать подбор параметров. Проверьте подключение устройства."),
        [&] { _session.start_optimal_search(); });
}

void IvoraWindow::_on_search_finished(bool applied) {
    _status_bar->hide_search_progress();
    _status_bar->showMessage(applied ? QCoreApplication::translate("t", "Подбор параметров завершён")
                                     : QCoreApplication::translate("t", "Подбор параметров отменён, параметры прежние"),
                             BenchStatusBar::message_ms);
}

QString IvoraWindow::screenshot_file_name(const QDateTime& time) {
    return "ivora_" + time.toString("yyyy-MM-dd_HH-mm-ss") + ".png";
}

void IvoraWindow::_on_save_image() {
    const QPixmap image = grab();
    QDir directory(boards_folder());
    QDir().mkpath(directory.path());
    directory.mkpath("Screenshot");
    const QString proposed =
        QDir(directory.filePath("Screenshot")).filePath(screenshot_file_name(QDateTime::currentDateTime()));
    QString path =
        dialogs().save_file_name(this, QCoreApplication::translate("t", "Сохранить ВАХ"), proposed, "Image (*.png)");
    if (path.isEmpty()) return;
    if (!path.endsWith(".png")) path += ".png";
    QByteArray png;
    QBuffer buffer(&png);
    try {
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            throw ValueError("Cannot encode the picture as PNG");
        write_file_atomically(path.toStdString(), png);
    } catch (const std::exception& error) {
        show_command_failure(
            this, QCoreApplication::translate("t", "Ошибка"),
            QCoreApplication::translate("t", "Не удалось сохранить снимок окна. Выберите другую папку или имя файла."),
            error.what());
    }
}

void IvoraWindow::_about_product_message() {
    const QString site = IVORA_WEBSITE_URL;
    const QString details =
        QCoreApplication::translate(
            "t",
            "Программное обеспечение для работы с устройствами линейки Corvane, предназначенными для поиска "
            "неисправностей на печатных платах в ручном режиме (при помощи ручных щупов).") +
        " " +
        QCoreApplication::translate("t", "Чтобы узнать больше, перейдите по ссылке на сайт Corvane: %1").arg(site);
    const QStringList buttons = {QCoreApplication::translate("t", "Перейти"), QCoreApplication::translate("t", "ОК")};
    const int answer = dialogs().ask(this, QMessageBox::Information, QCoreApplication::translate("t", "Справка"),
                                     windowTitle(), buttons, 1, details);
    if (answer < 0) return;
    const QString clicked = buttons[answer];
    if (clicked == "Перейти" || clicked == "Go") QDesktopServices::openUrl(QUrl(site));
}

void IvoraWindow::resizeEvent(QResizeEvent* event) {
    _fit_tool_bars(event->size().width());
    QMainWindow::resizeEvent(event);
}

}  // namespace ivora
