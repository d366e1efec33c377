// The main window's live loop with two virtual measurers, offscreen: curves
// shown per second against the limit the settings allow (one curve per two
// probe periods plus the 10 ms pause between turns) and the main thread's CPU
// time per loop turn and per shown pair. Runs at the default settings and at
// the fastest frequency option.
//
// Run from the staging folder (./scripts/bench.sh bench_window_loop).
#include "app/ivora_window.h"
#include "measurement/measurement_system.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRadioButton>
#include <QTimer>

#include <ctime>
#include <memory>

namespace {

using ivora::IVMeasurerVirtual;
using ivora::IvoraWindow;

// Counts what the window asks of it: one readiness query per loop turn, and
// one more with every curve read.
class CountingMeasurer : public IVMeasurerVirtual {
public:
    bool measurement_is_ready() override {
        ++readiness_queries;
        return IVMeasurerVirtual::measurement_is_ready();
    }
    ivora::IVCurve get_last_iv_curve() override {
        ++reads;
        return IVMeasurerVirtual::get_last_iv_curve();
    }
    long readiness_queries = 0;
    long reads = 0;
};

// The real event loop, as the operator runs it, idle between timer events.
void run_event_loop_for(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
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

void run_loop(benchmark::State& state, bool fastest) {
    auto test = std::make_shared<CountingMeasurer>();
    auto ref = std::make_shared<CountingMeasurer>();
    test->set_name("test");
    ref->set_name("ref");
    const ivora::Ivora product;
    IvoraWindow window(
        std::make_unique<ivora::MeasurementSystem>(std::vector<std::shared_ptr<ivora::IVMeasurerBase>>{test, ref}),
        std::make_unique<ivora::Ivora>());
    window.resize(1200, 600);
    window.show();
    if (fastest) {
        window.option_button(ivora::Ivora::Parameter::frequency, fastest_frequency_option(product))->click();
    }
    run_event_loop_for(300);  // the option change settles

    const ivora::MeasurementSettings settings = test->get_settings();
    long pairs = 0, turns = 0;
    double cpu_seconds = 0, wall_seconds = 0;
    for (auto _ : state) {
        const long reads_before = test->reads, queries_before = test->readiness_queries;
        const std::clock_t cpu_start = std::clock();
        QElapsedTimer wall;
        wall.start();
        run_event_loop_for(1000);
        cpu_seconds += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        wall_seconds += static_cast<double>(wall.nsecsElapsed()) * 1e-9;
        const long reads = test->reads - reads_before;
        pairs += reads;
        turns += test->readiness_queries - queries_before - reads;
    }
    const double limit = 1.0 / (2.0 / settings.probe_signal_frequency + 0.010);
    const double shown_per_second = static_cast<double>(pairs) / wall_seconds;
    state.counters["probe_hz"] = settings.probe_signal_frequency;
    state.counters["pairs_per_s"] = shown_per_second;
    state.counters["limit_per_s"] = limit;
    state.counters["pct_of_limit"] = 100.0 * shown_per_second / limit;
    state.counters["cpu_us_per_turn"] = turns ? 1e6 * cpu_seconds / static_cast<double>(turns) : 0;
    state.counters["cpu_us_per_pair"] = pairs ? 1e6 * cpu_seconds / static_cast<double>(pairs) : 0;
}

void BM_WindowLoopDefaultSettings(benchmark::State& state) {
    run_loop(state, false);
}
void BM_WindowLoopFastestOption(benchmark::State& state) {
    run_loop(state, true);
}

BENCHMARK(BM_WindowLoopDefaultSettings)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowLoopFastestOption)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
