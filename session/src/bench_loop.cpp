// The bench loop: measurers, loop turns, settings, reconnection and scoring.
#include "session/bench_loop.h"

#include "core/errors.h"
#include "measurement/channel_context.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurement/searcher.h"
#include "session/stepwise_search.h"

#include <QCoreApplication>

#include <algorithm>

namespace ivora {

BenchLoop::BenchLoop(std::unique_ptr<MeasurementSystem> msystem, std::unique_ptr<Ivora> product,
                     std::unique_ptr<IVCComparator> comparator, QObject* parent)
    : QObject(parent), _msystem(std::move(msystem)), _product(std::move(product)), _comparator(std::move(comparator)) {
    // One timer for every turn: a single-shot timer object of its own per turn
    // would be made and deleted (a posted event, a wake-up) a hundred times a second.
    _turn_timer.setSingleShot(true);
    _turn_timer.setTimerType(Qt::PreciseTimer);
    connect(&_turn_timer, &QTimer::timeout, this, &BenchLoop::_turn);
}

BenchLoop::~BenchLoop() = default;

std::size_t BenchLoop::measurer_count() const {
    return _msystem->measurers().size();
}

QString BenchLoop::measurer_name(std::size_t index) const {
    return QString::fromStdString(_msystem->measurers().at(index)->name());
}

QString BenchLoop::device_description() {
    QStringList parts;
    for (const auto& measurer : _msystem->measurers()) {
        if (measurer->is_simulated()) {
            parts << QCoreApplication::translate("t", "виртуальный");
            continue;
        }
        QString part = QString::fromStdString(measurer->url);
        _device_calls([&] {
            const IVMeasurerIdentityInformation identity = measurer->get_identity_information();
            const auto& firmware = identity.firmware_version;
            part += ": " + QString::fromStdString(identity.device_name) + ", " +
                    QCoreApplication::translate("t", "прошивка %1.%2.%3")
                        .arg(firmware[0])
                        .arg(firmware[1])
                        .arg(firmware[2]);
        });
        parts << part;
    }
    parts.removeDuplicates();
    return parts.join("; ");
}

IVMeasurerBase& BenchLoop::test_measurer() const {
    return *_msystem->measurers()[0];
}

void BenchLoop::start() {
    // A failing measurer stops the block; the loop reconnects it and the rest.
    _device_calls([&] {
        for (const auto& measurer : _msystem->measurers()) measurer->open_device();
        _read_device_identity();
    });
    _device_calls([&] { emit plot_settings_changed(_msystem->get_settings()); });
    _loop_clock.start();
    _turn_timer.start(0);
    _device_calls([&] { _show_options(_product->settings_to_options(_msystem->get_settings())); });
    _device_calls([&] { _msystem->trigger_measurements(); });
}

void BenchLoop::_turn() {
    int pause_ms = loop_pause_ms;
    std::chrono::nanoseconds ready_in{};
    if (connected()) {
        bool waiting = false, reading = false;
        _device_calls([&] {
            if (_search) {
                _search_step();
            } else {
                reading = true;
                waiting = !_read_curves();
            }
        });
        if (waiting && connected()) pause_ms = not_ready_poll_ms;
        // Also after a read: the next measurement has just been started.
        if (reading && connected()) ready_in = _msystem->time_until_ready();
    } else {
        _reconnect();
        if (!connected()) {
            pause_ms = _reconnect_pause_ms;
            _reconnect_pause_ms = std::min(2 * _reconnect_pause_ms, longest_reconnect_pause_ms);
        }
    }
    _schedule_turn(pause_ms, ready_in);
}

void BenchLoop::_schedule_turn(int pause_ms, std::chrono::nanoseconds ready_in) {
    // Counted from the last turn's due time, not from now: the turn's own work
    // and the event loop's rounding up to whole milliseconds would otherwise
    // add to every pause. A turn that ran late starts the count afresh.
    const qint64 now = _loop_clock.nsecsElapsed();
    const qint64 pause_ns = qint64{pause_ms} * 1000000;
    _turn_due_ns += pause_ns;
    if (_turn_due_ns <= now) _turn_due_ns = now + pause_ns;
    int wait_ms = static_cast<int>((_turn_due_ns - now) / 1000000);
    // Rounded up: a turn a fraction early would only find the answer still no.
    const qint64 ready_ns = std::min<qint64>(ready_in.count(), qint64{longest_ready_wait_ms} * 1000000);
    const int ready_ms = static_cast<int>((ready_ns + 999999) / 1000000);
    if (ready_ms > wait_ms) {
        wait_ms = ready_ms;
        _turn_due_ns = now + qint64{ready_ms} * 1000000;
    }
    _turn_timer.start(wait_ms);
}

bool BenchLoop::_read_curves() {
    if (!_msystem->measurements_are_ready()) return false;
    const auto& measurers = _msystem->measurers();
    CurveUpdate curves;
    curves.test = measurers[0]->get_last_cached_iv_curve();
    if (_second_probe && measurers.size() > 1) curves.ref = measurers[1]->get_last_cached_iv_curve();
    // The devices measure the next pair while this one is scored and drawn.
    _msystem->trigger_measurements();
    if (_skip_curve) {
        // Taken, perhaps, under the settings before the change.
        _skip_curve = false;
    } else {
        _take_curves(curves, measurers[0]->get_settings());
        if (_settings_for_next_curve) {
            emit plot_settings_changed(*_settings_for_next_curve);
            _settings_for_next_curve.reset();
        }
    }
    return true;
}

void BenchLoop::_read_device_identity() {
    IVMeasurerBase& measurer = *_msystem->measurers()[0];
    _device_information = measurer.get_identity_information();
    _test_measurer_identity = recorded_with_of(measurer, _device_information);
}

void BenchLoop::_reconnect() {
    if (!_msystem->reconnect()) {
        _follow_lost_reason();
        return;
    }
    _device.reset_error();
    _reconnect_pause_ms = first_reconnect_pause_ms;
    emit connection_changed(true);
    // Reopening resets a device's settings: the operator's options hold again.
    _device_calls([&] {
        _read_device_identity();
        _apply_checked_options();
        // A device first met here (absent at start-up) leaves no option checked before.
        _show_options(_product->settings_to_options(_msystem->get_settings()));
        _msystem->trigger_measurements();
    });
}

void BenchLoop::_follow_lost_reason() {
    for (const auto& measurer : _msystem->measurers()) {
        const std::string& reason = measurer->lost_reason();
        if (reason.empty()) continue;
        if (reason != _device.last_error()) {
            _device.replace_error(reason);
            emit connection_changed(false);
        }
        return;
    }
}

void BenchLoop::_device_calls(const std::function<void()>& block) {
    const bool was_connected = connected();
    const std::string reason = _device.last_error();
    _device.run(block);
    if (was_connected && !connected()) {
        _on_device_lost();
    } else if (!connected() && _device.last_error() != reason) {
        emit connection_changed(false);  // a truer reason, such as the first opening's
    }
}

void BenchLoop::device_command(const std::function<void()>& command) {
    if (!connected()) {
        throw RuntimeError(QCoreApplication::translate("t", "Нет подключения к устройству").toStdString() + ": " +
                           _device.last_error());
    }
    _device_calls(command);
    if (!connected()) throw RuntimeError(_device.last_error());
}

void BenchLoop::_on_device_lost() {
    // Reconnection applies the operator's options again, so there is nothing to restore.
    if (_search) {
        _search.reset();
        emit search_finished(false);
    }
    _test_curve.reset();
    _test_curve_settings.reset();
    if (_second_probe) _reference_curve.reset();
    _score.reset();
    _reconnect_pause_ms = first_reconnect_pause_ms;
    emit connection_changed(false);
}

void BenchLoop::_set_settings(const MeasurementSettings& settings) {
    _msystem->set_settings(settings);
    _skip_curve = true;
    _settings_for_next_curve = settings;
}

void BenchLoop::_apply_checked_options() {
    MeasurementSettings settings = _msystem->measurers()[0]->get_settings();
    _product->options_to_settings(_checked_options, settings);
    _set_settings(settings);
}

void BenchLoop::_show_options(const Options& options) {
    // Like the option buttons: a parameter without a matching option keeps its choice.
    for (const auto& [parameter, name] : options) _checked_options[parameter] = name;
    emit options_changed(options);
}

void BenchLoop::_take_curves(const CurveUpdate& curves, const MeasurementSettings& settings) {
    if (curves.test) {
        _test_curve = curves.test;
        _test_curve_settings = settings;
    }
    if (curves.ref) _reference_curve = curves.ref;
    _score.reset();
    if (_test_curve && _reference_curve) {
        _comparator->set_noise_of(*_product, settings);
        // Two live probes are two units; a reference may come from the unit that now measures.
        _comparator->set_channel_bounds(_second_probe
                                            ? ChannelBounds::two_units()
                                            : channels_between(_reference_recorded_with, _test_measurer_identity));
        _score = _comparator->compare_ivc(*_reference_curve, *_test_curve);
        emit score_updated(*_score);
    }
    emit curves_changed(settings);
    if (curves.test) emit curve_measured(*curves.test, settings);
}

void BenchLoop::show_second_probe() {
    _second_probe = true;
    if (measurer_count() < 2) _reference_curve.reset();
}

void BenchLoop::show_reference(const std::optional<Measurement>& reference,
                               const std::optional<MeasurementSettings>& settings) {
    _second_probe = false;
    if (!reference) _reference_curve.reset();
    _reference_recorded_with = reference ? reference->recorded_with : std::nullopt;
    const std::optional<MeasurementSettings> wanted = reference ? reference->settings : settings;
    _device_calls([&] {
        CurveUpdate curves;
        if (wanted) {
            _set_settings(*wanted);
            _show_options(_product->settings_to_options(*wanted));
        }
        if (reference) curves.ref = reference->ivc;
        _take_curves(curves, _msystem->measurers()[0]->get_settings());
    });
}

void BenchLoop::apply_options(const Options& options) {
    _checked_options = options;
    _device_calls([&] { _apply_checked_options(); });
}

void BenchLoop::apply_settings(const MeasurementSettings& settings) {
    device_command([&] {
        _set_settings(settings);
        _show_options(_product->settings_to_options(settings));
    });
}

MeasurementSettings BenchLoop::device_settings() {
    std::optional<MeasurementSettings> settings;
    device_command([&] { settings = _msystem->get_settings(); });
    return *settings;
}

void BenchLoop::freeze(std::size_t measurer_index, bool frozen) {
    if (measurer_index >= measurer_count()) return;
    IVMeasurerBase& measurer = *_msystem->measurers()[measurer_index];
    if (frozen) {
        measurer.freeze();
    } else {
        measurer.unfreeze();
    }
}

void BenchLoop::calibrate() {
    device_command([&] { _msystem->calibrate(); });
}

void BenchLoop::start_optimal_search() {
    start_search([this] { return std::make_unique<Searcher>(test_measurer(), _product->mparams); });
}

void BenchLoop::start_search(const std::function<std::unique_ptr<TrialSearch>()>& make_search) {
    if (_search) return;
    device_command([&] { _search = std::make_unique<StepwiseSearch>(test_measurer(), make_search()); });
    emit search_progress(0, _search->most_trials());
}

void BenchLoop::cancel_optimal_search() {
    if (!_search) return;
    const MeasurementSettings initial = _search->initial_settings();
    _search.reset();
    _device_calls([&] {
        _set_settings(initial);
        _msystem->trigger_measurements();
    });
    emit search_finished(false);
}

void BenchLoop::_search_step() {
    const int done = _search->trials_done();
    const std::optional<MeasurementSettings> chosen = _search->step();
    if (_search->trials_done() != done) emit search_progress(_search->trials_done(), _search->most_trials());
    if (!chosen) return;
    _search.reset();
    _set_settings(*chosen);
    _show_options(_product->settings_to_options(*chosen));
    _msystem->trigger_measurements();
    emit search_finished(true);
}

void BenchLoop::set_sound_enabled(bool enabled) {
    _sound_enabled = enabled;
    emit sound_enabled_changed(enabled);
}

}  // namespace ivora
