// Test support: a measurer whose every answer the test decides.
#pragma once

#include "core/errors.h"
#include "measurers/iv_measurer_virtual.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace ivora::test_support {

// A measurement finishes only when the test says so (`finish()`); every read
// returns a loop whose current amplitude is the read number in units of
// 0.1 mA, so a test can tell which measurement is on screen.
class ScriptedMeasurer : public IVMeasurerBase {
public:
    MeasurementSettings settings = IVMeasurerVirtual::default_settings();
    bool ready = false;
    bool broken = false;  // every call fails with a device error
    bool reconnect_result = true;
    bool unreadable = false;  // reading fails with an error that is no device error
    // What time_until_ready answers after each trigger: the measurement's
    // length, counted from the trigger.
    std::chrono::nanoseconds measurement_time{};
    int triggers = 0;
    int readiness_queries = 0;
    int reads = 0;
    int calibrations = 0;
    int reconnects = 0;

    void finish() { ready = true; }

    void open_device() override { _check(); }
    bool reconnect() override {
        ++reconnects;
        if (reconnect_result) broken = false;
        return reconnect_result;
    }
    void set_settings(const MeasurementSettings& value) override {
        _check();
        settings = value;
    }
    MeasurementSettings get_settings() override {
        _check();
        return settings;
    }
    IVMeasurerIdentityInformation identity;  // what the device says it is
    IVMeasurerIdentityInformation get_identity_information() override {
        _check();
        return identity;
    }
    void trigger_measurement() override {
        _check();
        if (is_freezed()) return;
        ++triggers;
        ready = false;
        _triggered = std::chrono::steady_clock::now();
    }
    bool measurement_is_ready() override {
        _check();
        if (is_freezed()) return false;
        ++readiness_queries;
        return ready;
    }
    std::chrono::nanoseconds time_until_ready() const override {
        return std::max(std::chrono::nanoseconds{}, _triggered + measurement_time - std::chrono::steady_clock::now());
    }
    void calibrate() override {
        _check();
        ++calibrations;
    }
    IVCurve get_last_iv_curve() override {
        _check();
        if (unreadable) throw ValueError("Cache is empty");
        return _cache_curve(curve_number(++reads));
    }

    static IVCurve curve_number(int number) {
        std::vector<double> voltages, currents;
        for (int k = 0; k < 40; ++k) {
            const double phase = 2 * 3.14159265358979323846 * k / 40;
            voltages.push_back(std::sin(phase));
            currents.push_back(number * 1e-4 * std::sin(phase + 0.3));
        }
        return IVCurve(currents, voltages);
    }

private:
    void _check() const {
        if (broken) throw RuntimeError("Device is not connected");
    }
    std::chrono::steady_clock::time_point _triggered;
};

}  // namespace ivora::test_support
