// Measurers without hardware: a resistor or capacitor driven through the
// internal resistance, with uniform noise, post-processed like device curves.
// IVMeasurerVirtualBad also fails at random to exercise reconnection.
#pragma once

#include "measurers/iv_measurer_base.h"

#include <chrono>
#include <optional>
#include <random>

namespace ivora {

class IVMeasurerVirtual : public IVMeasurerBase {
public:
    explicit IVMeasurerVirtual(std::string device_url = "", std::string name = "", bool defer_open = false);

    void open_device() override;
    void close_device();
    bool reconnect() override;
    void set_settings(const MeasurementSettings& settings) override;
    MeasurementSettings get_settings() override;
    IVMeasurerIdentityInformation get_identity_information() override;
    void trigger_measurement() override;
    bool measurement_is_ready() override;
    std::chrono::nanoseconds time_until_ready() const override;
    void calibrate() override;
    IVCurve get_last_iv_curve() override;
    bool is_simulated() const override { return true; }

    static MeasurementSettings default_settings();
    static constexpr int normal_num_points = 100;
    static constexpr int smoothing_kernel_size = 5;

    std::string model = "resistor";  // "resistor" or "capacitor"
    double nominal = 100;            // ohm for the resistor, farad for the capacitor
    double noise_factor = 0.05;      // relative noise amplitude
    double phase = 0;                // start phase of the probe sine, radians

    // Tests seed the generator to make the noise repeatable.
    void seed(unsigned long value) { _random.seed(value); }

protected:
    void _check_open() const;
    double _uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(_random); }
    IVCurve _compute_raw_curve(const MeasurementSettings& settings);

private:
    using Clock = std::chrono::steady_clock;

    bool _open = false;
    std::optional<MeasurementSettings> _settings;
    IVCurve _last_raw_curve;
    // Nothing counts as measured before the first trigger.
    std::optional<Clock::time_point> _ready_time;
    bool _ready = false;
    std::mt19937_64 _random{std::random_device{}()};
};

class IVMeasurerVirtualBad : public IVMeasurerVirtual {
public:
    explicit IVMeasurerVirtualBad(std::string device_url = "", std::string name = "", bool defer_open = false,
                                  double fail_chance = 0.01);

    bool reconnect() override;
    void set_settings(const MeasurementSettings& settings) override;
    MeasurementSettings get_settings() override;
    IVMeasurerIdentityInformation get_identity_information() override;
    void trigger_measurement() override;
    bool measurement_is_ready() override;
    void calibrate() override;
    IVCurve get_last_iv_curve() override;

    double fail_chance;

private:
    // Breaks the measurer with probability fail_chance; a broken one fails every call.
    void _random_failure();
    bool _failed = false;
};

}  // namespace ivora
