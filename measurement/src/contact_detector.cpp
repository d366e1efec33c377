// Contact and steadiness from successive curves, and the one-record-per-touch rule.
#include "measurement/contact_detector.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>

namespace ivora {

ContactDetector::ContactDetector(IVCComparator& comparator, ContactDetectorParameters parameters,
                                 const MeasurementSettings& settings)
    : _comparator(comparator), _parameters(parameters) {
    if (_parameters.steady_turns < 2) {
        throw ValueError("Steadiness needs at least 2 curves, not " + std::to_string(_parameters.steady_turns));
    }
    set_measurement_settings(settings);
}

void ContactDetector::set_measurement_settings(const MeasurementSettings& settings) {
    _full_scale_current = settings.max_voltage / settings.internal_resistance;
    reset();
}

void ContactDetector::reset() {
    _window.clear();
    _open_since.reset();
    _state = ContactState::no_contact;
    _fill = 0.0;
}

bool ContactDetector::_is_open(const IVCurve& curve) const {
    double peak = 0.0;
    for (double current : curve.currents) peak = std::max(peak, std::abs(current));
    // Between the two shares the probe keeps the state it had.
    const double share = _window.empty() ? contact_current_share : open_current_share;
    return peak < share * _full_scale_current;
}

ContactState ContactDetector::update(const IVCurve& curve, double seconds) {
    if (_is_open(curve)) {
        _update_open(seconds);
    } else {
        _update_contact(curve);
    }
    return _state;
}

void ContactDetector::_update_open(double seconds) {
    _window.clear();
    if (!_open_since) _open_since = seconds;
    const double held = seconds - *_open_since;
    const bool long_enough = held >= _parameters.open_hold_time;
    _state = long_enough ? ContactState::steady : ContactState::no_contact;
    _fill = long_enough ? 1.0 : std::max(0.0, held / _parameters.open_hold_time);
}

void ContactDetector::_update_contact(const IVCurve& curve) {
    _open_since.reset();
    if (static_cast<int>(_window.size()) == _parameters.steady_turns) _window.pop_front();
    Seen seen{curve, {}};
    // Newest first, so that agrees[j] is the curve j + 1 turns before.
    for (auto earlier = _window.rbegin(); earlier != _window.rend(); ++earlier) {
        // NaN (curves that cannot be compared) never agrees.
        seen.agrees.push_back(_comparator.compare_ivc(earlier->curve, curve) < _parameters.steadiness_threshold);
    }
    _window.push_back(std::move(seen));
    const int run = _agreeing_run();
    _state = run == _parameters.steady_turns ? ContactState::steady : ContactState::settling;
    _fill = static_cast<double>(run - 1) / (_parameters.steady_turns - 1);
}

int ContactDetector::_agreeing_run() const {
    const int newest = static_cast<int>(_window.size()) - 1;
    int run = 1;
    // The run grows by one older curve while that curve agrees with every newer one in the run.
    for (int older = newest - 1; older >= 0; --older) {
        for (int later = older + 1; later <= newest; ++later) {
            if (!_window[later].agrees[later - older - 1]) return run;
        }
        ++run;
    }
    return run;
}

AutoRecorder::AutoRecorder(IVCComparator& comparator, ContactDetectorParameters parameters,
                           const MeasurementSettings& settings)
    : _detector(comparator, parameters, settings) {}

bool AutoRecorder::update(const IVCurve& curve, double seconds) {
    const ContactState state = _detector.update(curve, seconds);
    if (state == ContactState::no_contact) {
        _turns_lifted = std::min(_turns_lifted + 1, lift_turns);
        if (_turns_lifted == lift_turns) _armed = true;
        return false;
    }
    _turns_lifted = 0;
    const bool open = _detector.steady_open();
    // Leaving an open pin recorded by holding shows only as a contact.
    if (_recorded_open && !open) _armed = true;
    if (state != ContactState::steady || !_armed) return false;
    _armed = false;
    _recorded_open = open;
    return true;
}

void AutoRecorder::rearm() {
    _detector.reset();
    _armed = true;
    _turns_lifted = 0;
    _recorded_open = false;
}

}  // namespace ivora
