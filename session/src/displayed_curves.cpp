// What the plot and the score show: live, or a held record frozen.
#include "session/displayed_curves.h"

#include "measurement/test_run.h"
#include "session/auto_probe.h"
#include "session/bench_loop.h"
#include "session/bench_session.h"

#include <cmath>

namespace ivora {

namespace {

const std::optional<IVCurve> no_curve;

}  // namespace

DisplayedCurves::DisplayedCurves(BenchSession& session, QObject* parent) : QObject(parent), _session(session) {
    connect(&session.loop(), &BenchLoop::curves_changed, this, [this](const MeasurementSettings& settings) {
        _live_settings = settings;
        emit changed(_held ? _held->settings : settings);
    });
}

void DisplayedCurves::follow(AutoProbe& probe) {
    _probe = &probe;
    connect(&probe, &AutoProbe::state_changed, this, &DisplayedCurves::_follow_hold);
    // A pin chosen by hand ends the hold.
    connect(&_session, &BenchSession::current_pin_changed, this, &DisplayedCurves::_follow_hold);
    _follow_hold();
}

const std::optional<IVCurve>& DisplayedCurves::test_curve() const {
    return _held ? _held->recorded : _session.loop().test_curve();
}

const std::optional<IVCurve>& DisplayedCurves::reference_curve() const {
    return _held ? _held->reference : _session.loop().reference_curve();
}

std::optional<double> DisplayedCurves::score() const {
    return _held ? _held->score : _session.loop().score();
}

std::optional<int> DisplayedCurves::held_pin() const {
    return _held ? std::optional<int>(_held->pin) : std::nullopt;
}

const std::optional<IVCurve>& DisplayedCurves::live_curve() const {
    return _held ? _session.loop().test_curve() : no_curve;
}

void DisplayedCurves::_follow_hold() {
    std::optional<int> pin = _probe->held_pin();
    // The probe forgets a pin chosen by hand only after this may have run.
    if (pin && *pin != _session.plan().get_current_index()) pin.reset();
    if (held_pin() == pin) return;
    // Copied once: the plan and the run may change under the hold (a pin
    // written becomes a reference, the run is built anew), the record shown does not.
    _held = pin ? _held_result(*pin) : std::nullopt;
    if (_held) {
        emit changed(_held->settings);
    } else if (_live_settings) {
        emit changed(*_live_settings);
    }
}

std::optional<DisplayedCurves::Held> DisplayedCurves::_held_result(int pin) const {
    const TestRun& run = _session.test_run();
    if (pin < 0 || static_cast<std::size_t>(pin) >= run.pin_count()) return std::nullopt;
    const auto index = static_cast<std::size_t>(pin);
    const std::optional<Measurement> reference = run.pin(index).get_reference_measurement();
    if (_session.work_mode() == WorkMode::write) {
        // The curve written is the pin's reference now; a score against itself would say nothing.
        if (!reference) return std::nullopt;
        return Held{pin, reference->ivc, reference->ivc, std::nullopt, reference->settings};
    }
    const std::optional<PinResult>& result = run.result(index);
    if (!result) return std::nullopt;
    return Held{pin, result->recorded.ivc, reference ? std::optional<IVCurve>(reference->ivc) : std::nullopt,
                std::isnan(result->score) ? std::nullopt : std::optional<double>(result->score),
                result->recorded.settings};
}

}  // namespace ivora
