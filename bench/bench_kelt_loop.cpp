// The live loop's device traffic over the simulated Kelt device: serial
// exchanges per curve (counted in the simulator's request log) and curves per
// second against the limit, at the default and the fastest frequency options.
// Each turn does what the bench session's loop does: asks for readiness; when
// ready reads the curve and the settings, starts the next measurement and
// pauses 10 ms, otherwise asks again 1 ms later. The device measures during
// the pause, so the limit is one curve per measurement (pre-charge and two
// probe periods) or per pause, whichever is longer.
//
// Run from the staging folder (./scripts/bench.sh bench_kelt_loop).
#include "core/errors.h"
#include "kelt/iv_measurer_kelt10.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace {

using namespace ivora;
using Clock = std::chrono::steady_clock;

constexpr int pause_ms = 10;
constexpr int not_ready_poll_ms = 1;
constexpr int seconds_per_run = 5;

struct Figures {
    double curves_per_second = 0;
    double limit_per_second = 0;
    double device_ms_per_curve = 0;                 // spent in the measurer's calls
    std::map<QString, double> exchanges_per_curve;  // by request name
};

Figures run_loop(IVMeasurerKelt10& measurer, const QString& log, const MeasurementSettings& settings) {
    measurer.set_settings(settings);
    measurer.trigger_measurement();
    QFile(log).resize(0);
    long curves = 0;
    Clock::duration in_calls{};
    const auto end = Clock::now() + std::chrono::seconds(seconds_per_run);
    auto turn_due = Clock::now();
    while (Clock::now() < end) {
        const auto turn = Clock::now();
        int pause = not_ready_poll_ms;
        if (measurer.measurement_is_ready()) {
            measurer.get_last_cached_iv_curve();
            measurer.get_settings();
            measurer.trigger_measurement();
            ++curves;
            pause = pause_ms;
        }
        in_calls += Clock::now() - turn;
        // Counted from the last due time, as the session's loop does.
        turn_due += std::chrono::milliseconds(pause);
        if (turn_due <= Clock::now()) turn_due = Clock::now() + std::chrono::milliseconds(pause);
        std::this_thread::sleep_until(turn_due);
    }
    Figures figures;
    figures.curves_per_second = static_cast<double>(curves) / seconds_per_run;
    const double measurement_seconds = 2.0 / settings.probe_signal_frequency + settings.precharge_delay.value_or(0);
    figures.limit_per_second = 1.0 / std::max(measurement_seconds, pause_ms / 1000.0);
    figures.device_ms_per_curve = std::chrono::duration<double, std::milli>(in_calls).count() / curves;
    QFile file(log);
    file.open(QIODevice::ReadOnly);
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) figures.exchanges_per_curve[QString::fromUtf8(line).section(' ', 0, 0)] += 1.0 / curves;
    }
    return figures;
}

void print(const char* name, const Figures& figures) {
    double total = 0;
    for (const auto& [request, count] : figures.exchanges_per_curve) total += count;
    std::printf("%-8s %6.1f curves/s of %6.1f (%5.1f %%), %5.2f ms in device calls and %5.2f exchanges per curve:",
                name, figures.curves_per_second, figures.limit_per_second,
                100 * figures.curves_per_second / figures.limit_per_second, figures.device_ms_per_curve, total);
    for (const auto& [request, count] : figures.exchanges_per_curve) {
        std::printf(" %s %.2f", request.toUtf8().constData(), count);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        KeltLibraryScope library;
        QTemporaryDir folder;
        const QString link = folder.filePath("ttyKELT"), log = folder.filePath("requests.log");
        QProcess simulator;
        simulator.start(QDir::current().filePath("kelt-sim"), {"--link", link, "--log", log});
        if (!simulator.waitForStarted() || !simulator.waitForReadyRead()) throw OsError("kelt-sim does not start");
        QFile config(folder.filePath("device.ini"));
        config.open(QIODevice::WriteOnly);
        config.write("[Global]\nName=KeltSim10\n[01.00.00]\nfw=1.2.7\n");
        config.close();
        IVMeasurerKelt10 measurer("com://" + link.toStdString(), "bench", config.fileName().toStdString());
        print("100 Hz", run_loop(measurer, log, MeasurementSettings(10000, 475, 5, 100)));
        print("100 kHz", run_loop(measurer, log, MeasurementSettings(2000000, 475, 5, 100000)));
        simulator.terminate();
        simulator.waitForFinished();
    } catch (const Error& error) {
        std::fprintf(stderr, "%s: %s\n", error.kind(), error.what());
        return 1;
    }
    return 0;
}
