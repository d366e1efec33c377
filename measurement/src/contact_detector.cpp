// Contact against the open circuit, steadiness in turns and in time, and the
// one-record-per-touch rule with its open hold.
#include "measurement/contact_detector.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>

namespace ivora {

IVCurve open_circuit_curve(const MeasurementSettings& settings) {
    const long points = settings.probe_signal_frequency > 0
                            ? std::max<long>(2, settings.sampling_rate / settings.probe_signal_frequency)
                            : 2;
    const double pi = std::acos(-1.0);
    std::vector<double> voltages(static_cast<std::size_t>(points)), currents(voltages.size(), 0.0);
    for (std::size_t k = 0; k < voltages.size(); ++k) {
        voltages[k] = settings.max_voltage * std::sin(2.0 * pi * static_cast<double>(k) / static_cast<double>(points));
    }
    return IVCurve(std::move(currents), std::move(voltages));
}

bool open_curve_needs_measuring(const MeasurementSettings& settings) {
    return settings.probe_signal_frequency > highest_computed_open_frequency;
}

bool reads_as_open(IVCComparator& comparator, const IVCurve& open_curve, const IVCurve& reference,
                   double pass_threshold) {
    return comparator.compare_ivc(open_curve, reference) < pass_threshold;
}

void check_detector_parameters(const ContactDetectorParameters& parameters) {
    if (parameters.steady_turns < 2) {
        throw ValueError("Steadiness needs at least 2 curves, not " + std::to_string(parameters.steady_turns));
    }
    if (std::min({parameters.open_hold_time, parameters.min_steady_time, parameters.min_lift_time,
                  parameters.write_open_hold_time}) < 0) {
        throw ValueError("The times of the auto mode cannot be negative");
    }
}

ContactDetector::ContactDetector(IVCComparator& comparator, ContactDetectorParameters parameters, IVCurve open_curve)
    : _comparator(comparator), _parameters(parameters), _open_curve(std::move(open_curve)) {
    check_detector_parameters(_parameters);
}

void ContactDetector::set_open_curve(IVCurve open_curve) {
    _open_curve = std::move(open_curve);
    reset();
}

void ContactDetector::reset() {
    _window.clear();
    _open_turns = 0;
    _open_since.reset();
    _state = ContactState::no_contact;
    _fill = 0.0;
}

bool ContactDetector::_agrees(const IVCurve& first, const IVCurve& second) const {
    // NaN (curves that cannot be compared) never agrees.
    return _comparator.compare_ivc(first, second) < _parameters.steadiness_threshold;
}

ContactState ContactDetector::update(const IVCurve& curve, double seconds) {
    // What the comparator can tell from the open circuit is contact, however
    // weak the current: a high-impedance pin is touched like any other. NaN
    // (curves that cannot be compared) is contact too.
    _open_score = _comparator.compare_ivc(_open_curve, curve);
    if (!(_open_score < _parameters.steadiness_threshold)) {
        _open_turns = 0;
        _open_since.reset();
        _update_contact(curve, seconds);
        return _state;
    }
    if (_open_turns++ == 0) _open_since = seconds;
    // One open curve in contact is taken as part of the contact: the score of
    // a weak load against the open circuit scatters about the threshold, and
    // a bounce shows in the steadiness all the same.
    if (!_window.empty() && _open_turns < 2) {
        _update_contact(curve, seconds);
    } else {
        _window.clear();
        _state = ContactState::no_contact;
        _fill = 0.0;
    }
    return _state;
}

void ContactDetector::_update_contact(const IVCurve& curve, double seconds) {
    // The run: the newest curve and the older ones back to the first that
    // differs from it. Against the newest only, as the scores of two curves
    // scatter: a step or a drift still shows against it, while a demand that
    // every pair agree would rarely be met over the many curves of the
    // minimum time at a high frequency.
    std::size_t run = 1;
    for (auto earlier = _window.rbegin(); earlier != _window.rend() && _agrees(earlier->curve, curve); ++earlier) {
        ++run;
    }
    _window.push_back({curve, seconds});
    const std::size_t turns = static_cast<std::size_t>(_parameters.steady_turns);
    // The oldest curve goes once the others alone span K turns and the minimum
    // time: any run that was steady with it is steady without it.
    while (_window.size() > turns && seconds - _window[1].seconds >= _parameters.min_steady_time) {
        _window.pop_front();
    }
    run = std::min(run, _window.size());
    const double span = seconds - _window[_window.size() - run].seconds;
    const double turns_share = static_cast<double>(run - 1) / (_parameters.steady_turns - 1);
    const double time_share = _parameters.min_steady_time > 0 ? span / _parameters.min_steady_time : 1.0;
    _fill = std::clamp(std::min(turns_share, time_share), 0.0, 1.0);
    _state = _fill >= 1.0 ? ContactState::steady : ContactState::settling;
}

AutoRecorder::AutoRecorder(IVCComparator& comparator, ContactDetectorParameters parameters, IVCurve open_curve)
    : _comparator(comparator), _detector(comparator, parameters, std::move(open_curve)) {}

std::optional<double> AutoRecorder::_hold_time() const {
    switch (_open_hold) {
        case OpenHold::never:
            return std::nullopt;
        case OpenHold::expected:
            return _detector.parameters().open_hold_time;
        case OpenHold::writing:
            if (!_flicker_from) return std::nullopt;
            return _detector.parameters().write_open_hold_time;
    }
    return std::nullopt;
}

bool AutoRecorder::_lifted(double seconds) const {
    return _detector.open_turns() >= 2 && seconds - *_detector.open_since() >= _detector.parameters().min_lift_time;
}

Record AutoRecorder::update(const IVCurve& curve, double seconds) {
    const ContactState state = _detector.update(curve, seconds);
    if (!_first_seen) _first_seen = seconds;
    // A flickering stretch ends once the probe has read as open for longer
    // than any gap of a weak load's flicker.
    const bool after_gap = !_last_contact || seconds - *_last_contact > write_flicker_gap;
    if (after_gap) {
        _flicker_from.reset();
        _leave_awaited = _rearm_after_gap = false;
    }
    if (state == ContactState::no_contact) {
        _contact_turns = _firm_turns = 0;
        _contact_from.reset();
        _firm_from.reset();
        return _update_open(seconds);
    }
    bool left_written = false;
    _open_hold_left.reset();
    _last_contact = seconds;
    if (!_contact_from) _contact_from = seconds;
    // In contact as long as a steady curve takes, whether or not it settled.
    const ContactDetectorParameters& parameters = _detector.parameters();
    const bool held_contact =
        ++_contact_turns >= parameters.steady_turns && seconds - *_contact_from >= parameters.min_steady_time;
    if (held_contact) _last_held_contact = seconds;
    if (_detector.open_score() > firm_contact_factor * parameters.steadiness_threshold) {
        if (!_firm_from) _firm_from = seconds;
        ++_firm_turns;
    } else {
        _firm_from.reset();
        _firm_turns = 0;
    }
    // A firm contact as long as a steady one, under the settings the open
    // pin was written at and unlike the curve saved for it, is another pin:
    // the probe has left the written one.
    const bool like_written =
        _written_curve && _comparator.compare_ivc(*_written_curve, curve) < parameters.steadiness_threshold;
    if (_rearm_after_gap && _firm_turns >= parameters.steady_turns &&
        seconds - *_firm_from >= parameters.min_steady_time && _detector.open_curve() == _written_open_curve &&
        !like_written) {
        _armed = true;
        _leave_awaited = _rearm_after_gap = false;
        left_written = true;
    }
    // A pin written by holding flickers on under the probe, and its contacts
    // may last as long as a steady one: only a contact after a gap (the probe
    // lifted) shows that the probe has left it.
    const bool left_open_pin = _holding && _held_open && (_open_hold != OpenHold::writing || after_gap || left_written);
    if (left_open_pin) _holding = false;
    _follow_flicker(seconds, held_contact);
    // The walk leaves the open pin with this curve: the next one may record
    // on the pin now touched.
    if (state != ContactState::steady || !_armed || left_open_pin) return Record::none;
    _armed = false;
    _holding = true;
    _held_open = false;
    _last_record = seconds;
    _flicker_from.reset();
    return Record::contact;
}

void AutoRecorder::_follow_flicker(double seconds, bool held_contact) {
    if (held_contact) {
        // A pin that reads as contact, not as open.
        _flicker_from.reset();
        return;
    }
    // Only after the lift that re-armed the recorder, or after the probe left
    // a pin written by holding or by hand: resting on the pin just written
    // never counts.
    if (!_flicker_from && _armed && !_holding && !_leave_awaited) _flicker_from = seconds;
    if (_open_hold == OpenHold::writing) _open_hold_left = _shown_write_hold_left(seconds);
}

std::optional<double> AutoRecorder::_shown_write_hold_left(double seconds) const {
    if (!_flicker_from) return std::nullopt;
    const double counted = seconds - *_flicker_from;
    // The bounce of an ordinary touch opens a stretch too, and a steady
    // contact ends it well before a flicker gap has passed: the countdown
    // shows once the stretch has outlived that.
    if (counted < write_flicker_gap) return std::nullopt;
    return std::max(0.0, _detector.parameters().write_open_hold_time - counted);
}

Record AutoRecorder::_update_open(double seconds) {
    // Off a pin that flickers, a lift of the minimum time does not show that
    // the probe has left it; a gap does, and clears the wait.
    if (_lifted(seconds) && !_rearm_after_gap) {
        _armed = true;
        if (!_held_open) _holding = false;
    }
    const std::optional<double> hold = _holding ? std::nullopt : _hold_time();
    if (!hold) {
        _open_hold_left.reset();
        return Record::none;
    }
    double start = 0.0;
    if (_open_hold == OpenHold::writing) {
        // From the start of the flickering stretch, not restarted by each of
        // its contacts.
        start = *_flicker_from;
    } else {
        // From the end of the last contact as long as a steady one, as the
        // contact of a weak load flickers over the hold.
        start =
            std::max({*_first_seen, _last_record.value_or(*_first_seen), _last_held_contact.value_or(*_first_seen)});
    }
    const double left = *hold - (seconds - start);
    if (left > 0) {
        _open_hold_left = _open_hold == OpenHold::writing ? _shown_write_hold_left(seconds) : left;
        return Record::none;
    }
    _open_hold_left.reset();
    _last_record = seconds;
    _flicker_from.reset();
    _holding = _held_open = true;
    if (_open_hold == OpenHold::writing) {
        // Still on the flickering pin: neither its contacts nor its open
        // curves may record the next one before the probe leaves it.
        _armed = false;
        _leave_awaited = _rearm_after_gap = true;
        _written_open_curve = _detector.open_curve();
        _written_curve.reset();
    }
    return Record::open;
}

void AutoRecorder::wait_for_leave() {
    _flicker_from.reset();
    _open_hold_left.reset();
    _leave_awaited = true;
}

void AutoRecorder::resume_after_write(double seconds, std::optional<IVCurve> written) {
    if (_last_contact) _last_contact = seconds;
    if (!_rearm_after_gap) return;
    _written_open_curve = _detector.open_curve();
    _written_curve = std::move(written);
}

void AutoRecorder::rearm() {
    _detector.reset();
    _first_seen.reset();
    _last_contact.reset();
    _last_held_contact.reset();
    _contact_from.reset();
    _firm_from.reset();
    _contact_turns = _firm_turns = 0;
    _armed = true;
    _holding = false;
    _flicker_from.reset();
    _leave_awaited = _rearm_after_gap = false;
    _written_curve.reset();
    _last_record.reset();
    _open_hold_left.reset();
}

}  // namespace ivora
