// Hands-free probing: live curves into the recorder, records into the plan.
#include "session/auto_probe.h"

#include "core/errors.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_plan.h"
#include "session/bench_session.h"

#include <QCoreApplication>
#include <QTimer>

namespace ivora {

namespace {

void check_parameters(const ContactDetectorParameters& parameters) {
    if (parameters.steady_turns < 2) {
        throw ValueError("Steadiness needs at least 2 curves, not " + std::to_string(parameters.steady_turns));
    }
}

}  // namespace

AutoProbe::AutoProbe(BenchSession& session, std::unique_ptr<IVCComparator> comparator,
                     const ContactDetectorParameters& parameters, QObject* parent)
    : QObject(parent), _session(session), _comparator(std::move(comparator)), _parameters(parameters) {
    check_parameters(parameters);
    _clock.start();
    connect(&_session, &BenchSession::curve_measured, this, &AutoProbe::_take_curve);
}

AutoProbe::~AutoProbe() = default;

void AutoProbe::set_enabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_recorder) _recorder->rearm();
    emit enabled_changed(enabled);
    emit state_changed();
}

void AutoProbe::set_parameters(const ContactDetectorParameters& parameters) {
    check_parameters(parameters);
    _parameters = parameters;
    // The next curve builds a recorder with them.
    _recorder.reset();
    _settings.reset();
    emit state_changed();
}

ContactState AutoProbe::state() const {
    return _enabled && _recorder ? _recorder->detector().state() : ContactState::no_contact;
}

double AutoProbe::fill() const {
    return _enabled && _recorder ? _recorder->detector().fill() : 0.0;
}

bool AutoProbe::waiting_for_lift() const {
    return _enabled && _recorder && !_recorder->armed();
}

QString AutoProbe::state_text(ContactState state) {
    switch (state) {
        case ContactState::no_contact:
            return QCoreApplication::translate("t", "нет контакта");
        case ContactState::settling:
            return QCoreApplication::translate("t", "установление");
        case ContactState::steady:
            return QCoreApplication::translate("t", "устойчиво");
    }
    return {};
}

void AutoProbe::_take_curve(const IVCurve& curve, const MeasurementSettings& settings) {
    if (!_enabled || _session.work_mode() != WorkMode::write) return;
    _follow_settings(settings);
    const bool record = _recorder->update(curve, _clock.elapsed() / 1000.0);
    emit state_changed();
    // Later, so that the session finishes the turn that brought the curve first.
    if (record) QTimer::singleShot(0, this, &AutoProbe::_record);
}

void AutoProbe::_follow_settings(const MeasurementSettings& settings) {
    if (_settings == settings) return;
    _settings = settings;
    const auto [voltage_amplitude, current_amplitude] = _session.product().adjust_noise_amplitude(settings);
    _comparator->set_min_ivc(voltage_amplitude, current_amplitude);
    if (_recorder) {
        // Curves of other settings do not compare; the wait for a lift stays.
        _recorder->detector().set_measurement_settings(settings);
    } else {
        _recorder = std::make_unique<AutoRecorder>(*_comparator, _parameters, settings);
    }
}

void AutoProbe::_record() {
    if (!_enabled || _session.work_mode() != WorkMode::write || _session.plan().pin_count() == 0) return;
    const int pin = _session.plan().get_current_index();
    try {
        _session.save_current_pin(_session.plan().get_current_pin().comment.value_or(""));
    } catch (const RuntimeError&) {
        // The device was lost; the session shows it and the touch goes unrecorded.
        return;
    }
    emit pin_recorded(pin, true);
    // Past the last pin a touch would overwrite the first pin's reference.
    if (pin + 1 == static_cast<int>(_session.plan().pin_count())) {
        set_enabled(false);
        emit all_pins_recorded();
        return;
    }
    _session.go_next_pin();
}

}  // namespace ivora
