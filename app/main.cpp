// The ivora program and its one composition root: reads the command line and
// builds the measurers, the measurement system, the comparator, the sound
// output, the product, the bench session and the main window.
#include "app/history_dock.h"
#include "app/ivora_window.h"
#include "app/next_unit_prompt.h"
#include "app/startup.h"
#include "app/window_layout.h"

#include "core/errors.h"
#include "core/logging.h"
#include "feedback/sound_player.h"
#include "history/history_recorder.h"
#include "history/run_browser_thread.h"
#include "kelt/hardware_startup.h"
#include "kelt/kelt_device_handle.h"
#include "kelt/safe_open.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "product/ivora.h"
#include "session/auto_probe.h"
#include "session/bench_session.h"
#include "session/bench_settings.h"
#include "session/bench_unit.h"
#include "session/run_history.h"
#include "settings/settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <iostream>

namespace {

ivora::HardwareMeasurers hardware_measurers() {
    return {[](const std::string& url) -> std::shared_ptr<ivora::IVMeasurerBase> {
                return ivora::create_hardware_measurer(url);
            },
            [](ivora::Measurers measurers) { return ivora::sort_devices_by_usb_numbers(std::move(measurers)); }};
}

// The sound follows what the session decides: scores, work mode, threshold, mute.
void connect_sound(ivora::BenchSession& session, ivora::SoundPlayer& player) {
    player.set_threshold(session.threshold());
    player.set_mute(!session.loop().sound_enabled());
    QObject::connect(&session.loop(), &ivora::BenchLoop::score_updated,
                     [&player](double score) { player.score_updated(score); });
    QObject::connect(&session, &ivora::BenchSession::work_mode_changed,
                     [&player](ivora::WorkMode mode) { player.set_work_mode(mode); });
    QObject::connect(&session, &ivora::BenchSession::threshold_changed,
                     [&player](double threshold) { player.set_threshold(threshold); });
    QObject::connect(&session.loop(), &ivora::BenchLoop::sound_enabled_changed,
                     [&player](bool enabled) { player.set_mute(!enabled); });
}

ivora::history::HistoryLocation history_location(const ivora::CommandLine& arguments) {
    if (arguments.history.isEmpty()) return ivora::history::default_history_location();
    return ivora::history::parse_history_location(arguments.history);
}

// The recorded pins into the history; the history dock and the status-bar note
// of the results not yet written.
void add_history(ivora::IvoraWindow& window, ivora::BenchSession& session, ivora::BenchSettings& settings,
                 ivora::history::HistoryRecorder& recorder, ivora::BenchUnit& unit,
                 ivora::history::RunBrowserThread& browser) {
    unit.history().follow(session);
    auto* dock = new ivora::HistoryDock(unit.history(), browser);
    auto* waiting = new ivora::HistoryWaitingLabel;
    window.add_history(dock, waiting);
    new ivora::NextUnitPrompt(window, *window.centralWidget(), session, unit, *dock);
    settings.add_part(*dock);
    // The recorder reports from its own thread; the receivers' context brings it to the GUI thread.
    waiting->show_backlog(recorder.backlog());
    QObject::connect(&recorder, &ivora::history::HistoryRecorder::backlog_changed, waiting,
                     [dock, waiting](const ivora::history::HistoryBacklog& backlog) {
                         waiting->show_backlog(backlog);
                         if (backlog.waiting == 0) dock->refresh();
                     });
}

// A device configuration that is missing or wrong is the operator's to mend,
// not a fault of the program.
int report_device_config_error(const ivora::ConfigError& error) {
    const auto* missing = dynamic_cast<const ivora::ConfigNotFound*>(&error);
    const QString problem = missing ? QCoreApplication::translate("t", "Не найден файл настройки прибора %1.")
                                          .arg(QString::fromStdString(missing->path()))
                                    : QCoreApplication::translate("t", "Файл настройки прибора неверен: %1")
                                          .arg(QString::fromUtf8(error.what()));
    return ivora::report_start_up_error(
        problem, QCoreApplication::translate(
                     "t", "Исправьте файл или переустановите программу, чтобы вернуть исходный файл настройки."));
}

void launch_ivora(QApplication& app, const ivora::CommandLine& arguments) {
    ivora::set_up_language(app, arguments.en);
    ivora::Measurers measurers = ivora::create_measurers(arguments, hardware_measurers());
    auto msystem = std::make_unique<ivora::MeasurementSystem>(std::move(measurers));
    auto product = std::make_unique<ivora::Ivora>(ivora::read_json(arguments.config));
    ivora::BenchSession session(std::move(msystem), std::move(product), std::make_unique<ivora::IVCComparator>());
    ivora::SoundPlayer player;
    connect_sound(session, player);
    const ivora::history::HistoryLocation history = history_location(arguments);
    ivora::history::HistoryRecorder recorder(history, ivora::history::HistoryRecorder::default_journal_path());
    ivora::RunHistory run_history(recorder);
    ivora::BenchUnit unit(session, run_history);
    ivora::history::RunBrowserThread browser(history);
    ivora::AutoProbe auto_probe(session, std::make_unique<ivora::IVCComparator>(),
                                ivora::auto_probe_parameters(ivora::Settings()));
    QObject::connect(&auto_probe, &ivora::AutoProbe::pin_recorded,
                     [&player](int, bool passed) { player.record_made(passed); });
    ivora::BenchSettings settings(session);
    settings.attach_auto_probe(auto_probe);
    ivora::IvoraWindow window(session, settings);
    window.attach_auto_probe(auto_probe);
    add_history(window, session, settings, recorder, unit, browser);
    window.setGeometry(ivora::first_window_geometry(QGuiApplication::primaryScreen()->availableGeometry()));
    // The window's size and docks, and the unit on the bench, as the operator left them.
    QSettings layout(QSettings::IniFormat, QSettings::UserScope, "Ivora", "window");
    window.use_layout_store(&layout);
    unit.keep_in(layout);
    window.show();
    session.start();
    if (!arguments.board.isEmpty()) window.open_board(arguments.board);
    app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<ivora::KeltLibraryScope> device_library;
    ivora::ParsedCommandLine parsed;
    {
        // Parsing needs an application object but no display, so that --help
        // and usage errors work anywhere; the device library is found beside
        // the executable, which also needs it.
        QCoreApplication parsing_application(argc, argv);
        try {
            // Loaded whatever the command line asks for; without it nothing starts.
            device_library = std::make_unique<ivora::KeltLibraryScope>();
        } catch (const std::exception& error) {
            std::cerr << ivora::describe_error(error) << std::endl;
            return 1;
        }
        parsed = ivora::parse_command_line(parsing_application.arguments());
        if (!parsed.arguments && parsed.exit_status == 0) {
            std::cout << parsed.output.toStdString();
            return 0;
        }
    }
    if (!parsed.arguments) return ivora::report_usage_error(argc, argv, parsed);
    const ivora::CommandLine arguments = *parsed.arguments;
    ivora::install_log_handler();
    ivora::IvoraApplication application(argc, argv);
    try {
        launch_ivora(application, arguments);
        if (const auto failure = ivora::take_recorded_failure()) {
            ivora::start_err_app(application, QString(), *failure);
            return 1;
        }
    } catch (const ivora::ConfigError& error) {
        return report_device_config_error(error);
    } catch (const std::exception& error) {
        ivora::start_err_app(application, QString::fromUtf8(error.what()),
                             QString::fromStdString(ivora::describe_error(error)));
        return 1;
    }
    return 0;
}
