// The interface every IV measurer implements, real or simulated. Callers own
// the curves and settings they receive; the measurer keeps its own copies.
#pragma once

#include "core/errors.h"
#include "model/measurement.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace ivora {

struct IVMeasurerIdentityInformation {
    std::string manufacturer;
    std::string device_class;
    std::string device_name;
    std::array<int, 3> hardware_version{};  // major, minor, bugfix
    std::array<int, 3> firmware_version{};
    std::string name;
    int rank = 0;                     // 0: ranking not supported
    std::uint32_t serial_number = 0;  // 0: not reported

    bool operator==(const IVMeasurerIdentityInformation& other) const;
    bool operator!=(const IVMeasurerIdentityInformation& other) const { return !(*this == other); }
};

class IVMeasurerBase {
public:
    // `defer_open` is interpreted by implementations: false opens the device in
    // their constructor, true leaves open_device() to the owner.
    explicit IVMeasurerBase(std::string url = "", std::string name = "", bool defer_open = false);
    virtual ~IVMeasurerBase() = default;
    IVMeasurerBase(const IVMeasurerBase&) = delete;
    IVMeasurerBase& operator=(const IVMeasurerBase&) = delete;

    virtual void open_device() = 0;
    // Closes and reopens; false when the measurer is still unusable. Never throws
    // device errors; lost_reason() then says why.
    virtual bool reconnect() = 0;
    virtual void set_settings(const MeasurementSettings& settings) = 0;
    virtual MeasurementSettings get_settings() = 0;
    virtual IVMeasurerIdentityInformation get_identity_information() = 0;
    virtual void trigger_measurement() = 0;
    virtual bool measurement_is_ready() = 0;
    // How long before measurement_is_ready() can first say yes: zero when it
    // may already, and for measurers that cannot tell. A caller sleeps this
    // long instead of asking in between.
    virtual std::chrono::nanoseconds time_until_ready() const { return {}; }
    // Starts the device's calibration; any arguments of the original call are ignored.
    virtual void calibrate() = 0;
    // The last measurement, processed. Implementations store the result with
    // _cache_curve() before returning it.
    virtual IVCurve get_last_iv_curve() = 0;
    // True for a measurer without hardware: it has no port or firmware to report,
    // so the bench names it by its kind instead.
    virtual bool is_simulated() const { return false; }

    // The operator's text for the last loss of the device (the reason of the
    // last DeviceLostError or failed reconnect()); empty when none was seen since
    // the device was last opened. Measurers without such knowledge leave it empty.
    const std::string& lost_reason() const { return _lost_reason; }

    const std::string& name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }

    void freeze() { _freezed = true; }
    void unfreeze() { _freezed = false; }
    bool is_freezed() const { return _freezed; }

    // The newest curve if one is ready, else the cached one ("Cache is empty" ValueError).
    IVCurve get_last_cached_iv_curve();
    // One blocking measurement; a frozen measurer returns its cached curve.
    IVCurve measure_iv_curve();

    std::string url;

protected:
    // Records a successfully read curve as the cached one and returns it.
    IVCurve _cache_curve(IVCurve curve);
    void _set_lost_reason(std::string reason) { _lost_reason = std::move(reason); }
    bool _defer_open;

private:
    std::string _name;
    std::optional<IVCurve> _cached_curve;
    std::string _lost_reason;
    bool _freezed = false;
};

}  // namespace ivora
