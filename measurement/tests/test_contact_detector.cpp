// Contact, steadiness and the one-record-per-touch rule with its open hold on
// scripted curve sequences: each curve carries a position, the open circuit
// sits at 0, and the scripted comparator scores two curves by the distance of
// their positions. The open-circuit curve of real settings is checked against
// the virtual measurer's lifted probe with the comparison library.
#include "measurement/contact_detector.h"

#include "core/errors.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace ivora {
namespace {

class DistanceComparator : public IVCComparator {
public:
    DistanceComparator() : IVCComparator(WithoutLibrary{}) {}
    void set_min_ivc(double, double) override {}
    double compare_ivc(const IVCurve& first, const IVCurve& second) override {
        return std::abs(first.voltages[0] - second.voltages[0]);
    }
};

IVCurve at(double position) {
    return IVCurve({0.0, 0.0}, {position, position});
}

// One letter per curve. 'o' the open circuit (a lifted probe, an open pin);
// 'a' … 'd' loads far apart; 'w' a weak load the comparator cannot tell from
// open (100 kohm at 475 ohm); 'h' and 'l' a load scoring just above and just
// below the threshold against open; 'n' a curve that cannot be compared.
// '|' is no curve: the recorder is released from its hold, as the session
// does between two open pins.
IVCurve curve_of(char letter) {
    static const std::map<char, double> positions{
        {'o', 0.0},  {'a', 1.0},  {'b', 2.0},
        {'c', 3.0},  {'d', 4.0},  {'w', 0.03},
        {'h', 0.12}, {'l', 0.06}, {'n', std::numeric_limits<double>::quiet_NaN()}};
    return at(positions.at(letter));
}

// Steady when K = 3 curves and 0.25 s agree; a lift is 0.25 s and two turns;
// the open hold is 1 s in test mode and 2 s in write mode.
const ContactDetectorParameters parameters{3, 0.1, 1.0, 0.25, 0.25, 2.0};

std::string repeat(char letter, int count) {
    return std::string(static_cast<std::size_t>(count), letter);
}

std::string repeat(const std::string& letters, int count) {
    std::string repeated;
    for (int k = 0; k < count; ++k) repeated += letters;
    return repeated;
}

// "n" no contact, "s" settling, "S" steady.
char letter(ContactState state) {
    switch (state) {
        case ContactState::no_contact:
            return 'n';
        case ContactState::settling:
            return 's';
        case ContactState::steady:
            return 'S';
    }
    return '?';
}

struct Case {
    const char* name;
    OpenHold hold;
    double step;  // seconds per curve
    std::string curves;
    std::string records;  // 'R' a contact record, 'O' an open record, '.' none
    std::string states;   // empty: not checked
};

TEST(AutoRecorder, RecordsOfScriptedCurveSequences) {
    // Steps of an eighth of a second: two make the minimum steady time and
    // the minimum lift, eight the open hold.
    const double step = 0.125;
    const Case cases[] = {
        {"steady after K curves and the minimum time", OpenHold::never, step, "oabbbb", "....R.", "nsssSS"},
        {"K curves alone are not enough at a fast turn", OpenHold::never, step / 2, "abbbbbbb", ".....R..", "sssssSSS"},
        {"a bounce delays steadiness", OpenHold::never, step, "obobbbb", ".....R.", "nssssSS"},
        {"a drift never settles", OpenHold::never, step, "abcd", "....", "ssss"},
        {"curves that cannot be compared", OpenHold::never, step, "annnnn", "......", "ssssss"},
        {"a long lift over a pin whose reference differs from open", OpenHold::never, step, "aaaa" + repeat('o', 40),
         "..R." + repeat('.', 40), ""},
        {"a long lift over an open-like pin records it once, a second from the lift", OpenHold::expected, step,
         "aaaa" + repeat('o', 40), "..R" + repeat('.', 9) + "O" + repeat('.', 31), ""},
        {"two open pins in a row", OpenHold::expected, step, repeat('o', 9) + "|" + repeat('o', 12),
         repeat('.', 8) + "O" + repeat('.', 7) + "O" + repeat('.', 4), ""},
        {"an open pin, then a contact records", OpenHold::expected, step, repeat('o', 10) + "aaaa",
         repeat('.', 8) + "O" + "..." + "R.", ""},
        {"a slide with bounce records once", OpenHold::never, step,
         "aaaa"
         "obbb"
         "cocc"
         "oodd"
         "dd",
         "..R" + repeat('.', 15), ""},
        {"lifted and touched again", OpenHold::never, step,
         "aaa"
         "ooo"
         "bbb",
         "..R"
         "..."
         "..R",
         ""},
        {"a 100 kohm load at 475 ohm reads as open", OpenHold::never, step, repeat('w', 15), repeat('.', 15),
         repeat('n', 15)},
        {"a 100 kohm load on an open-like pin is recorded by the hold", OpenHold::expected, step, repeat('w', 12),
         repeat('.', 8) + "O...", ""},
        // At 10 Hz a turn takes about a quarter of a second: one open curve
        // lasts the minimum lift, but two turns are needed.
        {"a bounce at 10 Hz does not re-arm", OpenHold::never, 2 * step,
         "aaaobbb"
         "oobbb",
         "..R...."
         "....R",
         ""},
        {"a bounce at 10 Hz neither records nor restarts the open hold", OpenHold::expected, 2 * step,
         "aaa"
         "oooo"
         "a"
         "oooooo",
         "..R"
         "...."
         "."
         "."
         "O"
         "....",
         ""},
        // The scores against open straddle the threshold: one contact, one record.
        {"noise at the threshold", OpenHold::never, step, "hlhlhllhlhllh", "..R..........", "ssSSSSnssSSns"},
        {"a weak load flickering over an open-like pin", OpenHold::expected, step, "whwwwhwwwhwwwh",
         repeat('.', 8) + "O.....", ""},
        // Write mode: the open hold counts only over a flicker that began
        // after the lift; 'h' a weak load's contact curve, each followed by
        // open curves.
        {"writing, a long lift after a recorded touch writes nothing", OpenHold::writing, step,
         "aaaa" + repeat('o', 40), "..R." + repeat('.', 40), ""},
        {"writing, a touch too short to record and a long lift write nothing", OpenHold::writing, step,
         "ooa" + repeat('o', 40), repeat('.', 43), ""},
        {"writing, a flickering weak load is written once, the hold not restarted by its contacts", OpenHold::writing,
         step, "aaaooo" + repeat("hoo", 10), "..R" + repeat('.', 20) + "O" + repeat('.', 12), ""},
        {"writing, a gap longer than a flicker's ends the stretch", OpenHold::writing, step,
         "aaaooo" + repeat("hoo", 4) + "oooo" + repeat("hoo", 10), "..R" + repeat('.', 36) + "O" + repeat('.', 12), ""},
        {"writing, a written pin whose contacts last as long as a steady one records nothing until left",
         OpenHold::writing, step, "aaaooo" + repeat("hoo", 10) + repeat("hhhhoo", 4) + "oooooo" + "aaaa",
         "..R" + repeat('.', 20) + "O" + repeat('.', 12) + repeat('.', 24) + "......" + "..R.", ""},
        {"writing, a firm contact after a short lift leaves the written pin", OpenHold::writing, step,
         "aaaooo" + repeat("hoo", 10) + "oo" + "aaaaa", "..R" + repeat('.', 20) + "O" + repeat('.', 14) + "...R.", ""},
        {"writing, resting on the recorded pin while it flickers writes nothing", OpenHold::writing, step,
         "aaa" + repeat("hoo", 12), "..R" + repeat('.', 36), ""},
    };
    for (const Case& c : cases) {
        DistanceComparator comparator;
        AutoRecorder recorder(comparator, parameters, at(0.0));
        recorder.set_open_hold(c.hold);
        std::string records, states;
        double seconds = 0.0;
        for (char curve : c.curves) {
            if (curve == '|') {
                recorder.release();
                continue;
            }
            const Record record = recorder.update(curve_of(curve), seconds);
            records += record == Record::contact ? 'R' : record == Record::open ? 'O' : '.';
            states += letter(recorder.detector().state());
            seconds += c.step;
        }
        EXPECT_EQ(records, c.records) << c.name;
        if (!c.states.empty()) {
            EXPECT_EQ(states, c.states) << c.name;
        }
    }
}

TEST(AutoRecorder, HoldsTheRecordedPinUntilTheProbeLeavesIt) {
    DistanceComparator comparator;
    AutoRecorder recorder(comparator, parameters, at(0.0));
    recorder.set_open_hold(OpenHold::expected);
    std::string holding;
    double seconds = 0.0;
    for (char curve :
         "aaaa"
         "oooo"
         "bbb" +
             repeat('o', 11) + "b") {
        recorder.update(curve_of(curve), seconds);
        holding += recorder.holding() ? 'H' : '.';
        seconds += 0.125;
    }
    // From a record to the lift; after an open record until a contact.
    EXPECT_EQ(holding,
              "..HHHH...."
              "HHH......"
              "HHH.");
}

TEST(AutoRecorder, WriteModeCountsDownOverAFlickerAndWritesEachFlickeringPinOnce) {
    DistanceComparator comparator;
    AutoRecorder recorder(comparator, parameters, at(0.0));
    recorder.set_open_hold(OpenHold::writing);
    std::string records;
    std::vector<std::optional<double>> left;
    double seconds = 0.0;
    const auto play = [&](const std::string& curves) {
        records.clear();
        left.clear();
        for (char curve : curves) {
            const Record record = recorder.update(curve_of(curve), seconds);
            records += record == Record::contact ? 'R' : record == Record::open ? 'O' : '.';
            left.push_back(recorder.open_hold_left());
            seconds += 0.125;
        }
    };
    play(repeat('o', 30));  // switched on with the probe in the air
    EXPECT_EQ(records, repeat('.', 30));
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](auto l) { return l.has_value(); }));
    // Two seconds from the first contact of the flicker. The countdown shows
    // once the stretch has outlived a flicker gap, on its contact curves too,
    // and does not blink.
    play(repeat("hoo", 8));
    EXPECT_EQ(records, repeat('.', 17) + "O" + repeat('.', 6));
    EXPECT_FALSE(left[3]);
    ASSERT_TRUE(left[4] && left[5] && left[6]);
    EXPECT_DOUBLE_EQ(*left[4], 1.5);
    EXPECT_DOUBLE_EQ(*left[6], 1.25);
    EXPECT_FALSE(left[17]);
    EXPECT_TRUE(recorder.holding());
    // Lifted from the written pin it stays held, until a contact: the next
    // pin's flicker is written in its turn.
    play(repeat('o', 8));
    EXPECT_TRUE(recorder.holding());
    play(repeat("hoo", 8));
    EXPECT_EQ(records, repeat('.', 17) + "O" + repeat('.', 6));
    // Its write searched settings for 2 s, with no curve for the recorder,
    // and saved the pin as 'a', a firm contact under the settings found: no
    // gap, and the same firm curve is the same pin, so resting on it writes
    // no next one. Another firm contact is another pin.
    seconds += 2.0;
    recorder.resume_after_write(seconds, curve_of('a'));
    play(repeat("hoo", 4) + repeat('a', 12));
    EXPECT_EQ(records, repeat('.', 24));
    EXPECT_TRUE(recorder.holding());
    play(repeat('b', 6));
    EXPECT_EQ(records.find('R'), 2u) << "recorded once steady";
    // Written by key during the countdown: resting on it writes nothing more.
    play(repeat('o', 8) + repeat("hoo", 4));
    recorder.wait_for_leave();
    EXPECT_FALSE(recorder.open_hold_left());
    play(repeat("hoo", 12));
    EXPECT_EQ(records, repeat('.', 36));
    play(repeat('o', 5) + repeat("hoo", 8));
    EXPECT_EQ(records, repeat('.', 22) + "O" + repeat('.', 6));

    recorder.rearm();
    play(repeat('o', 25));
    EXPECT_EQ(records, repeat('.', 25));
}

TEST(ContactDetector, FillAndRefusedParameters) {
    DistanceComparator comparator;
    ContactDetector detector(comparator, parameters, at(0.0));
    detector.update(curve_of('a'), 0.0);
    detector.update(curve_of('a'), 0.1);
    // Two of three curves (half the way in turns), 0.1 of 0.25 s.
    EXPECT_NEAR(detector.fill(), 0.4, 1e-9);
    detector.set_open_curve(at(1.0));  // other settings: the curves seen are forgotten
    EXPECT_EQ(detector.state(), ContactState::no_contact);
    EXPECT_EQ(detector.update(curve_of('a'), 0.2), ContactState::no_contact);
    EXPECT_EQ(detector.update(curve_of('o'), 0.3), ContactState::settling);

    EXPECT_THROW(ContactDetector(comparator, {1, 0.1, 0.5}, at(0.0)), ValueError);
    EXPECT_THROW(ContactDetector(comparator, {3, 0.1, 0.5, -0.1}, at(0.0)), ValueError);
}

IVCurve virtual_curve(IVMeasurerVirtual& measurer) {
    measurer.trigger_measurement();
    while (!measurer.measurement_is_ready()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return measurer.get_last_iv_curve();
}

// The computed open circuit against the comparison library and the virtual
// measurer's physics at the default sensitivity.
TEST(OpenCircuitCurve, StandsForALiftedProbeWhereItIsComputed) {
    const MeasurementSettings settings(10000, 475.0, 5.0, 100);
    const IVCurve open = open_circuit_curve(settings);
    ASSERT_EQ(open.voltages.size(), 100u);
    EXPECT_NEAR(open.voltages[25], 5.0, 1e-9);
    EXPECT_FALSE(open_curve_needs_measuring(settings));
    EXPECT_TRUE(open_curve_needs_measuring(MeasurementSettings(2000000, 475.0, 5.0, 100000)));

    IVCComparator comparator;
    const auto [voltage_noise, current_noise] = Ivora().adjust_noise_amplitude(settings);
    comparator.set_min_ivc(voltage_noise, current_noise);
    IVMeasurerVirtual measurer;
    measurer.set_settings(settings);
    measurer.seed(1);
    const double threshold = 0.05, pass = 0.5;
    measurer.nominal = 1e12;
    for (int k = 0; k < 5; ++k) EXPECT_LT(comparator.compare_ivc(open, virtual_curve(measurer)), threshold);
    measurer.nominal = 1000.0;
    EXPECT_GT(comparator.compare_ivc(open, virtual_curve(measurer)), threshold);
    // A 100 kohm load cannot be told from open at this sensitivity: its
    // reference is open-like, and a 1 kohm one is not.
    measurer.nominal = 1e5;
    EXPECT_TRUE(reads_as_open(comparator, open, virtual_curve(measurer), pass));
    measurer.nominal = 1000.0;
    EXPECT_FALSE(reads_as_open(comparator, open, virtual_curve(measurer), pass));
}

}  // namespace
}  // namespace ivora
