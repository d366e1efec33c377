// Cost of one cycle of the virtual measurer (trigger, poll, read: model,
// noise, resampling, smoothing) and of the resampling of one curve alone.
#include "measurers/curve_processing.h"
#include "measurers/iv_measurer_virtual.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace ivora;

// Default settings give 100 raw points; 1000 Hz at 1 MHz gives 1000.
MeasurementSettings settings_with_points(int raw_points) {
    MeasurementSettings settings = IVMeasurerVirtual::default_settings();
    if (raw_points != 100) {
        settings.probe_signal_frequency = 1000;
        settings.sampling_rate = 1000 * raw_points;
    }
    return settings;
}

// The measurer's simulated acquisition time (two probe periods) is waited out
// with the clock stopped: only the computing is measured.
void BM_VirtualCycle(benchmark::State& state) {
    IVMeasurerVirtual measurer;
    measurer.seed(1);
    measurer.set_settings(settings_with_points(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        measurer.trigger_measurement();
        state.PauseTiming();
        while (!measurer.measurement_is_ready()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        benchmark::DoNotOptimize(measurer.measurement_is_ready());
        benchmark::DoNotOptimize(measurer.get_last_iv_curve());
    }
}
BENCHMARK(BM_VirtualCycle)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_InterpolateCurve(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    std::vector<double> voltages(points), currents(points);
    for (std::size_t k = 0; k < points; ++k) {
        const double phase = 2.0 * std::acos(-1.0) * static_cast<double>(k) / static_cast<double>(points);
        voltages[k] = 5.0 * std::sin(phase);
        currents[k] = 0.01 * std::sin(phase + 0.3);
    }
    const IVCurve curve(currents, voltages);
    for (auto _ : state) benchmark::DoNotOptimize(interpolate_curve(curve, IVMeasurerVirtual::normal_num_points));
}
BENCHMARK(BM_InterpolateCurve)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
