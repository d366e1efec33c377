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
    // A resistor beside a capacitor: the whole impedance, the resistor's
    // value alone, the capacitor's impedance alone.
    const IVCurve network = load_curve(parallel(resistor(3300.0), capacitor(4.7e-8, middle)), middle);
    expect_curves_near(changed_part_curve(network, middle, 1.2),
                       load_curve(1.2 * parallel(resistor(3300.0), capacitor(4.7e-8, middle)), middle));
    expect_curves_near(changed_part_curve(network, middle, 1.5, {true, false}),
                       load_curve(parallel(resistor(4950.0), capacitor(4.7e-8, middle)), middle));
    expect_curves_near(changed_part_curve(network, middle, 0.5, {false, true}),
                       load_curve(parallel(resistor(3300.0), capacitor(9.4e-8, middle)), middle));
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

TEST(LoadParts, CarryingAndShown) {
    const MeasurementSettings middle = at_sensitivity(4750.0), middle_1_khz = at_sensitivity(4750.0, 1000);
    struct PartsCase {
        const char* name;
        Complex load;
        MeasurementSettings settings;
        LoadParts carrying, shown;
    };
    const PartsCase cases[] = {
        {"1.4 kohm", resistor(1400.0), middle, {true, false}, {true, false}},
        {"100 nF", capacitor(1e-7, middle_1_khz), middle_1_khz, {false, true}, {false, true}},
        // The capacitor carries 6 % of the current at 100 Hz and 53 % at 1 kHz.
        {"1 kohm beside 100 nF",
         parallel(resistor(1000.0), capacitor(1e-7, middle)),
         middle,
         {true, false},
         {true, false}},
        {"1 kohm beside 100 nF at 1 kHz", parallel(resistor(1000.0), capacitor(1e-7, middle_1_khz)), middle_1_khz,
         LoadParts::both(), LoadParts::both()},
        // A near short carries its current, but too close to the noise to show what in.
        {"a near short", resistor(2.0), middle, {true, false}, {}},
    };
    IVCComparator comparator;
    for (const PartsCase& test : cases) {
        comparator.set_noise_of(Ivora(), test.settings);
        const IVCurve curve = load_curve(test.load, test.settings);
        EXPECT_EQ(carrying_parts(curve), test.carrying) << test.name;
        EXPECT_EQ(shown_parts(comparator, curve, test.settings, 0.5), test.shown) << test.name;
    }
    EXPECT_TRUE(carrying_parts(IVCurve({0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0})).none());
}

TEST(Resolution, OfAResistorTheCapacitorBesideItOutweighs) {
    // At 10 kHz 100 nF carries six times the current of 1 kohm: a change of
    // the whole impedance by 50 % shows clearly, one of the resistor does not.
    const MeasurementSettings settings = at_sensitivity(475.0, 10000);
    const IVCurve curve = load_curve(parallel(resistor(1000.0), capacitor(1e-7, settings)), settings);
    IVCComparator comparator;
    comparator.set_noise_of(Ivora(), settings);
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    for (const double factor : {0.5, 1.5}) {
        EXPECT_GE(comparator.compare_ivc(curve, changed_part_curve(curve, settings, factor)), 0.5) << factor;
        EXPECT_LT(std::min(comparator.compare_ivc(curve, changed_part_curve(curve, settings, 0.5, {true, false})),
                           comparator.compare_ivc(curve, changed_part_curve(curve, settings, 1.5, {true, false}))),
                  0.5);
    }
    EXPECT_EQ(carrying_parts(curve), LoadParts::both());
    const Resolution got = estimate_resolution(comparator, curve, settings, 0.5);
    EXPECT_EQ(got.sight, Sight::blind);
    EXPECT_LT(change_score(comparator, curve, settings, 0.5), 0.5);
    // Some of the parts' changes shows, not all; all of a resistor's that is told.
    const double share = told_share(comparator, curve, settings, 0.5, 0.5);
    EXPECT_GT(share, 0.0);
    EXPECT_LT(share, 1.0);
    const MeasurementSettings middle = at_sensitivity(4750.0);
    comparator.set_noise_of(Ivora(), middle);
    EXPECT_EQ(told_share(comparator, load_curve(resistor(1400.0), middle), middle, 0.5, 0.5), 1.0);
}

struct Case {
    const char* name;
    Complex load;
    MeasurementSettings settings;
    double pass;
    Resolution expected;
    LoadParts known = {};
};

TEST(Resolution, OfLoadsAtTheSensitivities) {
    const MeasurementSettings low = at_sensitivity(475.0), middle = at_sensitivity(4750.0),
                              high = at_sensitivity(47500.0), middle_1_khz = at_sensitivity(4750.0, 1000),
                              low_1_khz = at_sensitivity(475.0, 1000);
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
        // The whole impedance would tell 30 %; a capacitance a third lower does
        // not show beside the resistor at all.
        {"3.3 kohm beside 47 nF at 1 kHz, 4.75 kohm",
         parallel(resistor(3300.0), capacitor(4.7e-8, middle_1_khz)),
         middle_1_khz,
         0.5,
         {Sight::blind, std::nullopt}},
        // The capacitor carries too little to be watched: the resistor beside
        // it is told as a resistor alone.
        {"1 kohm beside 100 nF at 100 Hz, 4.75 kohm",
         parallel(resistor(1000.0), capacitor(1e-7, middle)),
         middle,
         0.5,
         {Sight::resolves, 0.5}},
        // Hidden so well that the curve alone looks like the capacitor's; the
        // resistor known from the pin's other curves is watched all the same.
        {"10 kohm beside 1 uF at 1 kHz, 475 ohm",
         parallel(resistor(1e4), capacitor(1e-6, low_1_khz)),
         low_1_khz,
         0.5,
         {Sight::resolves, 0.5}},
        {"10 kohm beside 1 uF at 1 kHz, 475 ohm, the resistor known",
         parallel(resistor(1e4), capacitor(1e-6, low_1_khz)),
         low_1_khz,
         0.5,
         {Sight::blind, std::nullopt},
         {true, false}},
    };
    IVCComparator comparator;
    for (const Case& test : cases) {
        const auto [voltage_noise, current_noise] = Ivora().adjust_noise_amplitude(test.settings);
        comparator.set_min_ivc(voltage_noise, current_noise);
        const Resolution got =
            estimate_resolution(comparator, load_curve(test.load, test.settings), test.settings, test.pass, test.known);
        EXPECT_EQ(static_cast<int>(got.sight), static_cast<int>(test.expected.sight)) << test.name;
        EXPECT_EQ(got.smallest_change, test.expected.smallest_change) << test.name;
    }
}

}  // namespace
}  // namespace ivora
