// Behaviour shared by every measurer: caching, freezing and blocking reads.
#include "measurers/iv_measurer_base.h"

#include "core/errors.h"
#include "core/logging.h"

#include <chrono>
#include <thread>
#include <tuple>

namespace ivora {

bool IVMeasurerIdentityInformation::operator==(const IVMeasurerIdentityInformation& other) const {
    return std::tie(manufacturer, device_class, device_name, hardware_version, firmware_version, name, rank,
                    serial_number) == std::tie(other.manufacturer, other.device_class, other.device_name,
                                               other.hardware_version, other.firmware_version, other.name, other.rank,
                                               other.serial_number);
}

IVMeasurerBase::IVMeasurerBase(std::string url_, std::string name, bool defer_open)
    : url(std::move(url_)), _defer_open(defer_open), _name(std::move(name)) {
    qCDebug(ivoraLog) << "IVMeasurerBase created";
}

IVCurve IVMeasurerBase::get_last_cached_iv_curve() {
    if (measurement_is_ready()) return get_last_iv_curve();
    if (!_cached_curve) throw ValueError("Cache is empty");
    return *_cached_curve;
}

IVCurve IVMeasurerBase::measure_iv_curve() {
    if (is_freezed()) return get_last_cached_iv_curve();
    trigger_measurement();
    while (!measurement_is_ready()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return get_last_iv_curve();
}

IVCurve IVMeasurerBase::_cache_curve(IVCurve curve) {
    _cached_curve = curve;
    return curve;
}

}  // namespace ivora
