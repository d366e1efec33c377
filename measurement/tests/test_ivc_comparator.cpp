// Tests of the curve comparator and, through it, of our comparison library's score.
#include "measurement/ivc_comparator.h"

#include "core/errors.h"
#include "core/program_paths.h"
#include "product/ivora.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QTemporaryDir>

#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <utility>

namespace ivora {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double probe_voltage = 5.0;
constexpr double internal_resistance = 475.0;
constexpr double noise_voltage = 0.6;  // the product's amplitudes at 5 V and 475 ohm
constexpr double noise_current = 0.008;

// The steady state of a sine probe through the internal resistance into a load
// of complex admittance y (siemens); `start` is the phase of the first sample.
IVCurve loop(std::complex<double> admittance, int points = 100, double start = 0.0) {
    const std::complex<double> current = probe_voltage * admittance / (1.0 + internal_resistance * admittance);
    const std::complex<double> voltage = probe_voltage / (1.0 + internal_resistance * admittance);
    std::vector<double> voltages;
    std::vector<double> currents;
    for (int k = 0; k < points; ++k) {
        const std::complex<double> turn = std::polar(1.0, start + 2.0 * pi * k / points);
        voltages.push_back((voltage * turn).imag());
        currents.push_back((current * turn).imag());
    }
    return IVCurve(currents, voltages);
}

IVCurve resistor(double ohm, int points = 100, double start = 0.0) {
    return loop(1.0 / ohm, points, start);
}
IVCurve capacitor(double farad, int points = 100, double start = 0.0) {
    return loop({0.0, 2.0 * pi * 100.0 * farad}, points, start);
}
IVCurve inductor(double henry) {
    return loop(1.0 / std::complex<double>(0.0, 2.0 * pi * 100.0 * henry));
}
IVCurve open_circuit() {
    return loop(0.0);
}
IVCurve short_circuit() {
    return loop(1e12);
}

// A load as the probe sees it: pin voltage and current at a phase of the probe sine.
using Load = std::function<std::pair<double, double>(double phase)>;

struct Probe {
    double voltage = probe_voltage;
    double resistance = internal_resistance;
};

Load linear(std::complex<double> admittance, const Probe& probe = {}) {
    const std::complex<double> current = probe.voltage * admittance / (1.0 + probe.resistance * admittance);
    const std::complex<double> voltage = probe.voltage / (1.0 + probe.resistance * admittance);
    return [=](double phase) {
        const std::complex<double> turn = std::polar(1.0, phase);
        return std::make_pair((voltage * turn).imag(), (current * turn).imag());
    };
}

// A silicon diode, anode on the pin unless reversed, behind a series resistance.
Load diode(bool reversed, double series, const Probe& probe = {}) {
    return [=](double phase) {
        const double source = probe.voltage * std::sin(phase);
        const double polarity = reversed ? -1.0 : 1.0;
        auto excess = [&](double v) {
            return (v - source) / (probe.resistance + series) +
                   polarity * 1e-14 * (std::exp(polarity * v / 0.02585) - 1.0);
        };
        double low = -probe.voltage;
        double high = probe.voltage;
        for (int i = 0; i < 80; ++i) (excess(0.5 * (low + high)) > 0.0 ? high : low) = 0.5 * (low + high);
        const double current = (source - low) / (probe.resistance + series);
        return std::make_pair(low + series * current, current);
    };
}

// A measuring channel off the ideal one by `scale` times its bounds on every
// axis at once (gain 2 %, offset 1 % of full scale, current 1/3 sample behind
// the voltage, mains pick-up 1 % of full scale on the voltage), read with 12 bits.
struct Channel {
    double scale;
    double mains = 50.0;  // Hz
};

IVCurve through(const Channel& channel, const Load& load, int points = 100, const Probe& probe = {}) {
    const double full_voltage = probe.voltage;
    const double full_current = probe.voltage / probe.resistance;
    auto read = [](double value, double full_scale) {
        const double step = 2.0 * full_scale / 4096;
        return std::round(value / step) * step;
    };
    const double gain = 1.0 + 0.02 * channel.scale;
    const double offset = 0.01 * channel.scale;
    const double late = 2.0 * pi / points * channel.scale / 3.0;
    std::vector<double> voltages;
    std::vector<double> currents;
    for (int k = 0; k < points; ++k) {
        const double phase = 2.0 * pi * k / points;
        const double time = double(k) / points / 100.0;
        const double pick_up = 0.01 * channel.scale * full_voltage * std::sin(2.0 * pi * channel.mains * time);
        voltages.push_back(read(gain * (load(phase).first + pick_up) + offset * full_voltage, full_voltage));
        currents.push_back(read(gain * load(phase - late).second + offset * full_current, full_current));
    }
    return IVCurve(currents, voltages);
}

// Two channels unless a test says one: the library's state is process-wide.
class ComparatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        comparator.set_min_ivc(noise_voltage, noise_current);
        comparator.set_channel_bounds(ChannelBounds::two_units());
    }

    // The product's noise amplitudes at a probe setting, as the program scores.
    void use_noise_of(const Probe& probe) {
        const auto [voltage, current] =
            Ivora().adjust_noise_amplitude(MeasurementSettings(10000, probe.resistance, probe.voltage, 100));
        comparator.set_min_ivc(voltage, current);
    }

    double score(const IVCurve& a, const IVCurve& b) { return comparator.compare_ivc(a, b); }

    IVCComparator comparator;
};

TEST(TensaLibraryPath, FollowsThePlatform) {
    EXPECT_EQ(tensa_library_relative_path("linux", 8), "tensa-debian/libtensa.so");
    EXPECT_EQ(tensa_library_relative_path("winnt", 4), "tensa-win32/tensa.dll");
    EXPECT_EQ(tensa_library_relative_path("winnt", 8), "tensa-win64/tensa.dll");
    try {
        tensa_library_relative_path("darwin", 8);
        FAIL() << "darwin is not supported";
    } catch (const NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "Unsupported platform darwin");
    }
}

TEST(IVCComparatorLoading, UnloadableFilesGiveTheLoadersMessageNamingThePath) {
    QTemporaryDir folder;
    const std::string missing = folder.filePath("tensa-debian/libtensa.so").toStdString();
    const std::string not_a_library = folder.filePath("libtensa.so").toStdString();
    std::ofstream(not_a_library) << "not a shared library";
    for (const std::string& path : {missing, not_a_library}) {
        try {
            IVCComparator comparator(path);
            FAIL() << path << " was loaded";
        } catch (const OsError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

TEST(TensaLibrary, ExportsTheCallsWithCLinkageAndRejectsNullArrays) {
    QLibrary library(QString::fromStdString(library_path("measurement/tensa-debian/libtensa.so")));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    ASSERT_NE(library.resolve("SetMinVC"), nullptr);
    ASSERT_NE(library.resolve("SetChannelBounds"), nullptr);
    using Compare = double (*)(const double*, const double*, std::size_t, const double*, const double*, std::size_t);
    const auto compare = reinterpret_cast<Compare>(library.resolve("CompareIVC"));
    ASSERT_NE(compare, nullptr);
    const double samples[] = {0.0, 1.0, 0.0, -1.0};
    EXPECT_TRUE(std::isnan(compare(nullptr, nullptr, 0, nullptr, nullptr, 0)));
    EXPECT_TRUE(std::isnan(compare(samples, nullptr, 4, samples, samples, 4)));
    EXPECT_TRUE(std::isnan(compare(samples, samples, 4, nullptr, samples, 4)));
    EXPECT_EQ(compare(samples, samples, 4, samples, samples, 4), 0.0);
}

#ifdef TENSA_WITHOUT_BOUNDS
TEST(IVCComparatorLoading, ALibraryWithoutTheChannelBoundsCallKeepsAllowingForTwoUnits) {
    IVCComparator ours;
    IVCComparator older(TENSA_WITHOUT_BOUNDS);
    EXPECT_TRUE(ours.takes_channel_bounds());
    EXPECT_FALSE(older.takes_channel_bounds());
    // Telling the older library of one channel changes nothing: it goes on allowing for two units.
    const IVCurve ideal = through({0.0}, linear(1.0 / 1e3));
    const IVCurve off = through({1.0}, linear(1.0 / 1e3));
    older.set_min_ivc(0.01, noise_current);
    const double two_units = older.compare_ivc(ideal, off);
    older.set_channel_bounds(ChannelBounds::one_channel());
    EXPECT_EQ(older.compare_ivc(ideal, off), two_units);
    EXPECT_LT(two_units, 0.5);
}
#endif

TEST_F(ComparatorTest, IdenticalCurvesScoreZero) {
    for (const IVCurve& curve : {resistor(470.0), capacitor(1e-6), inductor(1.0), open_circuit(), short_circuit()}) {
        EXPECT_EQ(score(curve, curve), 0.0);
    }
}

TEST_F(ComparatorTest, SwappingTheCurvesKeepsTheScore) {
    const std::vector<std::pair<IVCurve, IVCurve>> pairs = {
        {resistor(470.0), resistor(700.0, 100, 1.0)},
        {capacitor(1e-6), resistor(1000.0, 37, 2.0)},
        {capacitor(1e-6), inductor(2.5)},
        {open_circuit(), resistor(1e4, 120)},
    };
    for (const auto& [a, b] : pairs) EXPECT_NEAR(score(a, b), score(b, a), 1e-12);
}

TEST_F(ComparatorTest, StartPhaseAndPointCountDoNotMatter) {
    const IVCurve reference = capacitor(1e-6);
    const double drifted_score = score(resistor(470.0), resistor(300.0));
    for (double start : {0.3, 2.0, 4.5}) {
        for (int points : {100, 37, 150}) {
            EXPECT_LT(score(reference, capacitor(1e-6, points, start)), 0.005) << start << " " << points;
            EXPECT_NEAR(score(resistor(470.0), resistor(300.0, points, start)), drifted_score, 0.02)
                << start << " " << points;
        }
    }
}

TEST_F(ComparatorTest, ScoreGrowsWithAResistorsDeviationUpToOne) {
    // Through two channels a few percent are theirs to explain, so the growth starts later.
    const std::vector<std::pair<ChannelBounds, std::vector<double>>> contexts = {
        {ChannelBounds::one_channel(), {1.05, 1.2, 1.5, 2.0, 3.0, 10.0}},
        {ChannelBounds::two_units(), {1.2, 1.5, 2.0, 3.0, 10.0}},
    };
    const IVCurve reference = resistor(470.0);
    for (const auto& [bounds, factors] : contexts) {
        comparator.set_channel_bounds(bounds);
        double previous = score(reference, reference);
        for (double factor : factors) {
            const double current = score(reference, resistor(470.0 * factor));
            EXPECT_GT(current, previous) << factor << " gain bound " << bounds.gain;
            EXPECT_LE(current, 1.0);
            previous = current;
        }
        EXPECT_GT(previous, 0.9);
    }
}

TEST_F(ComparatorTest, OpenAgainstShortScoresOneAtEverySetting) {
    struct Setting {
        double voltage, resistance, noise_voltage, noise_current;
    };
    for (const Setting& s : {Setting{1.2, 4750, 0.3, 0.0005}, Setting{1.2, 475, 0.3, 0.008},
                             Setting{5.0, 47500, 0.3, 0.00005}, Setting{12.0, 475, 0.6, 0.008}}) {
        comparator.set_min_ivc(s.noise_voltage, s.noise_current);
        std::vector<double> sine;
        for (int k = 0; k < 100; ++k) sine.push_back(std::sin(2.0 * pi * k / 100));
        std::vector<double> zeros(100, 0.0);
        std::vector<double> open_voltages;
        std::vector<double> short_currents;
        for (double x : sine) {
            open_voltages.push_back(s.voltage * x);
            short_currents.push_back(s.voltage / s.resistance * x);
        }
        EXPECT_EQ(score(IVCurve(zeros, open_voltages), IVCurve(short_currents, zeros)), 1.0) << s.voltage;
    }
}

TEST_F(ComparatorTest, LoopsRunTheOtherWayRoundDiffer) {
    // A capacitor and an inductor of equal impedance trace one ellipse in
    // opposite directions; with a current noise well below their current the
    // direction must show.
    comparator.set_min_ivc(0.3, 0.0005);
    const double omega = 2.0 * pi * 100.0;
    const double farad = 1.0 / (omega * internal_resistance);
    EXPECT_GT(score(capacitor(farad), inductor(1.0 / (omega * omega * farad))), 0.9);
}

TEST_F(ComparatorTest, DifferencesWithinTheNoiseAmplitudesDoNotCount) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const IVCurve clean = capacitor(1e-6);
    IVCurve noisy = clean;
    IVCurve shifted = clean;
    for (std::size_t k = 0; k < clean.voltages.size(); ++k) {
        noisy.voltages[k] += 0.9 * noise_voltage * unit(random);
        noisy.currents[k] += 0.9 * noise_current * unit(random);
        shifted.voltages[k] += 0.3 * noise_voltage;
        shifted.currents[k] += 0.3 * noise_current;
    }
    EXPECT_LT(score(clean, noisy), 0.005);
    EXPECT_LT(score(clean, shifted), 0.005);
    // A flat curve keeps its shape against the noise floor: open, short and a resistor differ.
    EXPECT_GT(score(open_circuit(), resistor(470.0)), 0.9);
    EXPECT_GT(score(short_circuit(), resistor(470.0)), 0.9);
}

TEST_F(ComparatorTest, TwoChannelsAtOppositeBoundsReadOnePartAsEqual) {
    // 12 V and 4750 ohm: the voltage noise is smallest against the full scale there.
    const Probe probe{12.0, 4750.0};
    comparator.set_min_ivc(0.6, 0.0005);
    const std::vector<std::pair<const char*, Load>> loads = {
        {"open", linear(0.0, probe)},        {"short", linear(1e12, probe)},
        {"10k", linear(1.0 / 1e4, probe)},   {"1u", linear({0.0, 2.0 * pi * 100.0 * 1e-6}, probe)},
        {"diode", diode(false, 0.0, probe)},
    };
    for (const auto& [name, load] : loads) {
        EXPECT_LT(score(through({1.0}, load, 100, probe), through({-1.0, 60.0}, load, 100, probe)), 0.5) << name;
        EXPECT_LT(score(through({-1.0}, load, 100, probe), through({1.0, 60.0}, load, 120, probe)), 0.5) << name;
    }
}

// Noise far below what the channels do on the voltage, so that their differences decide.
TEST_F(ComparatorTest, ChannelsWithinTheirBoundsReadAsEqualAndWellBeyondTwiceThemDiffer) {
    comparator.set_min_ivc(0.01, noise_current);
    const std::vector<std::pair<const char*, Load>> loads = {
        {"open", linear(0.0)},
        {"1k", linear(1.0 / 1e3)},
        {"10k", linear(1.0 / 1e4)},
        {"1u", linear({0.0, 2.0 * pi * 100.0 * 1e-6})},
        {"2k||200n", linear({1.0 / 2e3, 2.0 * pi * 100.0 * 2e-7})},
        {"diode", diode(false, 0.0)},
    };
    for (const auto& [name, load] : loads) {
        const IVCurve ideal = through({0.0}, load);
        EXPECT_LT(score(ideal, through({1.0}, load)), 0.5) << name;
        EXPECT_LT(score(ideal, through({-1.0, 60.0}, load)), 0.5) << name;
        // The room left for two channels is their worst case, every bound adding up at
        // once; a single channel three times off the ideal one passes it on every load.
        EXPECT_GT(score(ideal, through({3.0}, load)), 0.5) << name;
        EXPECT_GT(score(ideal, through({-3.0, 60.0}, load)), 0.5) << name;
    }
}

// Faults that an allowance for the worst two channels used to hide: on one
// unit all of them differ; on two, those beyond what any two channels explain.
TEST_F(ComparatorTest, FaultsOnOneUnitDifferAndBeyondTheChannelsOnTwo) {
    struct Case {
        const char* name;
        Probe probe;
        Load good, faulty;
        bool beyond_two_channels;
    };
    const Probe low{3.3, 475.0};
    const Probe high{12.0, 475.0};
    const Probe low_current{3.3, 4750.0};
    const Probe high_resistance{12.0, 4750.0};
    auto capacitor_load = [](double farad, const Probe& probe) {
        return linear({0.0, 2.0 * pi * 100.0 * farad}, probe);
    };
    // The current of the first three is within the noise and their voltage
    // moves by 8 to 10 %, of which two channels' gains explain 4.
    const std::vector<Case> cases = {
        {"4k7 open at 3.3 V", low, linear(1.0 / 4700.0, low), linear(0.0, low), false},
        {"4k7 halved at 12 V", high, linear(1.0 / 4700.0, high), linear(1.0 / 2350.0, high), false},
        {"100n doubled at 3.3 V", low_current, capacitor_load(1e-7, low_current), capacitor_load(2e-7, low_current),
         false},
        {"10k halved at 12 V", high_resistance, linear(1.0 / 1e4, high_resistance), linear(1.0 / 5e3, high_resistance),
         true},
        {"cracked joint on a diode at 12 V", high, diode(false, 0.0, high), diode(false, 100.0, high), true},
    };
    for (const Case& c : cases) {
        use_noise_of(c.probe);
        comparator.set_channel_bounds(ChannelBounds::one_channel());
        EXPECT_GT(score(through({0.0}, c.good, 100, c.probe), through({0.0}, c.faulty, 100, c.probe)), 0.5) << c.name;
        comparator.set_channel_bounds(ChannelBounds::two_units());
        // Channels at opposite bounds, either way round, so that they neither hide nor add to the fault.
        for (double side : {1.0, -1.0}) {
            const IVCurve good = through({side}, c.good, 100, c.probe);
            EXPECT_LT(score(good, through({-side, 60.0}, c.good, 100, c.probe)), 0.5) << c.name << " " << side;
            if (c.beyond_two_channels) {
                EXPECT_GT(score(good, through({-side, 60.0}, c.faulty, 100, c.probe)), 0.5) << c.name << " " << side;
            }
        }
    }
}

TEST_F(ComparatorTest, OneChannelTakesNothingForTheChannels) {
    // What two units may differ by is a difference when one unit took both curves.
    comparator.set_min_ivc(0.01, noise_current);
    const Load load = linear(1.0 / 1e3);
    const IVCurve ideal = through({0.0}, load);
    const IVCurve off = through({1.0}, load);
    EXPECT_LT(score(ideal, off), 0.5);
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    EXPECT_GT(score(ideal, off), 0.5);
    EXPECT_EQ(score(ideal, ideal), 0.0);
    EXPECT_NEAR(score(ideal, off), score(off, ideal), 1e-12);
}

TEST_F(ComparatorTest, ReversedDiodeAndCrackedJointDifferThroughTwoChannels) {
    const IVCurve good = through({1.0}, diode(false, 0.0));
    EXPECT_GT(score(good, through({-1.0, 60.0}, diode(true, 0.0))), 0.5);
    // 100 ohm in series shows where the diode carries enough current for its drop to pass the noise.
    const Probe probe{12.0, 475.0};
    EXPECT_GT(score(through({1.0}, diode(false, 0.0, probe), 100, probe),
                    through({-1.0, 60.0}, diode(false, 100.0, probe), 100, probe)),
              0.5);
}

TEST_F(ComparatorTest, ExtremeFiniteSamplesStillGiveAScore) {
    IVCurve huge = resistor(470.0);
    for (double& v : huge.voltages) v *= 1e299;
    IVCurve other_huge = huge;
    for (double& v : other_huge.voltages) v *= 2.0;
    EXPECT_EQ(score(huge, huge), 0.0);
    EXPECT_EQ(score(huge, other_huge), 1.0);
    EXPECT_EQ(score(huge, resistor(470.0)), 1.0);
    comparator.set_min_ivc(1e-300, 1e-300);
    EXPECT_EQ(score(resistor(470.0), resistor(470.0)), 0.0);
    EXPECT_EQ(score(resistor(470.0), resistor(4700.0)), 1.0);
}

TEST_F(ComparatorTest, CurvesThatCannotBeComparedGiveNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const IVCurve good = resistor(470.0);
    IVCurve one_point = good;
    one_point.voltages = {1.0};
    one_point.currents = {0.0};
    IVCurve empty = good;
    empty.voltages.clear();
    empty.currents.clear();
    IVCurve unequal = good;
    unequal.currents.pop_back();
    IVCurve with_nan = good;
    with_nan.voltages[10] = nan;
    IVCurve with_inf = good;
    with_inf.currents[3] = -inf;
    for (const IVCurve& bad : {one_point, empty, unequal, with_nan, with_inf}) {
        EXPECT_TRUE(std::isnan(score(good, bad)));
        EXPECT_TRUE(std::isnan(score(bad, good)));
    }
}

}  // namespace
}  // namespace ivora
