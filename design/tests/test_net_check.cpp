// The net check with the comparison library on a walked board: an open pin
// differs from its net, a net open everywhere agrees with itself, a net of
// two pins that disagree has no majority.
#include "design/net_check.h"
#include "measurement/ivc_comparator.h"
#include "product/ivora.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ivora;
using namespace ivora::design;

namespace {

const MeasurementSettings settings(10000, 475.0, 5.0, 100);

// A curve through a resistance (ohms), or an open pin when nothing.
IVCurve curve(std::optional<double> ohms) {
    std::vector<double> voltages, currents;
    for (int k = 0; k < 100; ++k) {
        const double v = 5.0 * std::sin(2 * 3.14159265358979 * k / 100);
        voltages.push_back(v);
        currents.push_back(ohms ? v / *ohms : 0.0);
    }
    return IVCurve(currents, voltages);
}

Pin walked(const std::string& net, std::optional<double> ohms) {
    Pin pin(0, 0);
    pin.net = net;
    Measurement recorded(settings, curve(ohms));
    recorded.recorded_at = "2026-12-25T10:00:00Z";
    recorded.recorded_with = "virtual";
    set_test_result(pin, recorded);
    return pin;
}

}  // namespace

TEST(NetCheck, PinsThatDifferFromTheirNet) {
    Pin unwalked(0, 0);
    unwalked.net = "VCC";
    Pin without_net = walked("", 100);
    without_net.net.reset();
    // U1: VCC pins 0-2 alike, pin 3 open (a lifted pin); GND all open; SIG two
    // pins that disagree; U2's VCC pin alike the others; one pin not walked.
    const Board board(
        {Element({walked("VCC", 100), walked("VCC", 100), walked("VCC", 100), walked("VCC", {}), walked("NC", {}),
                  walked("NC", {}), walked("NC", {}), walked("SIG", 100), walked("SIG", {}), without_net}),
         Element({walked("VCC", 100), unwalked, walked("ALONE", {})})});
    IVCComparator comparator;
    const Ivora product;
    const NetCheck check = check_nets(board, comparator_scorer(comparator, product), 0.5);
    EXPECT_EQ(check.differs, (std::vector<bool>{false, false, false, true, false, false, false, true, true, false,
                                                false, false, false}));
    ASSERT_EQ(check.nets.size(), 4u);  // by name: ALONE, NC, SIG, VCC
    EXPECT_EQ(check.nets[0].net, "ALONE");
    EXPECT_TRUE(check.nets[0].flagged.empty());
    EXPECT_TRUE(check.nets[1].flagged.empty());
    EXPECT_TRUE(check.nets[2].split);
    EXPECT_EQ(check.nets[3].pins, (std::vector<std::size_t>{0, 1, 2, 3, 10, 11}));
    EXPECT_EQ(check.nets[3].measured, (std::vector<std::size_t>{0, 1, 2, 3, 10}));
    EXPECT_EQ(check.nets[3].flagged, (std::vector<std::size_t>{3}));
    EXPECT_FALSE(check.nets[3].split);
    const auto flagged = check.flagged_nets();
    ASSERT_EQ(flagged.size(), 2u);
    EXPECT_EQ(flagged[0]->net, "SIG");

    // A tie has no majority either: two alike, two others alike.
    const Board tie({Element({walked("N", 100), walked("N", 100), walked("N", {}), walked("N", {})})});
    const NetCheck tied = check_nets(tie, comparator_scorer(comparator, product), 0.5);
    EXPECT_EQ(tied.differs, (std::vector<bool>{true, true, true, true}));
}

TEST(NetCheck, PinsRecordedAgainOrClearedAreJudgedAfresh) {
    const Board board({Element({walked("N", 100), walked("N", 100), walked("N", 100), walked("M", 100)})});
    IVCComparator comparator;
    const Ivora product;
    int comparisons = 0;
    const CurveScorer counted = [&, score = comparator_scorer(comparator, product)](const Measurement& a,
                                                                                    const Measurement& b) {
        ++comparisons;
        return score(a, b);
    };
    NetChecker checker(board, counted, 0.5);
    for (std::size_t pin = 0; pin < 3; ++pin) checker.set_curve(pin, *test_result(board.elements[0].pins[pin]));
    EXPECT_EQ(comparisons, 3);  // each new pin against those before it
    EXPECT_FALSE(checker.differs(0));
    // Pin 1 measured again, open: it alone differs; a comparison per other pin.
    checker.set_curve(1, *test_result(walked("N", {})));
    EXPECT_EQ(comparisons, 5);
    EXPECT_TRUE(checker.differs(1));
    EXPECT_FALSE(checker.differs(0));
    // Its result cleared: two agreeing pins are left.
    checker.set_curve(1, std::nullopt);
    EXPECT_FALSE(checker.differs(1));
    EXPECT_EQ(checker.check().nets[1].measured, (std::vector<std::size_t>{0, 2}));
    EXPECT_FALSE(checker.differs(3));
}

// The settings a pin without reference is measured at: its net's references
// first, most used winning and a tie going to the pin first in the plan, then
// its net's recorded curves; nothing where the present settings hold.
TEST(NetSettings, FromTheNetsReferencesElseItsRecordedCurves) {
    const MeasurementSettings a(10000, 475.0, 5.0, 100), b(100, 4750.0, 12.0, 100), c(1000, 47500.0, 3.3, 100);
    auto referenced = [](const char* net, const MeasurementSettings& at) {
        Pin pin(0, 0, {Measurement(at, curve(100), std::nullopt, std::nullopt, true)});
        pin.net = net;
        return pin;
    };
    auto recorded = [](const char* net, const MeasurementSettings& at) {
        Pin pin(0, 0);
        pin.net = net;
        Measurement result(at, curve(100));
        result.recorded_at = "2026-12-25T10:00:00Z";
        set_test_result(pin, result);
        return pin;
    };
    auto bare = [](const char* net) {
        Pin pin(0, 0);
        if (*net) pin.net = net;
        return pin;
    };
    struct Case {
        const char* what;
        std::vector<Pin> pins;  // the pin asked about comes first
        std::optional<MeasurementSettings> expected;
    };
    const std::vector<Case> cases = {
        {"references agree", {bare("N"), referenced("N", b), referenced("N", b), referenced("M", a)}, b},
        {"most references win", {bare("N"), referenced("N", a), referenced("N", b), referenced("N", b)}, b},
        {"a tie goes to the first",
         {bare("N"), referenced("N", c), referenced("N", a), referenced("N", a), referenced("N", c)},
         c},
        {"references before curves", {bare("N"), recorded("N", a), recorded("N", a), referenced("N", b)}, b},
        {"curves where no reference", {bare("N"), recorded("N", c), recorded("M", a)}, c},
        {"its own reference holds", {referenced("N", a), referenced("N", b)}, std::nullopt},
        {"no net", {bare(""), referenced("N", b)}, std::nullopt},
        {"a net with neither", {bare("N"), bare("N"), referenced("M", b)}, std::nullopt},
    };
    for (const Case& one : cases) {
        const Board board({Element(one.pins)});
        const TestRun run(board, [](const Measurement&, const Measurement&) { return 0.0; }, {0.5, 0.75});
        EXPECT_EQ(net_settings(run, 0), one.expected) << one.what;
    }
}
