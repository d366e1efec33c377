// Settings, readiness and frame-by-frame reading of the Kelt hardware measurer.
#include "kelt/iv_measurer_kelt10.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/number_format.h"
#include "kelt/port_access.h"
#include "kelt/safe_open.h"
#include "measurers/curve_processing.h"

#include <QCoreApplication>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ivora {

namespace {

using Clock = std::chrono::steady_clock;

struct ResistanceMode {
    int ohms;
    std::uint32_t mode;
};

// The only internal resistances of this hardware, one per current sensor mode.
constexpr ResistanceMode resistance_modes[] = {
    {475, kelt::CURRENT_SENSE_MODE_I_HIGH},
    {4750, kelt::CURRENT_SENSE_MODE_I_MID},
    {47500, kelt::CURRENT_SENSE_MODE_I_LOW},
};

std::string decode_identity_text(const std::uint8_t (&field)[16]) {
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(reinterpret_cast<const char*>(field), sizeof field, &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        throw ValueError("Identity text of the Kelt device is not valid UTF-8");
    }
    return QString(text).remove(QChar(0)).toStdString();
}

std::uint32_t sensor_mode_for(const MeasurementSettings& settings) {
    const double ohms = std::trunc(settings.internal_resistance);
    for (const auto& entry : resistance_modes) {
        if (ohms == entry.ohms) return entry.mode;
    }
    throw ValueError(
        "Corvane Kelt measurer has only three internal resistances:                    "
        "475 Ohm, 4750 Ohm and 47500 Ohm. Got internal resistance " +
        format_number(settings.internal_resistance) + " Ohm.");
}

// A delay whose product with the rate is not whole is cut to whole samples.
std::uint32_t charge_points_for(const MeasurementSettings& settings) {
    if (!settings.precharge_delay) return 0;
    const double points = std::trunc(*settings.precharge_delay * settings.sampling_rate);
    if (!(points >= 0 && points <= std::numeric_limits<std::uint32_t>::max())) {
        throw ValueError("Invalid value for precharge delay: " + format_number(*settings.precharge_delay));
    }
    return static_cast<std::uint32_t>(points);
}

double resistance_for(std::uint32_t mode) {
    for (const auto& entry : resistance_modes) {
        if (mode == entry.mode) return entry.ohms;
    }
    throw ValueError("Got unexpected current_sensor_mode from Kelt Device: " + std::to_string(mode));
}

// The operator's words for a failed call, once the port itself looks sound.
std::string reason_for_call_failure(const Error& error) {
    const char* text = dynamic_cast<const NotImplementedError*>(&error)
                           ? QT_TRANSLATE_NOOP("t", "Прибор не поддерживает нужную команду")
                       : dynamic_cast<const ValueError*>(&error)
                           ? QT_TRANSLATE_NOOP("t", "Прибор отклонил запрос измерения")
                       : dynamic_cast<const OsError*>(&error) ? QT_TRANSLATE_NOOP("t", "Ошибка порта прибора")
                                                              : QT_TRANSLATE_NOOP("t", "Прибор не отвечает");
    return QCoreApplication::translate("t", text).toStdString();
}

// How long a measurement takes: its pre-charge and the probe periods the
// device runs for one curve. No status question before then can say yes.
Clock::duration measurement_time(const kelt::MeasurementSettingsResponse& record) {
    const double points = static_cast<double>(IVMeasurerKelt10::periods_per_measurement) * record.number_points +
                          record.number_charge_points;
    const double seconds = points / std::max(1.0f, record.sampling_rate);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

template <typename Operation>
auto IVMeasurerKelt10::_guarded(Operation operation, bool values_lose_device) {
    try {
        return operation();
    } catch (const DeviceLostError&) {
        throw;
    } catch (const ValueError& error) {
        if (!values_lose_device) throw;
        _lose_device(error);
    } catch (const RuntimeError& error) {
        _lose_device(error);
    } catch (const OsError& error) {
        _lose_device(error);
    }
}

void IVMeasurerKelt10::_lose_device(const Error& error) {
    close_device();
    // Closed first: the port check must not find this measurer's own lock.
    const auto port_problem = describe_port_state(check_port(url), url);
    const std::string reason = port_problem ? *port_problem : reason_for_call_failure(error);
    _set_lost_reason(reason);
    throw DeviceLostError(error.what(), reason);
}

const kelt::MeasurementSettingsResponse& IVMeasurerKelt10::_record() const {
    if (_settings_record) return *_settings_record;
    // Closed since the last loss: its reason still holds, and the port is not probed again.
    const std::string& reason = lost_reason();
    throw DeviceLostError("Device is not opened", reason.empty() ? reason_for_call_failure(RuntimeError()) : reason);
}

IVMeasurerKelt10::IVMeasurerKelt10(std::string url_, std::string name, std::string config, bool defer_open)
    : IVMeasurerBase(std::move(url_), std::move(name), defer_open), _config(std::move(config)), _device(url, true) {
    // A configuration that is wrong stays wrong whatever device comes; only
    // the device is checked at every opening.
    read_device_config(_config);
    if (!defer_open) open_device();
}

MeasurementSettings IVMeasurerKelt10::default_settings() {
    return MeasurementSettings(10000, 475.0, 5.0, 100, 0.0);
}

void IVMeasurerKelt10::open_device() {
    try {
        // The check's own connection is closed as soon as its result is dropped.
        open_device_safe(url, _config, [](int level, const std::string& text) { kelt_log(level, text); });
    } catch (const SafeOpenError& error) {
        // Absent, busy or not the device this program drives: nothing is opened.
        const std::string reason = refusal_reason(error, url);
        _set_lost_reason(reason);
        throw DeviceLostError(error.what(), reason);
    }
    _guarded([&] {
        _device.open();
        set_settings(default_settings());
    });
    _set_lost_reason({});
}

void IVMeasurerKelt10::close_device() {
    _settings_record.reset();
    _status_due.reset();
    _measurement_complete = false;
    try {
        _device.close();
    } catch (const Error&) {
        // A failing close (of any result code) still leaves the handle closed,
        // which is all that matters here: closing never fails.
    }
}

bool IVMeasurerKelt10::reconnect() {
    close_device();
    try {
        open_device();
        return true;
    } catch (const DeviceLostError& error) {
        qCDebug(ivoraLog) << "Reconnecting" << QString::fromStdString(url) << "failed:" << error.what();
    }
    return false;
}

void IVMeasurerKelt10::set_settings(const MeasurementSettings& settings) {
    _guarded(
        [&] {
            kelt::MeasurementSettingsRequest record =
                _settings_record ? *_settings_record : _device.get_measurement_settings();
            if (settings.sampling_rate < 100 || settings.sampling_rate > 2000000) {
                throw ValueError("Invalid value for sampling rate: " + std::to_string(settings.sampling_rate) +
                                 ". Should be in [100, 2000000]");
            }
            record.sampling_rate = static_cast<float>(settings.sampling_rate);
            record.max_voltage = static_cast<float>(settings.max_voltage);
            record.probe_signal_frequency = static_cast<float>(settings.probe_signal_frequency);
            const double frequency = std::trunc(record.probe_signal_frequency);
            if (frequency < 1 || frequency > 100000 || frequency > record.sampling_rate / 5.0) {
                throw ValueError(
                    "Invalid value for probe signal frequency: " + format_number(record.probe_signal_frequency) +
                    ". Should be in [1, 100000]                             "
                    "and also should be much less than sampling rate.");
            }
            record.current_sensor_mode = sensor_mode_for(settings);
            record.number_points = static_cast<std::uint32_t>(settings.sampling_rate / settings.probe_signal_frequency);
            record.number_charge_points = charge_points_for(settings);
            record.output_mode = kelt::OUT_MODE_PROBE_SIGNAL_CONTINUOUS;
            _device.set_measurement_settings(record);
            // Read back once: the device may hold the values otherwise than sent.
            _settings_record = _device.get_measurement_settings();
        },
        false);
}

MeasurementSettings IVMeasurerKelt10::get_settings() {
    return _guarded([&] {
        const kelt::MeasurementSettingsResponse& record = _record();
        const double resistance = resistance_for(record.current_sensor_mode);
        std::optional<double> precharge_delay;
        const double delay = static_cast<double>(record.number_charge_points) / record.sampling_rate;
        if (std::trunc(delay) != 0) precharge_delay = delay;
        return MeasurementSettings(record.sampling_rate, resistance, record.max_voltage, record.probe_signal_frequency,
                                   precharge_delay);
    });
}

IVMeasurerIdentityInformation IVMeasurerKelt10::get_identity_information() {
    return _guarded(
        [&] {
            _record();  // a closed device fails with the reason it was lost for, and is not probed
            const kelt::GetIdentityInformationResponse identity = _device.get_identity_information();
            const kelt::GetDeviceRankResponse rank = _device.get_device_rank();
            const std::string controller = decode_identity_text(identity.controller_name);
            return IVMeasurerIdentityInformation{
                decode_identity_text(identity.manufacturer),
                decode_identity_text(identity.product_name),
                controller,
                {identity.hardware_major, identity.hardware_minor, identity.hardware_bugfix},
                {identity.firmware_major, identity.firmware_minor, identity.firmware_bugfix},
                controller,
                static_cast<int>(rank.rank),
                identity.serial_number};
        },
        false);
}

void IVMeasurerKelt10::trigger_measurement() {
    if (is_freezed()) return;
    _guarded([&] {
        const Clock::duration duration = measurement_time(_record());
        _device.start_measurement();
        _status_due = Clock::now() + duration;
        _measurement_complete = false;
    });
}

bool IVMeasurerKelt10::measurement_is_ready() {
    if (is_freezed()) return false;
    if (_measurement_complete) return true;
    // Before its time no measurement can be complete, and after a "not yet" the
    // next question waits a while: a loop that asks at every turn costs a
    // serial exchange per turn otherwise.
    if (_status_due && Clock::now() < *_status_due) return false;
    return _guarded([&] {
        _record();  // a closed device fails without a call
        _measurement_complete = _device.check_measurement_status().is_complete();
        if (!_measurement_complete) _status_due = Clock::now() + status_interval;
        return _measurement_complete;
    });
}

std::chrono::nanoseconds IVMeasurerKelt10::time_until_ready() const {
    if (_measurement_complete || !_status_due || is_freezed()) return {};
    return std::max(std::chrono::nanoseconds{}, std::chrono::nanoseconds(*_status_due - Clock::now()));
}

void IVMeasurerKelt10::calibrate() {
    _guarded([&] { _device.start_autocalibration(); }, false);
}

IVCurve IVMeasurerKelt10::get_last_iv_curve(bool raw) {
    IVCurve curve = _guarded([&] {
        const kelt::MeasurementSettingsResponse record = _record();
        const std::size_t n = record.number_points;
        // Frame numbers are 16 bits wide; a larger count can only be a garbled
        // record, and must not become a huge allocation.
        if (n > max_frames * frame_size)
            throw RuntimeError("Device reports " + std::to_string(n) + " points per curve");
        const std::size_t frames = (n + frame_size - 1) / frame_size;
        std::vector<double> currents, voltages;
        currents.reserve(frames * frame_size);
        voltages.reserve(frames * frame_size);
        for (std::size_t k = 0; k < frames; ++k) {
            const kelt::GetMeasurementResponse frame = _device.get_measurement(static_cast<std::uint16_t>(k));
            currents.insert(currents.end(), std::begin(frame.current), std::end(frame.current));
            voltages.insert(voltages.end(), std::begin(frame.voltage), std::end(frame.voltage));
        }
        currents.resize(n);
        voltages.resize(n);
        for (double& current : currents) current /= 1000.0;  // the device reports milliamperes
        IVCurve result(std::move(currents), std::move(voltages));
        if (raw) return result;
        if (record.probe_signal_frequency > interpolation_threshold_hz) {
            result = interpolate_curve(result, normal_num_points);
        }
        return smooth_curve(std::move(result), smoothing_kernel_size);
    });
    return _cache_curve(std::move(curve));
}

}  // namespace ivora
