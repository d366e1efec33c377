// Learning references from good boards: the medoid, the learned thresholds
// and the boards refused.
#include "measurement/reference_learner.h"

#include "measurement/board_matching.h"
#include "model/test_results.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ivora;

namespace {

const MeasurementSettings settings(10000, 475.0, 5.0, 100);

IVCurve flat(double current) {
    return IVCurve({current, current}, {1, -1});
}

// Scores by the gap of the first current sample, so tests pick scores exactly;
// a negative current stands for a curve the comparison cannot judge.
double current_gap(const Measurement& first, const Measurement& second) {
    if (first.ivc.currents[0] < 0 || second.ivc.currents[0] < 0) return NAN;
    return std::fabs(second.ivc.currents[0] - first.ivc.currents[0]);
}

Pin pin_with_reference(double x, std::optional<double> current) {
    if (!current) return Pin(x, 0);
    return Pin(x, 0, {Measurement(settings, flat(*current), std::string("good"), std::nullopt, true)});
}

// One board of the plan: a pin per current, nothing for a pin without curve.
Board good_board(const std::vector<std::optional<double>>& currents) {
    std::vector<Pin> pins;
    for (std::size_t index = 0; index < currents.size(); ++index)
        pins.push_back(pin_with_reference(double(index), currents[index]));
    return Board({Element(pins, std::string("U1"))});
}

const std::vector<std::string> names{"A", "B", "C"};

}  // namespace

TEST(ReferenceLearner, TakesTheMedoidAndWidensThresholdsOnlyWhereGoodCurvesSpread) {
    // Pass threshold 30 %, fail 75 %: learned thresholds lie between 30 % and 52.5 %.
    struct Case {
        const char* what;
        std::optional<double> a, b, c;
        std::optional<std::size_t> source;
        double largest, pairs;
        std::optional<double> threshold;
        bool needs_a_look;
    } cases[] = {
        {"steady pin: the middle curve", 0.10, 0.12, 0.11, 2, 0.01, 0.02, std::nullopt, false},
        {"noisier pin: the largest pair", 0.0, 0.45, 0.2, 2, 0.25, 0.45, 0.45, false},
        {"wide pairs: capped halfway to fail", 0.0, 0.29, 0.58, 1, 0.29, 0.58, 0.525, false},
        {"a tie goes to the earliest", 0.0, 0.2, 0.0, 0, 0.2, 0.2, std::nullopt, false},
        {"a suspect-level unit: named, never widened", 0.0, 0.4, 0.0, 0, 0.4, 0.4, std::nullopt, true},
        {"apart like a fault: named", 0.0, 0.8, 0.0, 0, 0.8, 0.8, std::nullopt, true},
        {"a board without the curve is left out", 0.3, std::nullopt, 0.3, 0, 0.0, 0.0, std::nullopt, false},
        {"an unjudged pair counts as unlike", -1.0, 0.2, 0.2, 1, NAN, NAN, std::nullopt, true},
        {"no curve anywhere", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.0, 0.0, std::nullopt, true},
    };
    std::vector<std::optional<double>> columns[3];
    for (const Case& c : cases) {
        columns[0].push_back(c.a);
        columns[1].push_back(c.b);
        columns[2].push_back(c.c);
    }
    const std::vector<Board> boards{good_board(columns[0]), good_board(columns[1]), good_board(columns[2])};

    const LearnedReferences learned = learn_references(boards, names, current_gap, {0.3, 0.75});
    ASSERT_EQ(learned.pins.size(), std::size(cases));
    const auto expect_score = [](double found, double expected) {
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(found));
        } else {
            EXPECT_NEAR(found, expected, 1e-12);
        }
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        const LearnedPin& pin = learned.pins[index];
        const Pin& written = learned.board.elements[0].pins[index];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pin.source, c.source);
        expect_score(pin.largest_score, c.largest);
        expect_score(pin.pair_spread, c.pairs);
        ASSERT_EQ(pin.pass_threshold.has_value(), c.threshold.has_value());
        if (c.threshold) {
            EXPECT_NEAR(*pin.pass_threshold, *c.threshold, 1e-12);
        }
        EXPECT_EQ(written.pass_threshold, pin.pass_threshold);
        EXPECT_EQ(pin.needs_a_look, c.needs_a_look);
        if (!c.source) {
            EXPECT_TRUE(written.measurements.empty());
            continue;
        }
        // Only the reference stays, taken from the chosen board's curve.
        ASSERT_EQ(written.measurements.size(), 1u);
        const Measurement& reference = written.measurements.front();
        EXPECT_TRUE(reference.is_reference.value_or(false));
        EXPECT_FALSE(reference.recorded_at);
        EXPECT_EQ(reference.ivc, measured_curves(boards[*c.source])[index]->ivc);
    }
    EXPECT_EQ(learned.pins[0].curves, 3u);
    EXPECT_EQ(learned.pins[6].curves, 2u);
}

// A board saved in test mode holds the plan's references beside its results:
// only its recorded curves are the unit's, and a pin it did not record has no
// curve from it.
TEST(ReferenceLearner, ReadsOnlyTheRecordedCurvesOfAWalkedBoard) {
    Board walked = good_board({0.9, 0.9});
    Measurement recorded(settings, flat(0.10), std::nullopt, std::nullopt, false);
    recorded.recorded_at = "2026-12-24T10:00:00Z";
    set_test_result(walked.elements[0].pins[0], recorded);
    walked.elements[0].pins[0].differs_from_net = true;  // the walk's net check goes with its results
    const LearnedReferences learned =
        learn_references({walked, good_board({0.12, 0.1}), good_board({0.11, 0.1})}, names, current_gap);
    EXPECT_FALSE(learned.board.elements[0].pins[0].differs_from_net);
    EXPECT_EQ(learned.pins[0].curves, 3u);
    EXPECT_NEAR(learned.pins[0].largest_score, 0.01, 1e-12);  // 0.9 is not among them
    EXPECT_EQ(learned.pins[1].curves, 2u);
    EXPECT_NEAR(learned.pins[1].pair_spread, 0.0, 1e-12);
}

// The learned reference names the unit that measured it, so that a board
// tested on that unit is scored through one channel, as its spread was.
TEST(ReferenceLearner, TheReferenceKeepsTheUnitThatMeasuredIt) {
    std::vector<Board> boards = {good_board({0.1}), good_board({0.1})};
    const std::string units[] = {"Kelt K10, serial 7, firmware 1.2.7", "Kelt K10, serial 8, firmware 1.2.7"};
    for (std::size_t board = 0; board < boards.size(); ++board)
        boards[board].elements[0].pins[0].measurements[0].recorded_with = units[board];
    const LearnedReferences learned = learn_references(boards, {"A", "B"}, current_gap);
    ASSERT_EQ(learned.pins[0].source, 0u) << "a tie goes to the earliest";
    EXPECT_EQ(learned.board.elements[0].pins[0].get_reference_measurement()->recorded_with, units[0]);
}

// Good units whose curves spread around the reference, learned from four
// boards and then from a fifth as well: every good board passes against
// what was learned (or the pin is named), and the fifth board never narrows
// a threshold the four gave.
TEST(ReferenceLearner, StaysStableAsAFifthGoodBoardComes) {
    const std::vector<double> spreads[] = {
        {0.0, 0.55, 0.3, 0.25, 0.28}, {0.1, 0.2, 0.15, 0.45, 0.12}, {0.0, 0.2, 0.4, 0.6, 0.3},
        {0.3, 0.3, 0.3, 0.3, 0.9},    {0.0, 0.1, 0.2, 0.3, 0.4},
    };
    const std::vector<std::string> five{"A", "B", "C", "D", "E"};
    for (const std::vector<double>& currents : spreads) {
        SCOPED_TRACE(::testing::PrintToString(currents));
        std::vector<Board> boards;
        for (double current : currents) boards.push_back(good_board({current}));
        std::optional<double> four_threshold;
        for (std::size_t count : {std::size_t(4), std::size_t(5)}) {
            const std::vector<Board> used(boards.begin(), boards.begin() + long(count));
            const LearnedReferences learned =
                learn_references(used, {five.begin(), five.begin() + long(count)}, current_gap);
            const LearnedPin& pin = learned.pins[0];
            if (pin.needs_a_look) continue;
            const double threshold = pin.pass_threshold.value_or(0.5);
            const Measurement reference = *learned.board.elements[0].pins[0].get_reference_measurement();
            for (const Board& board : used)
                EXPECT_LT(current_gap(reference, *measured_curves(board)[0]), threshold) << count << " boards";
            if (count == 4) four_threshold = threshold;
            if (count == 5 && four_threshold) {
                EXPECT_GE(threshold, *four_threshold);
            }
        }
    }
}

TEST(ReferenceLearner, KeepsAPlanThresholdTheSpreadDoesNotExceed) {
    std::vector<Board> boards{good_board({0.0}), good_board({0.2}), good_board({0.1})};
    boards[0].elements[0].pins[0].pass_threshold = 0.6;
    EXPECT_EQ(learn_references(boards, names, current_gap).pins[0].pass_threshold, 0.6);
    boards[0].elements[0].pins[0].pass_threshold = 0.15;  // the plan's own floor, stricter than the operator's
    EXPECT_NEAR(*learn_references(boards, names, current_gap).pins[0].pass_threshold, 0.2, 1e-12);
    boards[0].elements[0].pins[0].pass_threshold = 0.1;  // a good board at the floor: named, kept
    const LearnedPin named = learn_references(boards, names, current_gap).pins[0];
    EXPECT_TRUE(named.needs_a_look);
    EXPECT_EQ(named.pass_threshold, 0.1);
}

TEST(ReferenceLearner, RefusesBoardsOfOtherPlans) {
    const Board plan = good_board({0.1, 0.1});
    Board moved = plan;
    moved.elements[0].pins[1].x = 7;
    Board resettled = plan;
    resettled.elements[0].pins[1].measurements.front().settings.max_voltage = 12.0;
    struct Case {
        std::vector<Board> boards;
        std::string message;
    } cases[] = {
        {{plan, plan, good_board({0.1})}, "pin 1 at (1.0, 0.0) is only in A; A has 2 pins, C 1"},
        {{plan, plan, moved}, "pin 1 is at (1.0, 0.0) in A and at (7.0, 0.0) in C"},
        {{plan, resettled, plan}, "pin 1 is measured under other settings in B than in A"},
    };
    for (const Case& c : cases) {
        try {
            learn_references(c.boards, names, current_gap);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const PlanMismatch& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    EXPECT_THROW(learn_references({plan}, {"A"}, current_gap), ValueError);
}
