// References learned from good boards: several boards of one plan, each
// measured on a unit known to be good, give a reference board whose every
// pin holds its most typical good curve and a pass threshold wide enough for
// the spread the good units showed.
#pragma once

#include "measurement/test_run.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ivora {

struct LearningRule {
    // The operator's pass threshold: a pin's learned threshold is never
    // stricter, and a pin whose good curves fit within it keeps none of its own.
    double pass_threshold = 0.5;
    // Good curves this far apart look like a fault on one of the boards, not
    // like the spread of good units: such a pin keeps its threshold and is
    // named for a look.
    double fail_threshold = 0.75;
    // Added to the largest score among the good curves: a handful of boards
    // shows the spread only roughly, and the next good unit may lie a little
    // farther out than any of them.
    double margin = 0.1;
};

// How one pin was learned.
struct LearnedPin {
    std::size_t curves = 0;             // good boards that hold a curve for the pin
    std::optional<std::size_t> source;  // the board whose curve became the reference
    // The score of the farthest good curve against the reference; NaN when a
    // good curve cannot be compared with it at all.
    double largest_score = 0.0;
    std::optional<double> pass_threshold;  // the pin's own, when the spread needs one
    // No good board holds a curve for the pin, or its good curves lie at the
    // fail threshold or farther apart (or cannot be compared).
    bool needs_a_look = false;
};

struct LearnedReferences {
    Board board;  // the plan of the first board with the learned references
    std::vector<LearnedPin> pins;
};

// Learns from `boards` (at least two; ValueError otherwise), named by `names`
// in messages. A pin's curve on a board is its recorded one, else its
// reference. Per pin, the curve with the smallest summed score to the other
// good curves becomes the reference (the earliest board on a tie, a NaN
// score counting as 1); the pass threshold is the largest score of a good
// curve against it plus the margin, capped at 1, and set on the pin only
// where it exceeds the pin's own or else the rule's pass threshold and the
// largest score stays below the fail threshold. PlanMismatch naming the first
// pin that differs for boards of other plans, or for a pin measured under
// other settings on one board than on another.
LearnedReferences learn_references(const std::vector<Board>& boards, const std::vector<std::string>& names,
                                   const CurveScorer& scorer, const LearningRule& rule = {});

}  // namespace ivora
