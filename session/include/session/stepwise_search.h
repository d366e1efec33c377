// A settings search cut into short steps, so that the loop can run one step
// per turn and the window stays responsive: a step starts a trial
// measurement or reads a finished one, and never waits for the device.
#pragma once

#include "measurement/trial_search.h"
#include "measurers/iv_measurer_base.h"
#include "model/measurement.h"

#include <memory>
#include <optional>

namespace ivora {

class StepwiseSearch {
public:
    // Reads the measurer's present settings, to be restored when the search
    // ends either way; `search` decides the trials and the result.
    StepwiseSearch(IVMeasurerBase& measurer, std::unique_ptr<TrialSearch> search);

    // Starts the next trial or reads the finished one; the chosen settings
    // once the last trial is read. Device errors pass on.
    std::optional<MeasurementSettings> step();

    int trials_done() const { return _trials_done; }
    int most_trials() const { return _search->most_trials(); }
    const MeasurementSettings& initial_settings() const { return _initial; }

private:
    IVMeasurerBase& _measurer;
    std::unique_ptr<TrialSearch> _search;
    MeasurementSettings _initial;
    std::optional<MeasurementSettings> _trial;
    bool _measuring = false;
    int _trials_done = 0;
};

}  // namespace ivora
