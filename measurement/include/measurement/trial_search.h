// A settings search that measures one trial at a time, so that a caller can
// take the measurements at its own pace (the bench loop runs one step per
// turn): the search names the settings of each trial and takes the curve
// measured under them, until it holds its decision.
#pragma once

#include "model/measurement.h"

#include <optional>

namespace ivora {

class TrialSearch {
public:
    virtual ~TrialSearch() = default;

    // The settings of the first trial; starts the search afresh.
    virtual MeasurementSettings first_trial() = 0;
    // Takes the curve measured under the previous trial's settings; the
    // settings of the next trial, or nothing once result() holds the decision.
    virtual std::optional<MeasurementSettings> take_curve(const IVCurve& curve) = 0;
    virtual MeasurementSettings result() = 0;
    // At most this many trials, for the progress shown.
    virtual int most_trials() const = 0;
};

}  // namespace ivora
