// Verdicts from scores and thresholds.
#include "measurement/verdict_rule.h"

#include <algorithm>
#include <cmath>

namespace ivora {

double default_fail_threshold(double pass_threshold) {
    return (pass_threshold + 1.0) / 2.0;
}

VerdictThresholds pin_thresholds(const VerdictThresholds& run, std::optional<double> pin_pass_threshold) {
    const double pass = pin_pass_threshold.value_or(run.pass);
    return {pass, std::max(run.fail, pass)};
}

Verdict verdict_of(std::optional<double> score, const VerdictThresholds& thresholds) {
    if (!score) return Verdict::untested;
    if (std::isnan(*score) || *score >= thresholds.fail) return Verdict::fail;
    return *score < thresholds.pass ? Verdict::pass : Verdict::suspect;
}

}  // namespace ivora
