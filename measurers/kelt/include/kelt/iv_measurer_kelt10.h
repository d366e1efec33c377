// The hardware measurer of the Kelt family (device interface 1.0). The
// settings record is read back from the device once per change and kept, so
// that measuring asks the device only to start, for its status and for the
// frames; the status is not asked before the measurement can be complete, and
// then no more often than every `status_interval`. Any
// device failure while measuring closes the device and raises DeviceLostError
// with the operator's reason, so that reconnecting always reopens it; only
// settings the device refuses leave it open (ValueError).
#pragma once

#include "kelt/kelt_device_handle.h"
#include "measurers/iv_measurer_base.h"

#include <chrono>
#include <optional>
#include <string>

namespace ivora {

class IVMeasurerKelt10 : public IVMeasurerBase {
public:
    // Reads `config` even with `defer_open`, so that a configuration that is
    // missing or wrong fails here (ConfigError) whether a device is there or not.
    explicit IVMeasurerKelt10(std::string url = "", std::string name = "", std::string config = "",
                              bool defer_open = false);

    // Runs the safe opening check first: a device that is absent, busy or
    // fails it is not opened, and raises DeviceLostError with the reason.
    void open_device() override;
    void close_device();  // never fails
    bool reconnect() override;
    void set_settings(const MeasurementSettings& settings) override;
    MeasurementSettings get_settings() override;
    IVMeasurerIdentityInformation get_identity_information() override;
    void trigger_measurement() override;
    bool measurement_is_ready() override;
    std::chrono::nanoseconds time_until_ready() const override;
    void calibrate() override;
    IVCurve get_last_iv_curve() override { return get_last_iv_curve(false); }
    // `raw`: the frames in amperes and volts, neither resampled nor smoothed.
    IVCurve get_last_iv_curve(bool raw);

    const std::string& config() const { return _config; }
    bool device_is_open() const { return _device.is_open(); }

    static MeasurementSettings default_settings();
    static constexpr int frame_size = kelt::GetMeasurementRequest::FRAME_SIZE;
    static constexpr int smoothing_kernel_size = 5;
    static constexpr int normal_num_points = 100;
    static constexpr int interpolation_threshold_hz = 20000;
    static constexpr std::size_t max_frames = 65536;  // frame numbers are 16 bits
    // A measurement runs for its pre-charge and this many probe periods.
    static constexpr int periods_per_measurement = 2;
    // The least time between two status questions of one measurement.
    static constexpr std::chrono::milliseconds status_interval{2};

private:
    using Clock = std::chrono::steady_clock;

    // Closes the device on a device failure and raises it as DeviceLostError.
    // With `values_lose_device` false, a ValueError (a value the device or the
    // measurer refuses) passes unchanged and keeps the device open.
    template <typename Operation>
    auto _guarded(Operation operation, bool values_lose_device = true);
    [[noreturn]] void _lose_device(const Error& error);
    const kelt::MeasurementSettingsResponse& _record() const;

    std::string _config;
    KeltDeviceHandle _device;
    std::optional<kelt::MeasurementSettingsResponse> _settings_record;  // as the device holds it
    // The measurement under way: when its status may next be asked, and
    // whether it is known complete.
    std::optional<Clock::time_point> _status_due;
    bool _measurement_complete = false;
};

}  // namespace ivora
