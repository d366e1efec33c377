// Main window: settings window and settings files, the score threshold, the
// parameter panel, the optimal-settings search, screenshots, the about box and
// the tool-bar style that follows the window width.
#include "app/ivora_window.h"

#include "app/bench_status_bar.h"
#include "app/settings_commands.h"

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/program_paths.h"
#include "feedback/score_wrapper.h"
#include "session/bench_session.h"
#include "settings/low_settings_panel.h"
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

#include <cmath>

namespace ivora {

namespace {

double round_to_tenths(double value) {
    return std::round(value * 10.0) / 10.0;
}

}  // namespace

void IvoraWindow::_connect_settings_actions() {
    connect(_action("search_optimal_action"), &QAction::triggered, this, &IvoraWindow::_on_search_optimal);
    connect(_action("save_screen_action"), &QAction::triggered, this, &IvoraWindow::_on_save_image);
    connect(_action("about_action"), &QAction::triggered, this, &IvoraWindow::_about_product_message);
    connect(_action("settings_mode_action"), &QAction::triggered, _settings_commands, &SettingsCommands::open_dialog);
}

void IvoraWindow::plot_parameters(const MeasurementSettings& settings) {
    const auto [voltage_step, current_step] = _iv_window->plot()->get_minor_axis_step();
    PanelParameters fields;
    fields.voltage = voltage_step;
    fields.current = current_step;
    fields.score = _score_wrapper->get_score();
    const Options options = _session.loop().product().settings_to_options(settings);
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

void IvoraWindow::_on_search_optimal() {
    // The same action stops a search under way.
    if (_session.loop().searching()) {
        _session.loop().cancel_optimal_search();
        return;
    }
    run_operator_command(
        this, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate("t", "Не удалось начать подбор параметров. Проверьте подключение устройства."),
        [&] { _session.loop().start_optimal_search(); });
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
