// References learned from good boards: several boards of one plan, each
// measured on a unit known to be good, give a reference board whose every
// pin holds its most typical good curve and a pass threshold wide enough for
// the spread the good units showed.
//
// The rule, per pin, with its floor F (the pin's own pass threshold in the
// plan, else the operator's) and the fail threshold X:
// - the reference is the medoid of the good curves (the smallest summed score
//   to the others; the earliest board on a tie; a NaN score counts as 1);
// - the spread is the largest score of a good curve against that reference,
//   which is what comparing that good board would show. A spread at F or
//   beyond (or NaN) means a good board would not pass: the unit may be
//   faulty, or the pin needs a threshold set by hand. The pin keeps F and is
//   named for a check; learning never widens a threshold past what the good
//   boards already showed as suspect;
// - otherwise the learned threshold is the largest score of any pair of good
//   curves, never below F and never above the point halfway from F to X (so
//   a suspect band stays), and it is set only where it exceeds F. A next
//   good unit may lie as far from the reference as two good units lie from
//   each other; and unlike the spread around one medoid, the largest pair
//   score only grows as boards are added, so a fifth good board never takes
//   a threshold away that four gave.
//
// Channels: every pair is scored with the bounds its two records call for
// (the scorer decides from "recorded_with"): good boards measured on one
// unit through one channel, which is the strictest and what a board tested
// later on that unit gets; boards from different units with two units'
// bounds. The reference keeps the unit that measured it, so that testing on
// that unit is scored as the spread was, and on any other unit with two
// units' bounds, under which the same good boards lie no farther apart.
// Measured on circuit physics with the comparison library (the comparator
// benchmark's "--learning"), five good units of 24 loads at 12 settings:
// through one unit the largest pair score is 0.1 % in the median, 33.5 % at
// the 95th percentile, 82 % at most; 0.2 % of the pins are named for a check
// and 1.4 % widened; a sixth good unit fails its learned threshold on
// 0.04 % of the pins. Through a unit each: 8.5 % at the 95th percentile,
// none named, 0.2 % widened, no good unit refused. The floor and the cap
// halfway to the fail threshold stand on these figures.
#pragma once

#include "measurement/test_run.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ivora {

struct LearningRule {
    // The operator's pass threshold: the floor of a pin without its own.
    double pass_threshold = 0.5;
    // Learned thresholds stay at most halfway from the floor to it.
    double fail_threshold = 0.75;
};

// How one pin was learned.
struct LearnedPin {
    std::size_t curves = 0;             // good boards that hold a curve for the pin
    std::optional<std::size_t> source;  // the board whose curve became the reference
    // The score of the farthest good curve against the reference; NaN when a
    // good curve cannot be compared with it at all.
    double largest_score = 0.0;
    // The largest score between any two good curves (NaN as above).
    double pair_spread = 0.0;
    std::optional<double> pass_threshold;  // the pin's own, when the spread needs one
    // No good board holds a curve for the pin, or a good curve scores at the
    // pin's floor or beyond against the reference (or cannot be compared).
    bool needs_a_look = false;
};

struct LearnedReferences {
    Board board;  // the plan of the first board with the learned references
    std::vector<LearnedPin> pins;
};

// Good boards a learning needs: one board says nothing of how far good curves lie apart.
inline constexpr std::size_t least_good_boards = 2;

// Learns from `boards` (at least least_good_boards; ValueError otherwise) by the rule
// above, named by `names` in messages. A board's curves are those of
// measured_curves(): the recorded ones of a walked board, else the
// references. PlanMismatch naming the first pin that differs for boards of
// other plans, or for a pin measured under other settings on one board than
// on another.
LearnedReferences learn_references(const std::vector<Board>& boards, const std::vector<std::string>& names,
                                   const CurveScorer& scorer, const LearningRule& rule = {});

}  // namespace ivora
