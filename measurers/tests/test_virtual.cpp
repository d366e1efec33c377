// Virtual measurers, caching rules of the base and curve post-processing.
#include "core/errors.h"
#include "measurers/curve_processing.h"
#include "measurers/iv_measurer_virtual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace ivora;

namespace {

void wait_ready(IVMeasurerBase& measurer) {
    while (!measurer.measurement_is_ready()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

TEST(CurveProcessing, SmoothingIsCircular) {
    const IVCurve curve = smooth_curve(IVCurve({0, 0, 0, 0, 10}, {0, 0, 0, 0, 10}), 5);
    EXPECT_EQ(curve.voltages, (std::vector<double>{2, 2, 2, 2, 2}));
    const IVCurve three = smooth_curve(IVCurve({3, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 3}), 3);
    EXPECT_EQ(three.currents, (std::vector<double>{1, 1, 0, 0, 0, 1}));
    try {
        smooth_curve(IVCurve(), 4);
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "kernel_size should be odd");
    }
}

TEST(CurveProcessing, InterpolationReproducesACubicOfTheIndex) {
    auto cubic = [](double s) { return 0.01 * s * s * s - 0.3 * s * s + 2 * s - 1; };
    std::vector<double> values{999.0};  // the first sample is dropped
    for (int s = 0; s < 20; ++s) values.push_back(cubic(s));
    const IVCurve curve(values, values);
    const IVCurve result = interpolate_curve(curve, 7);
    ASSERT_EQ(result.voltages.size(), 7u);
    for (int k = 0; k < 7; ++k) {
        const double s = 19.0 * k / 6;
        EXPECT_NEAR(result.voltages[k], cubic(s), 1e-4 * (1 + std::abs(cubic(s)))) << k;
    }
    EXPECT_EQ(curve.voltages.size(), 21u);  // input untouched
    EXPECT_THROW(interpolate_curve(IVCurve({0, 1, 2, 3}, {0, 1, 2, 3}), 100), ValueError);
}

TEST(VirtualMeasurer, DefaultCurveHas100PointsAndFixedNoise) {
    IVMeasurerVirtual measurer;
    EXPECT_EQ(measurer.get_settings(), IVMeasurerVirtual::default_settings());
    EXPECT_EQ(measurer.time_until_ready().count(), 0) << "never triggered: nothing to wait for";
    measurer.trigger_measurement();
    EXPECT_FALSE(measurer.measurement_is_ready());  // 20 ms at 100 Hz
    EXPECT_GT(measurer.time_until_ready(), std::chrono::milliseconds(10));
    EXPECT_LE(measurer.time_until_ready(), std::chrono::milliseconds(20));
    EXPECT_THROW(measurer.get_last_iv_curve(), RuntimeError);
    wait_ready(measurer);
    EXPECT_EQ(measurer.time_until_ready().count(), 0);
    const IVCurve first = measurer.get_last_iv_curve();
    EXPECT_EQ(first.voltages.size(), 100u);
    EXPECT_EQ(measurer.get_last_iv_curve(), first);  // noise drawn at the trigger
    EXPECT_TRUE(measurer.measurement_is_ready());
}

TEST(VirtualMeasurer, ResistorAmplitudesFollowTheDivider) {
    IVMeasurerVirtual measurer;
    measurer.noise_factor = 0;
    measurer.nominal = 1000;
    const IVCurve curve = measurer.measure_iv_curve();
    const double v_max = *std::max_element(curve.voltages.begin(), curve.voltages.end());
    const double i_max = *std::max_element(curve.currents.begin(), curve.currents.end());
    EXPECT_NEAR(v_max, 5.0 * 1000 / 1475, 0.02);
    EXPECT_NEAR(i_max, 5.0 / 1475, 2e-5);
}

// The area the curve encloses in the voltage-current plane, against the box
// around it: 0 for a curve that goes back along its own way.
double loop_area_fraction(const IVCurve& curve) {
    double area = 0;
    const std::size_t n = curve.voltages.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (i + 1) % n;
        area += curve.voltages[i] * curve.currents[next] - curve.voltages[next] * curve.currents[i];
    }
    const auto [v_min, v_max] = std::minmax_element(curve.voltages.begin(), curve.voltages.end());
    const auto [i_min, i_max] = std::minmax_element(curve.currents.begin(), curve.currents.end());
    return std::abs(area) / 2 / ((*v_max - *v_min) * (*i_max - *i_min));
}

TEST(VirtualMeasurer, CapacitorCurveIsAnOpenLoopAndAResistorsIsNot) {
    IVMeasurerVirtual measurer;
    measurer.noise_factor = 0;
    measurer.model = "resistor";
    measurer.nominal = 1000;
    EXPECT_LT(loop_area_fraction(measurer.measure_iv_curve()), 0.01);
    measurer.model = "capacitor";
    measurer.nominal = 1e-6;
    // Current leads voltage by a quarter period: an ellipse fills pi/4 of its box.
    EXPECT_GT(loop_area_fraction(measurer.measure_iv_curve()), 0.5);
    measurer.model = "inductor";
    EXPECT_THROW(measurer.trigger_measurement(), NotImplementedError);
}

TEST(VirtualMeasurer, CachingAndFreezing) {
    IVMeasurerVirtual measurer;
    EXPECT_FALSE(measurer.measurement_is_ready());  // never triggered
    measurer.trigger_measurement();
    try {
        measurer.get_last_cached_iv_curve();
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "Cache is empty");
    }
    measurer.freeze();
    EXPECT_THROW(measurer.measure_iv_curve(), ValueError);
    measurer.unfreeze();
    const IVCurve curve = measurer.measure_iv_curve();
    measurer.freeze();
    measurer.trigger_measurement();
    EXPECT_FALSE(measurer.measurement_is_ready());
    EXPECT_EQ(measurer.measure_iv_curve(), curve);
    measurer.unfreeze();
    measurer.trigger_measurement();
    EXPECT_EQ(measurer.get_last_cached_iv_curve(), curve);  // not ready yet: cached
    wait_ready(measurer);
    EXPECT_NE(measurer.get_last_cached_iv_curve(), curve);
}

TEST(VirtualMeasurer, ClosedDeviceAndReconnect) {
    IVMeasurerVirtual measurer;
    measurer.set_settings(MeasurementSettings(20000, 4750, 12, 200));
    measurer.close_device();
    try {
        measurer.get_settings();
        FAIL();
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Device is not opened");
    }
    EXPECT_TRUE(measurer.reconnect());
    EXPECT_EQ(measurer.get_settings(), IVMeasurerVirtual::default_settings());
}

TEST(VirtualMeasurer, SettingsWithTooFewPointsAreRefused) {
    IVMeasurerVirtual measurer;
    measurer.set_settings(MeasurementSettings(100, 475, 5, 100));
    EXPECT_THROW(measurer.trigger_measurement(), ValueError);
    measurer.set_settings(MeasurementSettings(100, 475, 5, 0));
    EXPECT_THROW(measurer.trigger_measurement(), ValueError);
    measurer.set_settings(MeasurementSettings(400, 475, 5, 100));  // 4 points: no spline
    measurer.trigger_measurement();
    wait_ready(measurer);
    EXPECT_THROW(measurer.get_last_iv_curve(), ValueError);
}

TEST(VirtualMeasurerBad, FailChanceExtremes) {
    EXPECT_THROW(IVMeasurerVirtualBad("", "", false, 1.0), RuntimeError);
    IVMeasurerVirtualBad always("", "", true, 1.0);
    EXPECT_THROW(always.get_settings(), RuntimeError);
    EXPECT_FALSE(always.reconnect());

    IVMeasurerVirtualBad never("", "", false, 0.0);
    EXPECT_EQ(never.measure_iv_curve().voltages.size(), 100u);
    EXPECT_TRUE(never.reconnect());
}
