// Hands-free probing: live curves into the recorder, records into the plan.
#include "session/auto_probe.h"

#include "core/errors.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_plan.h"
#include "measurement/test_run.h"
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
    connect(&_session.loop(), &BenchLoop::curve_measured, this, &AutoProbe::_take_curve);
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
    if (!_probing()) return;
    _follow_settings(settings);
    const bool record = _recorder->update(curve, _clock.elapsed() / 1000.0);
    emit state_changed();
    // Later, so that the session finishes the turn that brought the curve first.
    if (record) QTimer::singleShot(0, this, &AutoProbe::_record);
}

void AutoProbe::_follow_settings(const MeasurementSettings& settings) {
    if (_settings == settings) return;
    _settings = settings;
    const auto [voltage_amplitude, current_amplitude] = _session.loop().product().adjust_noise_amplitude(settings);
    _comparator->set_min_ivc(voltage_amplitude, current_amplitude);
    if (_recorder) {
        // Curves of other settings do not compare; the wait for a lift stays.
        _recorder->detector().set_measurement_settings(settings);
    } else {
        _recorder = std::make_unique<AutoRecorder>(*_comparator, _parameters, settings);
    }
}

bool AutoProbe::_probing() const {
    return _enabled && (_session.work_mode() == WorkMode::write || _session.work_mode() == WorkMode::test);
}

void AutoProbe::_record() {
    if (!_probing() || _session.plan().pin_count() == 0) return;
    const int pin = _session.plan().get_current_index();
    const bool writing = _session.work_mode() == WorkMode::write;
    try {
        if (writing) {
            _session.save_current_pin(_session.plan().get_current_pin().comment.value_or(""));
        } else {
            _session.record_current_pin();
        }
    } catch (const Error&) {
        // A lost device (the session shows it) or a pin without a reference
        // to test against: the touch goes unrecorded.
        return;
    }
    emit pin_recorded(pin, writing || _session.test_run().verdict(static_cast<std::size_t>(pin)) == Verdict::pass);
    const std::optional<int> next = writing ? _next_pin_to_write(pin) : _next_pin_to_test(pin);
    if (!next) {
        set_enabled(false);
        emit all_pins_recorded();
        return;
    }
    _session.go_pin(*next);
}

std::optional<int> AutoProbe::_next_pin_to_write(int pin) const {
    // Past the last pin a touch would overwrite the first pin's reference.
    if (pin + 1 == static_cast<int>(_session.plan().pin_count())) return std::nullopt;
    return pin + 1;
}

std::optional<int> AutoProbe::_next_pin_to_test(int pin) const {
    const TestRun& run = _session.test_run();
    const std::size_t count = run.pin_count();
    for (std::size_t step = 1; step < count; ++step) {
        const std::size_t candidate = (static_cast<std::size_t>(pin) + step) % count;
        if (!run.result(candidate) && run.pin(candidate).get_reference_measurement())
            return static_cast<int>(candidate);
    }
    return std::nullopt;
}

}  // namespace ivora
