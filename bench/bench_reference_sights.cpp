// What the references of a 1000-pin plan can see, through the session's
// estimates: every pin estimated from a cold start (as when a board is opened
// for test mode), and asked again with the estimates kept (as a repaint
// does). References are resistors of 10 ohm to 470 kohm and capacitors of
// 10 nF to 100 uF from the virtual measurer, spread over the three
// sensitivities, with 100-point curves (the product's) and 1000-point ones.
//
// Run from the staging folder (./scripts/bench.sh bench_reference_sights).
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurers/iv_measurer_virtual.h"
#include "model/ufiv.h"
#include "product/ivora.h"
#include "session/bench_session.h"
#include "session/reference_sights.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

constexpr int pins = 1000;

ivora::Board plan_board(int points) {
    constexpr std::array<double, 3> sensitivities = {475.0, 4750.0, 47500.0};
    constexpr std::array<double, 6> resistors = {10.0, 100.0, 1e3, 1e4, 1e5, 4.7e5};
    constexpr std::array<double, 5> capacitors = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4};
    ivora::IVMeasurerVirtual measurer;
    measurer.open_device();
    measurer.seed(1);
    std::vector<ivora::Pin> pin_list;
    for (int p = 0; p < pins; ++p) {
        const ivora::MeasurementSettings settings(100 * points, sensitivities[p % 3], 5.0, 100);
        measurer.set_settings(settings);
        const std::size_t load = static_cast<std::size_t>(p / 3) % (resistors.size() + capacitors.size());
        measurer.model = load < resistors.size() ? "resistor" : "capacitor";
        measurer.nominal = load < resistors.size() ? resistors[load] : capacitors[load - resistors.size()];
        measurer.trigger_measurement();
        while (!measurer.measurement_is_ready()) {
        }
        pin_list.emplace_back(p % 40, p / 40,
                              std::vector<ivora::Measurement>{ivora::Measurement(settings, measurer.get_last_iv_curve(),
                                                                                 std::nullopt, std::nullopt, true)});
    }
    return ivora::Board({ivora::Element(std::move(pin_list), std::string("U1"))});
}

struct Fixture {
    explicit Fixture(int points) {
        const QString path = directory.filePath("plan.uzf");
        ivora::save_board_to_ufiv(path.toStdString(), plan_board(points));
        auto measurer = std::make_shared<ivora::IVMeasurerVirtual>();
        session = std::make_unique<ivora::BenchSession>(
            std::make_unique<ivora::MeasurementSystem>(std::vector<std::shared_ptr<ivora::IVMeasurerBase>>{measurer}),
            std::make_unique<ivora::Ivora>(), std::make_unique<ivora::IVCComparator>());
        session->open_board(path);
    }

    QTemporaryDir directory;
    std::unique_ptr<ivora::BenchSession> session;
};

void BM_EstimatePlanCold(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    std::size_t blind = 0;
    for (auto _ : state) {
        ivora::ReferenceSights sights(*fixture.session);
        blind = sights.blind_pins().size();
    }
    state.counters["blind pins"] = static_cast<double>(blind);
}
BENCHMARK(BM_EstimatePlanCold)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EstimatePlanKept(benchmark::State& state) {
    Fixture fixture(static_cast<int>(state.range(0)));
    ivora::ReferenceSights& sights = fixture.session->sights();
    sights.blind_pins();
    for (auto _ : state) benchmark::DoNotOptimize(sights.blind_pins());
}
BENCHMARK(BM_EstimatePlanKept)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
