// The resolving estimate over physics curves of linear loads under the
// product's sensitivities, scored with the comparison library under the
// product's noise amplitudes: the changed-part model against the curve of
// the changed load itself, and one table of loads and settings.
#include "measurement/resolution.h"

#include "product/ivora.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace ivora {
namespace {

using Complex = std::complex<double>;

MeasurementSettings at_sensitivity(double internal_resistance, int frequency = 100) {
    return MeasurementSettings(frequency * 100, internal_resistance, 5.0, frequency);
}

// The curve of a load of impedance `load` at the probe frequency, driven by
// the probe sine through the internal resistance.
IVCurve load_curve(Complex load, const MeasurementSettings& settings) {
    const std::size_t points = static_cast<std::size_t>(settings.sampling_rate / settings.probe_signal_frequency);
    const double pi = std::acos(-1.0);
    const Complex current = settings.max_voltage / (load + settings.internal_resistance);
    std::vector<double> voltages(points), currents(points);
    for (std::size_t k = 0; k < points; ++k) {
        const Complex turn = std::polar(1.0, 2.0 * pi * static_cast<double>(k) / static_cast<double>(points) - pi / 2);
        currents[k] = (current * turn).real();
        voltages[k] = (current * load * turn).real();
    }
    return IVCurve(currents, voltages);
}

Complex resistor(double ohms) {
    return ohms;
}

Complex capacitor(double farads, const MeasurementSettings& settings) {
    const double pi = std::acos(-1.0);
    return 1.0 / Complex(0.0, 2.0 * pi * settings.probe_signal_frequency * farads);
}

Complex parallel(Complex first, Complex second) {
    return first * second / (first + second);
}

void expect_curves_near(const IVCurve& actual, const IVCurve& expected) {
    ASSERT_EQ(actual.voltages.size(), expected.voltages.size());
    for (std::size_t k = 0; k < actual.voltages.size(); ++k) {
        EXPECT_NEAR(actual.voltages[k], expected.voltages[k], 1e-9) << "sample " << k;
        EXPECT_NEAR(actual.currents[k], expected.currents[k], 1e-12) << "sample " << k;
    }
}

TEST(ChangedPart, IsTheCurveOfTheChangedLinearLoad) {
    const MeasurementSettings low = at_sensitivity(475.0), middle = at_sensitivity(4750.0, 1000);
    expect_curves_near(changed_part_curve(load_curve(resistor(1000.0), low), low, 1.5),
                       load_curve(resistor(1500.0), low));
    expect_curves_near(changed_part_curve(load_curve(resistor(1400.0), low), low, 1.0 / 1.2),
                       load_curve(resistor(1400.0 / 1.2), low));
    // A capacitor's impedance doubles when its value halves.
    expect_curves_near(changed_part_curve(load_curve(capacitor(1e-7, middle), middle), middle, 2.0),
                       load_curve(capacitor(0.5e-7, middle), middle));
    const Complex network = parallel(resistor(3300.0), capacitor(4.7e-8, middle));
    expect_curves_near(changed_part_curve(load_curve(network, middle), middle, 1.2), load_curve(1.2 * network, middle));
    // Nothing on the pin at all: the changed curve stays at rest.
    const IVCurve rest({0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0});
    expect_curves_near(changed_part_curve(rest, low, 1.5), rest);
}

TEST(ShortCircuit, CarriesTheFullCurrentAtNoVoltage) {
    const MeasurementSettings settings = at_sensitivity(475.0);
    const IVCurve curve = short_circuit_curve(settings);
    ASSERT_EQ(curve.currents.size(), 100u);
    EXPECT_NEAR(curve.currents[25], 5.0 / 475.0, 1e-12);
    EXPECT_EQ(curve.voltages[25], 0.0);
}

struct Case {
    const char* name;
    Complex load;
    MeasurementSettings settings;
    double pass;
    Resolution expected;
};

TEST(Resolution, OfLoadsAtTheSensitivities) {
    const MeasurementSettings low = at_sensitivity(475.0), middle = at_sensitivity(4750.0),
                              high = at_sensitivity(47500.0), middle_1_khz = at_sensitivity(4750.0, 1000);
    const Case cases[] = {
        // A 50 % change at 475 ohm stays within the current noise of 8 mA.
        {"1.4 kohm at 475 ohm", resistor(1400.0), low, 0.5, {Sight::blind, std::nullopt}},
        {"1.4 kohm at 4.75 kohm", resistor(1400.0), middle, 0.5, {Sight::resolves, 0.5}},
        {"1.4 kohm at 47.5 kohm", resistor(1400.0), high, 0.5, {Sight::short_like, std::nullopt}},
        {"1 kohm at 475 ohm", resistor(1000.0), low, 0.5, {Sight::blind, std::nullopt}},
        {"47 kohm at 47.5 kohm", resistor(4.7e4), high, 0.5, {Sight::resolves, 0.3}},
        {"47 kohm at 47.5 kohm, pin threshold 25 %", resistor(4.7e4), high, 0.25, {Sight::resolves, 0.2}},
        {"an open pin at 475 ohm", resistor(1e9), low, 0.5, {Sight::open_like, std::nullopt}},
        {"100 kohm at 475 ohm", resistor(1e5), low, 0.5, {Sight::open_like, std::nullopt}},
        {"a near short at 4.75 kohm", resistor(2.0), middle, 0.5, {Sight::short_like, std::nullopt}},
        {"2.2 uF at 100 Hz, 475 ohm", capacitor(2.2e-6, low), low, 0.5, {Sight::blind, std::nullopt}},
        {"100 nF at 1 kHz, 4.75 kohm", capacitor(1e-7, middle_1_khz), middle_1_khz, 0.5, {Sight::resolves, 0.3}},
        {"3.3 kohm beside 47 nF at 1 kHz, 4.75 kohm",
         parallel(resistor(3300.0), capacitor(4.7e-8, middle_1_khz)),
         middle_1_khz,
         0.5,
         {Sight::resolves, 0.3}},
    };
    IVCComparator comparator;
    for (const Case& test : cases) {
        const auto [voltage_noise, current_noise] = Ivora().adjust_noise_amplitude(test.settings);
        comparator.set_min_ivc(voltage_noise, current_noise);
        const Resolution got =
            estimate_resolution(comparator, load_curve(test.load, test.settings), test.settings, test.pass);
        EXPECT_EQ(static_cast<int>(got.sight), static_cast<int>(test.expected.sight)) << test.name;
        EXPECT_EQ(got.smallest_change, test.expected.smallest_change) << test.name;
    }
}

}  // namespace
}  // namespace ivora
