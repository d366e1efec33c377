// The hardware measurer of the Kelt family (device interface 1.0). The
// device's settings record is the only store of the settings; the device is
// closed at its first error so that reconnecting always reopens it.
#pragma once

#include "kelt/kelt_device_handle.h"
#include "measurers/iv_measurer_base.h"

#include <string>

namespace ivora {

class IVMeasurerKelt10 : public IVMeasurerBase {
public:
    // Runs the safe opening check against `config` even with `defer_open`, so
    // an absent or unsuitable device fails here.
    explicit IVMeasurerKelt10(std::string url = "", std::string name = "", std::string config = "",
                              bool defer_open = false);

    void open_device() override;
    void close_device();  // never fails
    bool reconnect() override;
    void set_settings(const MeasurementSettings& settings) override;
    MeasurementSettings get_settings() override;
    IVMeasurerIdentityInformation get_identity_information() override;
    void trigger_measurement() override;
    bool measurement_is_ready() override;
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

private:
    // Closes the device on a runtime or operating-system error and re-raises it.
    template <typename Operation>
    auto _guarded(Operation operation);

    std::string _config;
    KeltDeviceHandle _device;
};

}  // namespace ivora
