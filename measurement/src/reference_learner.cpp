// Learning references: the medoid of every pin's good curves and the spread
// around it.
#include "measurement/reference_learner.h"

#include "core/errors.h"
#include "measurement/board_matching.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ivora {

namespace {

struct GoodCurve {
    std::size_t board;
    Measurement measurement;
};

std::vector<GoodCurve> good_curves(const std::vector<std::vector<std::optional<Measurement>>>& measured,
                                   std::size_t index) {
    std::vector<GoodCurve> curves;
    for (std::size_t board = 0; board < measured.size(); ++board)
        if (const std::optional<Measurement>& curve = measured[board][index]) curves.push_back({board, *curve});
    return curves;
}

// Curves under other settings do not describe one load alike; a medoid of
// them would be meaningless.
void check_same_settings(const std::vector<GoodCurve>& curves, std::size_t index,
                         const std::vector<std::string>& names) {
    for (const GoodCurve& curve : curves) {
        if (curve.measurement.settings != curves.front().measurement.settings)
            throw PlanMismatch("pin " + std::to_string(index) + " is measured under other settings in " +
                               names[curve.board] + " than in " + names[curves.front().board]);
    }
}

using ScoreMatrix = std::vector<std::vector<double>>;

ScoreMatrix pair_scores(const std::vector<GoodCurve>& curves, const CurveScorer& scorer) {
    ScoreMatrix scores(curves.size(), std::vector<double>(curves.size(), 0.0));
    for (std::size_t i = 0; i < curves.size(); ++i) {
        for (std::size_t j = i + 1; j < curves.size(); ++j)
            scores[i][j] = scores[j][i] = scorer(curves[i].measurement, curves[j].measurement);
    }
    return scores;
}

// A pair the comparison cannot judge is as far apart as curves get.
double distance(double score) {
    return std::isnan(score) ? 1.0 : score;
}

std::size_t medoid(const ScoreMatrix& scores) {
    std::size_t best = 0;
    double best_sum = INFINITY;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const double sum = std::accumulate(scores[i].begin(), scores[i].end(), 0.0,
                                           [](double total, double score) { return total + distance(score); });
        if (sum < best_sum) {
            best = i;
            best_sum = sum;
        }
    }
    return best;
}

// NaN as soon as one score is NaN: a NaN score fails whatever the threshold,
// so no threshold is learned from it.
double largest(const std::vector<double>& scores) {
    double result = 0.0;
    for (double score : scores) result = std::isnan(score) || std::isnan(result) ? NAN : std::max(result, score);
    return result;
}

// The good curve as a reference; it keeps the unit that measured it, so that
// a board tested on that unit is scored through one channel, as the spread was.
Measurement as_reference(Measurement curve) {
    curve.is_reference = true;
    curve.recorded_at.reset();
    return curve;
}

// Gives `pin` its learned reference and threshold by the rule in the header.
LearnedPin learn_pin(const std::vector<GoodCurve>& curves, const CurveScorer& scorer, const LearningRule& rule,
                     Pin& pin) {
    LearnedPin learned;
    learned.curves = curves.size();
    learned.pass_threshold = pin.pass_threshold;
    pin.measurements.clear();
    pin.differs_from_net = false;  // a reference board holds no results to judge
    learned.needs_a_look = curves.empty();
    if (curves.empty()) return learned;
    const ScoreMatrix scores = pair_scores(curves, scorer);
    const std::size_t centre = medoid(scores);
    learned.source = curves[centre].board;
    learned.largest_score = largest(scores[centre]);
    std::vector<double> row_largest;
    for (const std::vector<double>& row : scores) row_largest.push_back(largest(row));
    learned.pair_spread = largest(row_largest);
    pin.set_reference_measurement(as_reference(curves[centre].measurement));
    const double floor = pin.pass_threshold.value_or(rule.pass_threshold);
    learned.needs_a_look = !(learned.largest_score < floor);  // NaN too
    const double cap = std::max(floor, (floor + rule.fail_threshold) / 2);
    if (!learned.needs_a_look && learned.pair_spread > floor)
        learned.pass_threshold = std::min(cap, learned.pair_spread);
    pin.pass_threshold = learned.pass_threshold;
    return learned;
}

}  // namespace

LearnedReferences learn_references(const std::vector<Board>& boards, const std::vector<std::string>& names,
                                   const CurveScorer& scorer, const LearningRule& rule) {
    if (boards.size() < least_good_boards) throw ValueError("Learning references needs at least two good boards");
    if (names.size() != boards.size()) throw ValueError("Every good board needs its name");
    for (std::size_t board = 1; board < boards.size(); ++board)
        check_same_plan(boards.front(), names.front(), boards[board], names[board]);
    std::vector<std::vector<std::optional<Measurement>>> measured;
    for (const Board& board : boards) measured.push_back(measured_curves(board));
    const std::vector<PinLocation> pins = pin_locations(boards.front());

    LearnedReferences learned{boards.front(), {}};
    for (std::size_t index = 0; index < pins.size(); ++index) {
        const std::vector<GoodCurve> curves = good_curves(measured, index);
        check_same_settings(curves, index, names);
        const PinLocation& at = pins[index];
        learned.pins.push_back(learn_pin(curves, scorer, rule, learned.board.elements[at.element].pins[at.pin]));
    }
    return learned;
}

}  // namespace ivora
