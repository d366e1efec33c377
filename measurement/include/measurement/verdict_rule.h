// The rule that turns a pin's score into a verdict: pass below the pass
// threshold, fail at or above the fail threshold, suspect between them.
#pragma once

#include "model/verdict.h"

#include <optional>

namespace ivora {

struct VerdictThresholds {
    double pass = 0.5;   // score fraction
    double fail = 0.75;  // score fraction
};

// Halfway between the pass threshold and 100 %: the fail threshold until the
// operator sets one.
double default_fail_threshold(double pass_threshold);

// The thresholds one pin is judged by: its own pass threshold, when it has
// one, replaces the run's. The fail threshold is never below the pass
// threshold, so a pin allowed more than the run's fail threshold has no
// suspect band rather than scores that pass and fail at once.
VerdictThresholds pin_thresholds(const VerdictThresholds& run, std::optional<double> pin_pass_threshold);

// Untested without a score. A NaN score fails: the comparison could not tell
// the curves alike (a flat or broken recording gives one), and a pin whose
// likeness is unknown must come up for a look like any other fault, never
// pass unseen.
Verdict verdict_of(std::optional<double> score, const VerdictThresholds& thresholds);

}  // namespace ivora
