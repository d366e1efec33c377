// Optimal-settings search: loop area and the index rules, on a scripted
// measurer whose curves are drawn relative to the settings of each trial.
#include "measurement/searcher.h"

#include "core/errors.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"

#include <gtest/gtest.h>

#include <functional>

namespace ivora {
namespace {

// Answers every measurement with a curve made from the trial's settings.
class ScriptedMeasurer : public IVMeasurerBase {
public:
    using CurveMaker = std::function<IVCurve(const MeasurementSettings&, int trial)>;

    explicit ScriptedMeasurer(CurveMaker maker) : _maker(std::move(maker)) {}

    void open_device() override {}
    bool reconnect() override { return true; }
    void set_settings(const MeasurementSettings& settings) override {
        applied.push_back(settings);
        current = settings;
    }
    MeasurementSettings get_settings() override { return current; }
    IVMeasurerIdentityInformation get_identity_information() override { return {}; }
    void trigger_measurement() override {}
    bool measurement_is_ready() override { return true; }
    void calibrate() override {}
    IVCurve get_last_iv_curve() override { return _cache_curve(_maker(current, _trial++)); }

    MeasurementSettings current{10000, 475.0, 5.0, 100, 0.25};
    std::vector<MeasurementSettings> applied;

private:
    CurveMaker _maker;
    int _trial = 0;
};

// A rectangle run along its top at current +h and back along its bottom at
// -h, between voltages -a and +a: its loop area is exactly 4 a h, its largest
// |voltage| is a and its mean |current| is h.
IVCurve box(double a, double h, int points_per_side = 20) {
    std::vector<double> voltages, currents;
    for (int side = 0; side < 2; ++side) {
        const double direction = side == 0 ? 1.0 : -1.0;
        for (int k = 0; k < points_per_side; ++k) {
            voltages.push_back(direction * (-a + 2.0 * a * k / (points_per_side - 1)));
            currents.push_back(direction * h);
        }
    }
    return IVCurve(currents, voltages);
}

// A box using the given fractions of the trial's voltage and full-scale current.
IVCurve box_of(const MeasurementSettings& settings, double voltage_fraction, double current_fraction) {
    const double full_scale_current = settings.max_voltage / settings.internal_resistance;
    return box(voltage_fraction * settings.max_voltage, current_fraction * full_scale_current);
}

ProductBase::ParameterMap options() {
    auto parameter = [](ProductParameter name, std::vector<Json> values) {
        MeasurementParameter result{name, {}};
        for (std::size_t i = 0; i < values.size(); ++i) {
            result.options.push_back({"option" + std::to_string(i), values[i], "", ""});
        }
        return result;
    };
    return {
        {ProductParameter::frequency,
         parameter(ProductParameter::frequency,
                   {Json::array({1, 100}), Json::array({10, 1000}), Json::array({100, 10000}),
                    Json::array({1000, 100000}), Json::array({10000, 1000000}), Json::array({100000, 2000000})})},
        {ProductParameter::sensitive, parameter(ProductParameter::sensitive, {475.0, 4750.0, 47500.0})},
        {ProductParameter::voltage, parameter(ProductParameter::voltage, {1.2, 3.3, 5.0, 12.0})},
    };
}

const int frequencies[] = {1, 10, 100, 1000, 10000, 100000};

TEST(LoopArea, IsTheSignedAreaOfTheSampledLoop) {
    EXPECT_NEAR(loop_area(box(2.0, 0.5)), 4.0 * 2.0 * 0.5, 1e-12);
    IVCurve reversed = box(2.0, 0.5);
    std::reverse(reversed.voltages.begin(), reversed.voltages.end());
    std::reverse(reversed.currents.begin(), reversed.currents.end());
    EXPECT_LT(loop_area(reversed), 0.0);
    EXPECT_THROW(loop_area(IVCurve({0.0, 1.0, 0.0}, {0.0, 1.0, 2.0})), ValueError);
}

TEST(Searcher, FrequencyStepsByTheAreasOfTheTwoTrials) {
    struct Case {
        double first_area, second_area;
        int second_trial_frequency, result_frequency;
    };
    const Case cases[] = {
        {0.002, 0.003, 10, 1},        // small, then more than 1.2 times larger: one back
        {0.002, 0.001, 10, 1000},     // smaller: two forward
        {0.002, 0.0022, 10, 10},      // slightly larger: kept
        {0.01, 0.005, 1000, 100000},  // large enough at first: kept, then two forward
        {0.0, 0.001, 10, 1},          // after 0 the ratio is infinite
        {0.0, 0.0, 10, 10},           // 0 after 0 gives no number
    };
    for (const Case& c : cases) {
        ScriptedMeasurer measurer([&](const MeasurementSettings& settings, int trial) {
            return box_of(settings, 0.5, 2.0 * (trial == 0 ? c.first_area : c.second_area));
        });
        const MeasurementSettings result = Searcher(measurer, options()).search_optimal_settings();
        ASSERT_EQ(measurer.applied.size(), 3u);
        EXPECT_EQ(measurer.applied[0].probe_signal_frequency, 1000);
        EXPECT_EQ(measurer.applied[1].probe_signal_frequency, c.second_trial_frequency) << c.first_area;
        EXPECT_EQ(result.probe_signal_frequency, c.result_frequency) << c.first_area << " " << c.second_area;
        const int index =
            static_cast<int>(std::find(std::begin(frequencies), std::end(frequencies), result.probe_signal_frequency) -
                             std::begin(frequencies));
        EXPECT_EQ(result.sampling_rate, options().at(ProductParameter::frequency).options[index].value[1]);
    }
}

TEST(Searcher, SmallAreaStepsBackOnceWhenNotMaximising) {
    ScriptedMeasurer measurer([](const MeasurementSettings& settings, int) { return box_of(settings, 0.5, 0.08); });
    Searcher searcher(measurer, options());
    searcher.maximize_square = false;
    EXPECT_EQ(searcher.search_optimal_settings().probe_signal_frequency, 10);
    EXPECT_EQ(measurer.applied[1].probe_signal_frequency, 100);
}

TEST(Searcher, VoltageIsTheFirstOptionStrictlyAboveTheLargestVoltage) {
    struct Case {
        double first_peak, second_peak;
        double second_trial_voltage, result_voltage;
    };
    const Case cases[] = {
        {3.3, 3.3, 5.0, 5.0},
        {3.2, 0.5, 3.3, 1.2},
        {12.0, 3.0, 12.0, 3.3},  // none above 12 V: kept
        {3.3, 12.0, 5.0, 5.0},   // beyond every option: the present one is kept
    };
    for (const Case& c : cases) {
        ScriptedMeasurer measurer([&](const MeasurementSettings& settings, int trial) {
            const double full_scale_current = settings.max_voltage / settings.internal_resistance;
            return box(trial == 0 ? c.first_peak : c.second_peak, 0.5 * full_scale_current);
        });
        const MeasurementSettings result = Searcher(measurer, options()).search_optimal_settings();
        EXPECT_EQ(measurer.applied[0].max_voltage, 12.0);
        EXPECT_EQ(measurer.applied[1].max_voltage, c.second_trial_voltage) << c.first_peak;
        EXPECT_EQ(result.max_voltage, c.result_voltage) << c.first_peak << " " << c.second_peak;
    }
}

TEST(Searcher, ResistanceFollowsTheCurrentUseThenTheVoltageUse) {
    struct Case {
        double first_voltage, first_current, second_voltage, second_current;
        double second_trial_resistance, result_resistance;
    };
    // Mean |voltage| of a box is about 0.53 of its half-width.
    const Case cases[] = {
        {0.9, 0.1, 0.1, 0.1, 47500.0, 4750.0},   // at the last option low current use looks at the voltage use
        {0.9, 0.1, 0.9, 0.1, 47500.0, 47500.0},  // ... which keeps it when high enough
        {0.1, 0.5, 0.1, 0.5, 475.0, 475.0},      // low voltage use steps back, not below the first option
        {0.9, 0.5, 0.9, 0.5, 4750.0, 4750.0},
    };
    for (const Case& c : cases) {
        ScriptedMeasurer measurer([&](const MeasurementSettings& settings, int trial) {
            return trial == 0 ? box_of(settings, c.first_voltage, c.first_current)
                              : box_of(settings, c.second_voltage, c.second_current);
        });
        const MeasurementSettings result = Searcher(measurer, options()).search_optimal_settings();
        EXPECT_EQ(measurer.applied[0].internal_resistance, 4750.0);
        EXPECT_EQ(measurer.applied[1].internal_resistance, c.second_trial_resistance);
        EXPECT_EQ(result.internal_resistance, c.result_resistance);
    }
}

TEST(Searcher, GivesTheMeasurerItsSettingsBackAndReturnsNoDelay) {
    ScriptedMeasurer measurer([](const MeasurementSettings& settings, int) { return box_of(settings, 0.5, 0.5); });
    const MeasurementSettings initial = measurer.current;
    const MeasurementSettings result = Searcher(measurer, options()).search_optimal_settings();
    EXPECT_EQ(measurer.current, initial);
    EXPECT_FALSE(result.precharge_delay.has_value());
    EXPECT_FALSE(measurer.applied[0].precharge_delay.has_value());
}

TEST(Searcher, MeasurerErrorEndsTheSearchAtTheTrialSettings) {
    ScriptedMeasurer measurer([](const MeasurementSettings& settings, int trial) -> IVCurve {
        if (trial == 1) throw RuntimeError("Device lost");
        return box_of(settings, 0.5, 0.5);
    });
    EXPECT_THROW(Searcher(measurer, options()).search_optimal_settings(), RuntimeError);
    EXPECT_EQ(measurer.applied.size(), 2u);
    EXPECT_EQ(measurer.current, measurer.applied.back());
}

TEST(Searcher, NeedsEnoughOptionsForItsStartingPoint) {
    ScriptedMeasurer measurer([](const MeasurementSettings& settings, int) { return box_of(settings, 0.5, 0.5); });
    ProductBase::ParameterMap few = options();
    few.at(ProductParameter::voltage).options.resize(3);
    EXPECT_THROW(Searcher(measurer, few), ValueError);
    few = options();
    few.at(ProductParameter::sensitive).options.resize(1);
    EXPECT_THROW(Searcher(measurer, few), ValueError);
}

// Loop area of a curve as a fraction of the measuring rectangle of its settings.
double area_fraction(const IVCurve& curve, const MeasurementSettings& settings) {
    const double full_scale_current = settings.max_voltage / settings.internal_resistance;
    return std::abs(loop_area(curve) / (4.0 * settings.max_voltage * full_scale_current));
}

TEST(Searcher, FindsAnOpenLoopOnVirtualCapacitors) {
    const Ivora product;
    for (const double capacitance : {1e-7, 1e-6, 1e-5}) {
        IVMeasurerVirtual measurer;
        measurer.model = "capacitor";
        measurer.nominal = capacitance;
        // Without noise: the first trial's area of a few thousandths lies at
        // the search's own threshold, where noise alone may decide.
        measurer.noise_factor = 0.0;
        const MeasurementSettings start = measurer.get_settings();
        const MeasurementSettings chosen = Searcher(measurer, product.mparams).search_optimal_settings();
        EXPECT_EQ(measurer.get_settings(), start);

        measurer.set_settings(chosen);
        // A flat line of a resistor gives about 0.005 at any settings.
        EXPECT_GT(area_fraction(measurer.measure_iv_curve(), chosen), 0.1) << capacitance;
    }
}

}  // namespace
}  // namespace ivora
