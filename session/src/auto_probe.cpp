// Hands-free probing: live curves into the recorder, records into the plan,
// the recorded pin held on the plan until the probe leaves it.
#include "session/auto_probe.h"

#include "core/errors.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_plan.h"
#include "measurement/test_run.h"
#include "session/bench_loop.h"
#include "session/bench_session.h"
#include "session/pin_writer.h"
#include "session/reference_sights.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ivora {

AutoProbe::AutoProbe(BenchSession& session, std::unique_ptr<IVCComparator> comparator,
                     const ContactDetectorParameters& parameters, QObject* parent)
    : QObject(parent), _session(session), _comparator(std::move(comparator)), _parameters(parameters) {
    check_detector_parameters(parameters);
    _clock.start();
    connect(&_session.loop(), &BenchLoop::curve_measured, this, &AutoProbe::_take_curve);
    // A pin chosen by hand ends the hold on the recorded one, and the pin
    // under the probe is not the one now shown.
    connect(&_session, &BenchSession::current_pin_changed, this, [this] {
        // The probe's own moves and writes (a save shows the pin again) end nothing.
        if (_moving_on || _writing || !_recorder) return;
        _recorder->wait_for_leave();
        if (!_held || _session.plan().get_current_index() == *_held) return;
        _held.reset();
        _next.reset();
        _recorder->release();
    });
    // What reads as open is judged against the open curves measured here.
    _session.sights().set_open_curves([this](const MeasurementSettings& settings) { return open_curve(settings); });
    connect(this, &AutoProbe::open_curve_measured, &_session.sights(), &ReferenceSights::forget);
    // The pin's settings are picked while the probe is on, unless the operator chose otherwise.
    PinWriter& writer = _session.pin_writer();
    writer.follow_auto_mode(_enabled);
    connect(this, &AutoProbe::enabled_changed, &writer, &PinWriter::follow_auto_mode);
    connect(&writer, &PinWriter::write_finished, this, [this](int pin, PinWrite outcome) {
        if (outcome == PinWrite::saved && _recorder) {
            const auto saved = _session.test_run().pin(static_cast<std::size_t>(pin)).get_reference_measurement();
            _recorder->resume_after_write(_clock.elapsed() / 1000.0,
                                          saved ? std::optional<IVCurve>(saved->ivc) : std::nullopt);
        }
        if (!_writing || _writing->first != pin) {
            // Written by key: resting on that pin must not write the next one.
            if (outcome == PinWrite::saved && _recorder) _recorder->wait_for_leave();
            return;
        }
        const bool open = _writing->second;
        _writing.reset();
        if (outcome == PinWrite::saved && _probing()) _recorded(pin, open, true);
        emit state_changed();
    });
}

AutoProbe::~AutoProbe() {
    _session.sights().set_open_curves(nullptr);
}

void AutoProbe::set_enabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // A write of the probe's own ends with it; one by key goes on.
    if (!enabled && _writing) _session.pin_writer().cancel();
    _held.reset();
    _next.reset();
    if (_recorder) _recorder->rearm();
    emit enabled_changed(enabled);
    emit state_changed();
}

void AutoProbe::set_parameters(const ContactDetectorParameters& parameters) {
    check_detector_parameters(parameters);
    _parameters = parameters;
    // The next curve builds a recorder with them.
    _recorder.reset();
    _settings.reset();
    emit state_changed();
}

ContactState AutoProbe::state() const {
    return _enabled && _recorder && !_open_unknown ? _recorder->detector().state() : ContactState::no_contact;
}

double AutoProbe::fill() const {
    if (!_enabled || !_recorder) return 0.0;
    if (const auto left = open_hold_left()) {
        const double hold =
            _recorder->open_hold() == OpenHold::writing ? _parameters.write_open_hold_time : _parameters.open_hold_time;
        return hold > 0 ? std::clamp(1.0 - *left / hold, 0.0, 1.0) : 1.0;
    }
    return _recorder->detector().fill();
}

bool AutoProbe::waiting_for_lift() const {
    return _enabled && _recorder && !_recorder->armed();
}

std::optional<double> AutoProbe::open_hold_left() const {
    return _enabled && _recorder ? _recorder->open_hold_left() : std::nullopt;
}

bool AutoProbe::open_like(int pin) const {
    const std::optional<Resolution> resolution = _session.sights().of(pin);
    return resolution && resolution->sight == Sight::open_like;
}

IVCurve AutoProbe::open_curve(const MeasurementSettings& settings) const {
    for (const auto& [measured_settings, curve] : _measured_open) {
        if (measured_settings == settings) return curve;
    }
    return open_circuit_curve(settings);
}

bool AutoProbe::open_curve_known(const MeasurementSettings& settings) const {
    if (!open_curve_needs_measuring(settings)) return true;
    return std::any_of(_measured_open.begin(), _measured_open.end(),
                       [&settings](const auto& entry) { return entry.first == settings; });
}

void AutoProbe::measure_open_curve() {
    _measuring_open = true;
    emit state_changed();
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

QString AutoProbe::status_text() const {
    if (_measuring_open) return QCoreApplication::translate("t", "поднимите щуп: измеряется обрыв");
    if (_writing && _session.pin_writer().writing())
        return QCoreApplication::translate("t", "подбор настроек точки: держите щуп");
    if (_enabled && _open_unknown) {
        return QCoreApplication::translate("t", "обрыв при этих настройках не измерен: поднимите щуп и измерьте обрыв");
    }
    if (const auto left = open_hold_left()) {
        return QCoreApplication::translate("t", "обрыв: запись через %1 с")
            .arg(static_cast<int>(std::ceil(*left - 1e-9)));
    }
    if (held_pin()) {
        return _held_open ? QCoreApplication::translate("t", "записано, коснитесь следующего вывода")
                          : QCoreApplication::translate("t", "записано, поднимите щуп");
    }
    // Air and an open pin that reads exactly as air are the same curve: the
    // open hold never writes it.
    if (_probing() && _session.work_mode() == WorkMode::write && state() == ContactState::no_contact) {
        return QCoreApplication::translate("t", "нет контакта; обрыв запишите клавишей");
    }
    return state_text(state());
}

void AutoProbe::_take_curve(const IVCurve& curve, const MeasurementSettings& settings) {
    if (_measuring_open) {
        _measuring_open = false;
        const auto same = [&settings](const auto& entry) { return entry.first == settings; };
        _measured_open.erase(std::remove_if(_measured_open.begin(), _measured_open.end(), same), _measured_open.end());
        _measured_open.emplace_back(settings, curve);
        if (_recorder && _settings == settings) _recorder->detector().set_open_curve(curve);
        if (_settings == settings) _open_unknown = false;
        emit open_curve_measured(settings);
        emit state_changed();
        return;
    }
    if (!_probing()) return;
    _follow_settings(settings);
    if (_open_unknown) {
        // Air may score as contact against the computed curve here: nothing is
        // recorded, and the status bar asks for the open curve.
        emit state_changed();
        return;
    }
    // A write, the probe's own or one by key, may search settings on the
    // pin: its curves are trials, under other settings, not touches.
    if (_writing || _session.pin_writer().writing()) {
        emit state_changed();
        return;
    }
    _recorder->set_open_hold(_open_hold());
    // The comparison library's noise amplitude and bounds hold for every
    // comparison in the process, and the loop and the reference estimates set
    // theirs: these are the live curve's, through the one channel that
    // measures now.
    _comparator->set_noise_of(_session.loop().product(), settings);
    _comparator->set_channel_bounds(ChannelBounds::one_channel());
    const Record record = _recorder->update(curve, _clock.elapsed() / 1000.0);
    _follow_lift();
    emit state_changed();
    // Later, so that the session finishes the turn that brought the curve first.
    if (record != Record::none) {
        QTimer::singleShot(0, this, [this, open = record == Record::open] { _record(open); });
    }
}

void AutoProbe::_follow_settings(const MeasurementSettings& settings) {
    if (_settings == settings) return;
    _settings = settings;
    _open_unknown = !open_curve_known(settings);
    if (_recorder) {
        // Curves of other settings do not compare; the wait for a lift stays.
        _recorder->detector().set_open_curve(open_curve(settings));
    } else {
        _recorder = std::make_unique<AutoRecorder>(*_comparator, _parameters, open_curve(settings));
    }
}

bool AutoProbe::_probing() const {
    return _enabled && (_session.work_mode() == WorkMode::write || _session.work_mode() == WorkMode::test);
}

OpenHold AutoProbe::_open_hold() {
    if (_session.plan().pin_count() == 0) return OpenHold::never;
    if (_session.work_mode() == WorkMode::write) return OpenHold::writing;
    const int pin = _session.plan().get_current_index();
    return open_like(pin) ? OpenHold::expected : OpenHold::never;
}

void AutoProbe::_record(bool open) {
    if (!_probing() || _session.plan().pin_count() == 0) return;
    const int pin = _session.plan().get_current_index();
    const bool writing = _session.work_mode() == WorkMode::write;
    try {
        if (writing) {
            // Goes on in _recorded once the writer has saved, perhaps after its settings search.
            _writing = {pin, open};
            _session.pin_writer().write(_session.plan().get_current_pin().comment.value_or(""), !open);
            emit state_changed();
        } else {
            _session.record_current_pin();
            _recorded(pin, open, false);
        }
    } catch (const Error&) {
        // A lost device (the session shows it), a search under way or a pin
        // without a reference to test against: the touch goes unrecorded.
        _writing.reset();
    }
}

void AutoProbe::_recorded(int pin, bool open, bool writing) {
    emit pin_recorded(pin, writing || _session.test_run().verdict(static_cast<std::size_t>(pin)) == Verdict::pass);
    const std::optional<int> next = writing ? _next_pin_to_write(pin) : _next_pin_to_test(pin);
    if (!next) {
        set_enabled(false);
        emit all_pins_recorded();
        return;
    }
    _held = pin;
    _held_open = open;
    _next = next;
    // The next pin of two open ones in a row reads as the air over this one:
    // no contact can end the hold, so the walk goes on at once and the next
    // open hold counts from this record.
    if (open && !writing && open_like(*next)) {
        _recorder->release();
        _move_on();
    }
    emit state_changed();
}

void AutoProbe::_follow_lift() {
    if (_held && !_recorder->holding()) _move_on();
}

void AutoProbe::_move_on() {
    const std::optional<int> next = _next;
    _held.reset();
    _next.reset();
    if (!next) return;
    // Later, as the record: the session may be in the turn that brought the
    // curve, and going to a pin can reach the device.
    QTimer::singleShot(0, this, [this, pin = *next] {
        if (!_probing() || pin >= static_cast<int>(_session.plan().pin_count())) return;
        _moving_on = true;
        _session.go_pin(pin);
        _moving_on = false;
    });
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
