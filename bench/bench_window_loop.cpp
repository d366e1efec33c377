// The live loop of the bench session drawn by the main window, offscreen:
// curves shown per second against the limit the settings allow and the CPU
// time per shown pair, of the GUI thread and of the whole process. The
// devices measure the next pair while the loop shows one and pauses, so the
// limit is one pair per measurement (pre-charge and two probe periods) or per
// pause between turns, whichever is longer. Runs with two virtual measurers and with two simulated
// devices (kelt-sim through the device library), at the default settings and
// at the fastest frequency option.
//
// Run from the staging folder (./scripts/bench.sh bench_window_loop).
#include "app/ivora_window.h"
#include "app/startup.h"
#include "kelt/hardware_startup.h"
#include "kelt/kelt_device_handle.h"
#include "kelt_simulator.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"
#include "session/bench_session.h"
#include "session/bench_settings.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

using ivora::BenchLoop;
using ivora::BenchSession;
using ivora::IVMeasurerBase;
using ivora::Measurers;

// The real event loop, as the operator runs it, idle between timer events.
void run_event_loop_for(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds of the calling thread; of the process where threads are not told apart.
double thread_cpu_seconds() {
#ifdef Q_OS_UNIX
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
#else
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

double process_cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The option of a parameter with the highest probe frequency.
std::string fastest_frequency_option(const ivora::Ivora& product) {
    std::string fastest;
    double highest = 0;
    for (const auto& option : product.mparams.at(ivora::Ivora::Parameter::frequency).options) {
        if (option.value[0].get<double>() > highest) {
            highest = option.value[0].get<double>();
            fastest = option.name;
        }
    }
    return fastest;
}

void run_loop(benchmark::State& state, Measurers measurers, bool fastest) {
    measurers[0]->set_name("test");
    measurers[1]->set_name("ref");
    const std::shared_ptr<IVMeasurerBase> test = measurers[0];
    BenchSession session(std::make_unique<ivora::MeasurementSystem>(std::move(measurers)),
                         std::make_unique<ivora::Ivora>(), std::make_unique<ivora::IVCComparator>());
    ivora::BenchSettings bench_settings(session);
    ivora::IvoraWindow window(session, bench_settings);
    window.resize(1200, 600);
    window.show();
    session.start();
    long pairs = 0;
    QObject::connect(&session.loop(), &BenchLoop::curves_changed, [&pairs] { ++pairs; });
    if (fastest) {
        window.option_button(ivora::Ivora::Parameter::frequency, fastest_frequency_option(session.loop().product()))
            ->click();
    }
    run_event_loop_for(300);  // the option change settles
    if (!session.loop().connected()) {
        state.SkipWithError(
            ("the bench is not connected: " + session.loop().disconnect_reason()).toStdString().c_str());
        return;
    }

    const ivora::MeasurementSettings settings = test->get_settings();
    double thread_seconds = 0, process_seconds = 0, wall_seconds = 0;
    pairs = 0;
    for (auto _ : state) {
        const double thread_start = thread_cpu_seconds(), process_start = process_cpu_seconds();
        QElapsedTimer wall;
        wall.start();
        run_event_loop_for(1000);
        thread_seconds += thread_cpu_seconds() - thread_start;
        process_seconds += process_cpu_seconds() - process_start;
        wall_seconds += static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    }
    const double measurement_seconds = 2.0 / settings.probe_signal_frequency + settings.precharge_delay.value_or(0);
    const double limit = 1.0 / std::max(measurement_seconds, BenchLoop::loop_pause_ms * 1e-3);
    const double shown_per_second = static_cast<double>(pairs) / wall_seconds;
    state.counters["probe_hz"] = settings.probe_signal_frequency;
    state.counters["pairs_per_s"] = shown_per_second;
    state.counters["limit_per_s"] = limit;
    state.counters["pct_of_limit"] = 100.0 * shown_per_second / limit;
    const auto per_pair = [&](double seconds) { return pairs ? 1e6 * seconds / static_cast<double>(pairs) : 0; };
    state.counters["gui_cpu_us_per_pair"] = per_pair(thread_seconds);
    state.counters["cpu_us_per_pair"] = per_pair(process_seconds);
}

Measurers virtual_measurers() {
    auto test = std::make_shared<ivora::IVMeasurerVirtual>();
    test->nominal = 1000;
    return {test, std::make_shared<ivora::IVMeasurerVirtual>()};
}

// Two simulated devices, running while the benchmark does.
struct SimulatedBench {
    ivora::KeltLibraryScope library;
    ivora::test_support::KeltSimulator test_device{{"--load", "resistor", "--value", "1000"}};
    ivora::test_support::KeltSimulator ref_device{{"--load", "resistor", "--value", "100"}};
    Measurers measurers() const {
        return {ivora::create_hardware_measurer(test_device.url()), ivora::create_hardware_measurer(ref_device.url())};
    }
};

void BM_VirtualLoopDefaultSettings(benchmark::State& state) {
    run_loop(state, virtual_measurers(), false);
}
void BM_VirtualLoopFastestOption(benchmark::State& state) {
    run_loop(state, virtual_measurers(), true);
}
void BM_SimulatedLoopDefaultSettings(benchmark::State& state) {
    SimulatedBench bench;
    run_loop(state, bench.measurers(), false);
}
void BM_SimulatedLoopFastestOption(benchmark::State& state) {
    SimulatedBench bench;
    run_loop(state, bench.measurers(), true);
}

BENCHMARK(BM_VirtualLoopDefaultSettings)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VirtualLoopFastestOption)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulatedLoopDefaultSettings)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulatedLoopFastestOption)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
