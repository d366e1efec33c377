// Answers of the simulated measurer and the curves of its loads.
#include "simulated_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace ivora::kelt_sim {

namespace wire = kelt_wire;

namespace {

const double pi = std::acos(-1.0);

template <typename Record>
Reply ok(const Record& record) {
    Reply reply{false, false, {wire::STATUS_OK}};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    reply.payload.insert(reply.payload.end(), bytes, bytes + sizeof(Record));
    return reply;
}

Reply status_only(std::uint8_t status) {
    return Reply{false, false, {status}};
}

template <std::size_t N>
void put_text(std::uint8_t (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

double internal_resistance(std::uint32_t mode) {
    switch (mode) {
        case kelt::CURRENT_SENSE_MODE_I_LOW:
            return 47500;
        case kelt::CURRENT_SENSE_MODE_I_MID:
            return 4750;
        case kelt::CURRENT_SENSE_MODE_I_HIGH:
            return 475;
        default:
            return INFINITY;  // isolated: no current flows
    }
}

// Voltage across a diode fed from `source` through `resistance`, by bisection.
double diode_voltage(double source, double resistance) {
    const double saturation = 1e-9, thermal = 0.05;
    double low = std::min(source, 0.0), high = std::max(source, 0.0);
    for (int step = 0; step < 60; ++step) {
        const double v = 0.5 * (low + high);
        const double excess = (source - v) / resistance - saturation * (std::exp(v / thermal) - 1);
        (excess > 0 ? low : high) = v;
    }
    return 0.5 * (low + high);
}

bool settings_are_acceptable(const kelt::MeasurementSettingsRequest& s) {
    return s.sampling_rate >= 100 && s.sampling_rate <= 2000000 && s.probe_signal_frequency >= 1 &&
           s.probe_signal_frequency <= 100000 && s.number_points >= s.MIN_NUMBER_POINTS &&
           s.number_points <= s.MAX_NUMBER_POINTS && s.max_voltage >= 0 && s.max_voltage <= 20 &&
           s.current_sensor_mode <= kelt::CURRENT_SENSE_MODE_I_HIGH &&
           s.output_mode <= kelt::OUT_MODE_PROBE_SIGNAL_WITH_GROUNDING;
}

}  // namespace

std::optional<std::pair<std::string, Fault>> parse_fault(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) return std::nullopt;
    const std::string command = text.substr(0, equals);
    if (command != "any" && !wire::command_from_name(command)) return std::nullopt;
    std::string mode = text.substr(equals + 1);
    Fault fault{FaultMode::error, 0};
    if (const auto at = mode.find('@'); at != std::string::npos) {
        try {
            fault.after = std::stoi(mode.substr(at + 1));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        mode.resize(at);
    }
    const std::map<std::string, FaultMode> modes{{"refuse", FaultMode::refuse},
                                                 {"unimplemented", FaultMode::unimplemented},
                                                 {"error", FaultMode::error},
                                                 {"silent", FaultMode::silent},
                                                 {"drop", FaultMode::drop}};
    const auto found = modes.find(mode);
    if (found == modes.end()) return std::nullopt;
    fault.mode = found->second;
    return std::make_pair(command, fault);
}

SimulatedDevice::SimulatedDevice(DeviceIdentity identity, Load load, double value, double noise, unsigned seed)
    : _identity(std::move(identity)), _load(load), _value(value), _noise_level(noise), _random(seed) {
    _settings.sampling_rate = 10000;
    _settings.probe_signal_frequency = 100;
    _settings.number_points = 100;
    _settings.max_voltage = 5;
    _settings.current_sensor_mode = kelt::CURRENT_SENSE_MODE_I_HIGH;
    _settings.output_mode = kelt::OUT_MODE_PROBE_SIGNAL_CONTINUOUS;
    _calibration.adc_mult = 1;
    _calibration.current_sense1_mult = _calibration.current_sense2_mult = _calibration.current_sense3_mult = 1;
}

Reply SimulatedDevice::handle(const wire::Frame& request) {
    const std::string name = wire::command_name(request.command);
    if (auto reply = _fault_reply(request.command)) return *reply;
    Reply reply = _answer(request.command, request.payload);
    ++_answered[name];
    ++_answered["any"];
    return reply;
}

std::optional<Reply> SimulatedDevice::_fault_reply(std::uint8_t command) {
    for (const std::string& key : {wire::command_name(command), std::string("any")}) {
        const auto found = _faults.find(key);
        if (found == _faults.end() || _answered[key] < found->second.after) continue;
        switch (found->second.mode) {
            case FaultMode::refuse:
                return status_only(wire::STATUS_REFUSED);
            case FaultMode::unimplemented:
                return status_only(wire::STATUS_NOT_IMPLEMENTED);
            case FaultMode::error:
                return status_only(wire::STATUS_FAILED);
            case FaultMode::silent:
                return Reply{true, false, {}};
            case FaultMode::drop:
                return Reply{true, true, {}};
        }
    }
    return std::nullopt;
}

Reply SimulatedDevice::_answer(std::uint8_t command, const std::vector<std::uint8_t>& payload) {
    switch (command) {
        case wire::PING:
            return status_only(wire::STATUS_OK);
        case wire::GET_IDENTITY: {
            kelt::GetIdentityInformationResponse identity{};
            put_text(identity.manufacturer, _identity.manufacturer);
            put_text(identity.product_name, _identity.product);
            put_text(identity.controller_name, _identity.controller);
            identity.hardware_major = static_cast<std::uint8_t>(_identity.hardware[0]);
            identity.hardware_minor = static_cast<std::uint8_t>(_identity.hardware[1]);
            identity.hardware_bugfix = static_cast<std::uint16_t>(_identity.hardware[2]);
            identity.bootloader_major = 1;
            identity.firmware_major = static_cast<std::uint8_t>(_identity.firmware[0]);
            identity.firmware_minor = static_cast<std::uint8_t>(_identity.firmware[1]);
            identity.firmware_bugfix = static_cast<std::uint16_t>(_identity.firmware[2]);
            identity.serial_number = _identity.serial_number;
            return ok(identity);
        }
        case wire::GET_RANK: {
            kelt::GetDeviceRankResponse rank{};
            rank.rank = _identity.rank;
            return ok(rank);
        }
        case wire::GET_STATUS: {
            kelt::GetStatusResponse status{};
            status.temp = 25;
            return ok(status);
        }
        case wire::START_MEASUREMENT:
            _measure();
            return status_only(wire::STATUS_OK);
        case wire::CHECK_MEASUREMENT: {
            kelt::CheckMeasurementStatusResponse status{};
            status.ready_status =
                _measurement_complete() ? status.MEASUREMENT_COMPLETE : status.MEASUREMENT_NOT_COMPLETE;
            return ok(status);
        }
        case wire::GET_FRAME:
            return _get_frame(payload);
        case wire::GET_SETTINGS:
            return ok(_settings);
        case wire::SET_SETTINGS:
            return _set_settings(payload);
        case wire::GET_CALIBRATION:
            return ok(_calibration);
        case wire::SET_CALIBRATION:
            if (payload.size() != sizeof _calibration) return status_only(wire::STATUS_FAILED);
            std::memcpy(&_calibration, payload.data(), sizeof _calibration);
            return status_only(wire::STATUS_OK);
        case wire::AUTOCALIBRATE: {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return ok(kelt::StartAutocalibrationResponse{kelt::StartAutocalibrationResponse::CALIBRATION_OK});
        }
        case wire::GET_PROFILE: {
            Reply reply = status_only(wire::STATUS_OK);
            reply.payload.insert(reply.payload.end(), _profile.begin(), _profile.end());
            return reply;
        }
        case wire::SET_PROFILE:
            _profile.assign(payload.begin(), payload.end());
            return status_only(wire::STATUS_OK);
        default:
            return status_only(wire::STATUS_NOT_IMPLEMENTED);  // raw converter codes among them
    }
}

Reply SimulatedDevice::_set_settings(const std::vector<std::uint8_t>& payload) {
    kelt::MeasurementSettingsRequest settings{};
    if (payload.size() != sizeof settings) return status_only(wire::STATUS_FAILED);
    std::memcpy(&settings, payload.data(), sizeof settings);
    if (!settings_are_acceptable(settings)) return status_only(wire::STATUS_REFUSED);
    // A measurement under way runs to its end with the settings it started with.
    _settings = settings;
    return status_only(wire::STATUS_OK);
}

Reply SimulatedDevice::_get_frame(const std::vector<std::uint8_t>& payload) {
    constexpr int frame_size = kelt::GetMeasurementRequest::FRAME_SIZE;
    kelt::GetMeasurementRequest request{};
    if (payload.size() != sizeof request) return status_only(wire::STATUS_FAILED);
    std::memcpy(&request, payload.data(), sizeof request);
    if (request.frame_number * frame_size >= static_cast<int>(kelt::MeasurementSettingsRequest::MAX_NUMBER_POINTS)) {
        return status_only(wire::STATUS_REFUSED);
    }
    kelt::GetMeasurementResponse frame{};
    for (int k = 0; k < frame_size; ++k) {
        const std::size_t point = static_cast<std::size_t>(request.frame_number) * frame_size + k;
        if (point >= _voltages.size()) break;
        frame.voltage[k] = _voltages[point];
        frame.current[k] = _currents[point];
    }
    return ok(frame);
}

// A measurement takes the pre-charge and two probe periods.
bool SimulatedDevice::_measurement_complete() const {
    return _ready_at && Clock::now() >= *_ready_at;
}

double SimulatedDevice::_unit_noise() {
    return std::uniform_real_distribution<double>(-1.0, 1.0)(_random);
}

SimulatedDevice::Contact SimulatedDevice::_contact() {
    if (_script.empty()) return {_load, _value};
    const auto now = Clock::now();
    if (!_script_start) _script_start = now;
    const auto at = step_at(_script, std::chrono::duration<double>(now - *_script_start).count());
    if (!at || !at->step->load) {
        _touch.reset();
        return {Load::open, 0};
    }
    if (_touch != at->index) {
        _touch = at->index;
        _bounce_count = _bounces_left = std::uniform_int_distribution<int>(2, 4)(_random);
    }
    if (_bounces_left > 0) {
        // A touch starts in partial contact; then the probe bounces at random
        // between no contact and partial contacts of 300 Ohm to 100 kOhm.
        const bool first = _bounces_left-- == _bounce_count;
        constexpr double bounce_noise = 5;
        if (!first && std::bernoulli_distribution(0.5)(_random)) return {Load::open, 0, 0, bounce_noise};
        const double series = std::pow(10.0, std::uniform_real_distribution<double>(2.5, 5.0)(_random));
        return {*at->step->load, at->step->value, series, bounce_noise};
    }
    return {*at->step->load, at->step->value};
}

// The current through the probe for a source voltage behind `resistance`
// (internal and contact resistance in series); the device sees the source
// less the drop over its internal resistance.
void SimulatedDevice::_measure() {
    const auto& s = _settings;
    const Contact contact = _contact();
    const double amplitude = s.max_voltage, omega = 2 * pi * s.probe_signal_frequency;
    const double internal = internal_resistance(s.current_sensor_mode);
    const double resistance = internal + contact.series_resistance;
    const double current_scale = std::isfinite(internal) ? amplitude / internal : 0.0;
    const double noise = _noise_level * contact.noise_factor;
    _voltages.assign(s.number_points, 0.0f);
    _currents.assign(s.number_points, 0.0f);
    for (std::uint32_t k = 0; k < s.number_points; ++k) {
        const double phase = omega * k / s.sampling_rate;
        const double source = amplitude * std::sin(phase);
        double i = 0;
        if (!std::isfinite(internal) || contact.load == Load::open) {
            // isolated or lifted: no current flows
        } else if (contact.load == Load::resistor) {
            i = source / (resistance + contact.value);
        } else if (contact.load == Load::short_circuit) {
            i = source / resistance;
        } else if (contact.load == Load::capacitor) {
            const double reactance = 1.0 / (omega * contact.value);
            i = amplitude / std::hypot(resistance, reactance) * std::sin(phase + std::atan2(reactance, resistance));
        } else if (contact.load == Load::diode) {
            i = (source - diode_voltage(source, resistance)) / resistance;
        }
        const double v = std::isfinite(internal) ? source - i * internal : source;
        _voltages[k] = static_cast<float>(v + amplitude * noise * _unit_noise());
        _currents[k] = static_cast<float>(1000.0 * (i + current_scale * noise * _unit_noise()));
    }
    const double seconds = s.number_charge_points / s.sampling_rate + 2.0 / s.probe_signal_frequency + _extra_seconds;
    _ready_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace ivora::kelt_sim
