// Verdict rule and test runs: recording, replacing, loading and saving results.
#include "measurement/test_run.h"

#include "core/errors.h"
#include "measurement/ivc_comparator.h"
#include "product/ivora.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ivora;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

const MeasurementSettings settings(10000, 475.0, 5.0, 100);

IVCurve flat(double current) {
    return IVCurve({current, current}, {1, -1});
}

// Scores by the gap of the first current sample, so tests pick scores exactly.
double current_gap(const Measurement& reference, const Measurement& recorded) {
    return std::fabs(recorded.ivc.currents[0] - reference.ivc.currents[0]);
}

Board two_pin_board() {
    Pin tested(1, 1, {Measurement(settings, flat(0.0), std::nullopt, std::nullopt, true)});
    Pin strict = tested;
    strict.pass_threshold = 0.1;
    return Board({Element({tested, Pin(2, 2)}), Element({strict})});
}

const QDateTime morning = QDateTime(QDate(2026, 12, 24), QTime(10, 0), Qt::UTC);

}  // namespace

TEST(VerdictRule, ScoresAgainstThresholds) {
    const VerdictThresholds run{0.4, 0.7};
    struct Case {
        std::optional<double> score;
        std::optional<double> pin_pass;
        Verdict expected;
    } cases[] = {
        {std::nullopt, std::nullopt, Verdict::untested},
        {0.0, std::nullopt, Verdict::pass},
        {0.39, std::nullopt, Verdict::pass},
        {0.4, std::nullopt, Verdict::suspect},  // at the pass threshold
        {0.69, std::nullopt, Verdict::suspect},
        {0.7, std::nullopt, Verdict::fail},  // at the fail threshold
        {1.5, std::nullopt, Verdict::fail},
        {not_a_number, std::nullopt, Verdict::fail},
        {0.15, 0.1, Verdict::suspect},  // the pin's own threshold is stricter
        {0.5, 0.6, Verdict::pass},      // ... or looser
        {0.75, 0.8, Verdict::pass},     // above the run's fail threshold: no suspect band
        {0.8, 0.8, Verdict::fail},
        {0.0, 0.0, Verdict::suspect},  // a zero threshold passes nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdict_of(c.score, pin_thresholds(run, c.pin_pass)), c.expected)
            << "score " << c.score.value_or(-1) << ", pin threshold " << c.pin_pass.value_or(-1);
    }
    EXPECT_DOUBLE_EQ(default_fail_threshold(0.5), 0.75);
    EXPECT_DOUBLE_EQ(default_fail_threshold(0.2), 0.6);
}

TEST(TestRun, RecordScoresAndReplaces) {
    const Board board = two_pin_board();
    TestRun run(board, current_gap, {0.3, 0.6});
    EXPECT_EQ(run.pin_count(), 3u);
    EXPECT_EQ(run.counts(), (VerdictCounts{3, 0, 0, 0}));

    const PinResult& first = run.record(0, flat(0.7), settings, morning, "virtual");
    EXPECT_DOUBLE_EQ(first.score, 0.7);
    EXPECT_EQ(run.verdict(0), Verdict::fail);
    EXPECT_EQ(first.recorded.recorded_at, "2026-12-24T10:00:00Z");
    EXPECT_EQ(first.recorded.recorded_with, "virtual");
    EXPECT_FALSE(first.recorded.is_reference.value_or(true));

    run.record(0, flat(0.1), settings, morning.addSecs(60), "virtual");
    EXPECT_EQ(run.verdict(0), Verdict::pass);
    EXPECT_EQ(run.result(0)->time, morning.addSecs(60));
    run.record(2, flat(0.2), settings, morning, "virtual");  // its own pass threshold is 0.1
    EXPECT_EQ(run.verdict(2), Verdict::suspect);
    EXPECT_EQ(run.counts(), (VerdictCounts{1, 1, 1, 0}));

    run.set_thresholds({0.25, 0.5});
    EXPECT_EQ(run.thresholds_of(2).fail, 0.5);
    EXPECT_EQ(run.verdict(0), Verdict::pass);

    EXPECT_THROW(run.record(1, flat(0.1), settings, morning, "virtual"), ValueError);  // no reference
    EXPECT_THROW(run.record(3, flat(0.1), settings, morning, "virtual"), LookupError);
    EXPECT_FALSE(run.result(1));
}

TEST(TestRun, SavedResultsComeBackRescored) {
    Board board = two_pin_board();
    {
        TestRun run(board, current_gap, {0.3, 0.6});
        run.record(0, flat(0.5), settings, morning, "KELT 1234, firmware 2.1");
        run.save_into(board);
    }
    ASSERT_NE(test_result(board.elements[0].pins[0]), nullptr);
    EXPECT_EQ(test_result(board.elements[1].pins[0]), nullptr);

    // A score is recomputed, never read: a different scorer judges anew.
    const TestRun reopened(board, [](const Measurement&, const Measurement&) { return 0.01; }, {0.3, 0.6});
    ASSERT_TRUE(reopened.result(0));
    EXPECT_DOUBLE_EQ(reopened.result(0)->score, 0.01);
    EXPECT_EQ(reopened.result(0)->time, morning);
    EXPECT_EQ(reopened.result(0)->recorded.recorded_with, "KELT 1234, firmware 2.1");
    EXPECT_EQ(reopened.verdict(0), Verdict::pass);

    // A result whose reference was removed since cannot be judged and fails.
    board.elements[0].pins[0].measurements.erase(board.elements[0].pins[0].measurements.begin());
    EXPECT_EQ(TestRun(board, current_gap, {0.3, 0.6}).verdict(0), Verdict::fail);

    Board fewer({Element({Pin(0, 0)})});
    Board regrouped({Element({Pin(0, 0)}), Element({Pin(0, 0), Pin(0, 0)})});  // as many pins, other elements
    for (Board* other : {&fewer, &regrouped}) EXPECT_THROW(reopened.save_into(*other), ValueError);
}

TEST(TestRun, SavingAnUntestedRunClearsStoredResults) {
    Board board = two_pin_board();
    const Board plan = board;
    TestRun run(board, current_gap, {0.3, 0.6});
    run.record(0, flat(0.5), settings, morning, "virtual");
    run.save_into(board);
    TestRun(plan, current_gap, {0.3, 0.6}).save_into(board);
    EXPECT_EQ(board, plan);
}

TEST(TestRun, ComparatorScorerTellsAlikeFromUnlike) {
    IVCComparator comparator;
    const Ivora product;
    const CurveScorer score = comparator_scorer(comparator, product);
    std::vector<double> voltages, open_currents, resistor_currents;
    for (int k = 0; k < 100; ++k) {
        const double v = 5.0 * std::sin(2 * pi * k / 100);
        voltages.push_back(v);
        open_currents.push_back(0.0);
        resistor_currents.push_back(v / 100.0);
    }
    const Measurement reference(settings, IVCurve(resistor_currents, voltages), std::nullopt, std::nullopt, true);
    const Measurement open(settings, IVCurve(open_currents, voltages));
    EXPECT_LT(score(reference, reference), 0.05);
    EXPECT_GT(score(reference, open), 0.5);
}

// A plan imported with nets can be walked without references: such a pin is
// recorded untested (no score), for the net check to judge.
TEST(TestRun, PinsOnANetAreRecordedWithoutAReference) {
    Board board = two_pin_board();
    board.elements[0].pins[1].net = "GND";  // the pin without reference
    TestRun run(board, current_gap, {0.3, 0.6});
    run.record(1, flat(0.1), settings, morning, "virtual");
    EXPECT_TRUE(std::isnan(run.result(1)->score));
    EXPECT_EQ(run.verdict(1), Verdict::untested);
    run.record(0, flat(0.1), settings, morning, "virtual");
    run.save_into(board);
    EXPECT_EQ(TestRun(board, current_gap, {0.3, 0.6}).verdict(1), Verdict::untested);
    // A pin with a reference whose comparison gives no number still fails.
    const TestRun failing(board, [](const Measurement&, const Measurement&) { return std::nan(""); }, {0.3, 0.6});
    EXPECT_EQ(failing.verdict(0), Verdict::fail);
    EXPECT_EQ(failing.verdict(1), Verdict::untested);
}
