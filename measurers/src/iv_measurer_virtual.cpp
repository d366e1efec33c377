// Simulated resistor and capacitor measurers.
#include "measurers/iv_measurer_virtual.h"

#include "core/errors.h"
#include "core/logging.h"
#include "measurers/curve_processing.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <thread>

namespace ivora {

IVMeasurerVirtual::IVMeasurerVirtual(std::string device_url, std::string name, bool defer_open)
    : IVMeasurerBase(std::move(device_url), std::move(name), defer_open) {
    // IVMeasurerVirtualBad passes true and opens in its own constructor, so that
    // the opening goes through its failing operations.
    if (!defer_open) open_device();
    qCDebug(ivoraLog) << "IVMeasurerVirtual created";
}

MeasurementSettings IVMeasurerVirtual::default_settings() {
    return MeasurementSettings(10000, 475.0, 5.0, 100);
}

void IVMeasurerVirtual::open_device() {
    _open = true;
    set_settings(default_settings());
}

void IVMeasurerVirtual::close_device() {
    _open = false;
}

bool IVMeasurerVirtual::reconnect() {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    open_device();
    return true;
}

void IVMeasurerVirtual::_check_open() const {
    if (!_open) throw RuntimeError("Device is not opened");
}

void IVMeasurerVirtual::set_settings(const MeasurementSettings& settings) {
    _check_open();
    _settings = settings;
}

MeasurementSettings IVMeasurerVirtual::get_settings() {
    _check_open();
    return *_settings;
}

IVMeasurerIdentityInformation IVMeasurerVirtual::get_identity_information() {
    _check_open();
    return {"Orlan", "Corvane virtual device", "Virtual IV Measurer", {0, 0, 0}, {0, 0, 0}, "Virtual", 0};
}

void IVMeasurerVirtual::calibrate() {
    _check_open();
}

IVCurve IVMeasurerVirtual::_compute_raw_curve(const MeasurementSettings& settings) {
    if (model != "resistor" && model != "capacitor") throw NotImplementedError("Unknown model " + model);
    const double f = settings.probe_signal_frequency;
    const double v = settings.max_voltage;
    const double r = settings.internal_resistance;
    const long n = f > 0 ? settings.sampling_rate / settings.probe_signal_frequency : 0;
    if (n < 2) {
        throw ValueError("Settings give " + std::to_string(n) + " points per probe period, at least 2 are needed");
    }

    const double pi = std::acos(-1.0);
    const double t_last = 1.0 / (2.0 * pi * f);
    std::vector<double> t(static_cast<std::size_t>(n)), v_in(t.size()), v_out(t.size()), i_out(t.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
        t[k] = t_last * static_cast<double>(k) / static_cast<double>(n - 1);
        v_in[k] = v * std::sin(phase + 2.0 * pi * t[k] / t_last);
    }
    if (model == "resistor") {
        for (std::size_t k = 0; k < t.size(); ++k) {
            v_out[k] = v_in[k] * nominal / (nominal + r);
            i_out[k] = v_out[k] / nominal;
        }
    } else {
        // The capacitor relaxes during each step towards the input held from its start.
        const double time_constant = nominal * r;
        for (std::size_t k = 1; k < t.size(); ++k) {
            v_out[k] = (v_out[k - 1] - v_in[k - 1]) * std::exp(-(t[k] - t[k - 1]) / time_constant) + v_in[k - 1];
            i_out[k] = (v_in[k] - v_out[k]) / r;
        }
    }

    const double voltage_amplitude = v * noise_factor;
    const double current_amplitude = v / (r + 100.0) * noise_factor;
    for (double& sample : v_out) sample += voltage_amplitude * (2.0 * _uniform() - 1.0);
    for (double& sample : i_out) sample += current_amplitude * (2.0 * _uniform() - 1.0);
    return IVCurve(std::move(i_out), std::move(v_out));
}

void IVMeasurerVirtual::trigger_measurement() {
    _check_open();
    if (is_freezed()) return;
    _ready = false;
    _last_raw_curve = _compute_raw_curve(*_settings);
    const std::chrono::duration<double> two_periods(2.0 / _settings->probe_signal_frequency);
    _ready_time = Clock::now() + std::chrono::duration_cast<Clock::duration>(two_periods);
}

bool IVMeasurerVirtual::measurement_is_ready() {
    _check_open();
    if (is_freezed()) return false;
    if (_ready_time && Clock::now() > *_ready_time) _ready = true;
    return _ready;
}

std::chrono::nanoseconds IVMeasurerVirtual::time_until_ready() const {
    if (_ready || !_ready_time || is_freezed()) return {};
    return std::max(std::chrono::nanoseconds{}, std::chrono::nanoseconds(*_ready_time - Clock::now()));
}

IVCurve IVMeasurerVirtual::get_last_iv_curve() {
    _check_open();
    if (!_ready) throw RuntimeError("Measurement is not ready");
    IVCurve curve = interpolate_curve(_last_raw_curve, normal_num_points);
    return _cache_curve(smooth_curve(std::move(curve), smoothing_kernel_size));
}

IVMeasurerVirtualBad::IVMeasurerVirtualBad(std::string device_url, std::string name, bool defer_open,
                                           double fail_chance_)
    : IVMeasurerVirtual(std::move(device_url), std::move(name), true), fail_chance(fail_chance_) {
    _defer_open = defer_open;
    if (!defer_open) open_device();
}

void IVMeasurerVirtualBad::_random_failure() {
    if (_uniform() < fail_chance) _failed = true;
    if (!_failed) return;
    // The same reason as a silent device, so that the operator's view of a loss can be tried without hardware.
    const std::string reason = QCoreApplication::translate("t", "Прибор не отвечает").toStdString();
    _set_lost_reason(reason);
    throw DeviceLostError("The virtual measurer failed at random", reason);
}

bool IVMeasurerVirtualBad::reconnect() {
    _failed = false;
    try {
        _failed = !IVMeasurerVirtual::reconnect();
    } catch (const RuntimeError&) {
        _failed = true;
    }
    if (!_failed) _set_lost_reason({});
    return !_failed;
}

void IVMeasurerVirtualBad::set_settings(const MeasurementSettings& settings) {
    _random_failure();
    IVMeasurerVirtual::set_settings(settings);
}

MeasurementSettings IVMeasurerVirtualBad::get_settings() {
    _random_failure();
    return IVMeasurerVirtual::get_settings();
}

IVMeasurerIdentityInformation IVMeasurerVirtualBad::get_identity_information() {
    _random_failure();
    return IVMeasurerVirtual::get_identity_information();
}

void IVMeasurerVirtualBad::trigger_measurement() {
    _random_failure();
    IVMeasurerVirtual::trigger_measurement();
}

bool IVMeasurerVirtualBad::measurement_is_ready() {
    _random_failure();
    return IVMeasurerVirtual::measurement_is_ready();
}

void IVMeasurerVirtualBad::calibrate() {
    _random_failure();
    IVMeasurerVirtual::calibrate();
}

IVCurve IVMeasurerVirtualBad::get_last_iv_curve() {
    _random_failure();
    return IVMeasurerVirtual::get_last_iv_curve();
}

}  // namespace ivora
