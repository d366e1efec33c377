// A settings search one step at a time.
#include "session/stepwise_search.h"

namespace ivora {

StepwiseSearch::StepwiseSearch(IVMeasurerBase& measurer, std::unique_ptr<TrialSearch> search)
    : _measurer(measurer),
      _search(std::move(search)),
      _initial(measurer.get_settings()),
      _trial(_search->first_trial()) {}

std::optional<MeasurementSettings> StepwiseSearch::step() {
    if (!_measuring) {
        _measurer.set_settings(*_trial);
        _measurer.trigger_measurement();
        _measuring = true;
        return std::nullopt;
    }
    // A frozen measurer measures nothing; its held curve stands for the trial.
    const bool frozen = _measurer.is_freezed();
    if (!frozen && !_measurer.measurement_is_ready()) return std::nullopt;
    const IVCurve curve = frozen ? _measurer.get_last_cached_iv_curve() : _measurer.get_last_iv_curve();
    _measuring = false;
    ++_trials_done;
    _trial = _search->take_curve(curve);
    if (_trial) return std::nullopt;
    _measurer.set_settings(_initial);
    return _search->result();
}

}  // namespace ivora
