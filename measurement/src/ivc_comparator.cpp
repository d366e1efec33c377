// Loading of the comparison library and the calls of IVCComparator.
#include "measurement/ivc_comparator.h"

#include "core/errors.h"
#include "core/platform_library.h"
#include "product/product_base.h"

#include <limits>

namespace ivora {

namespace {

template <typename Function>
Function resolve(const PlatformLibrary& file, const char* name) {
    auto function = file.find<Function>(name);
    if (!function) throw OsError(file.error());
    return function;
}

}  // namespace

std::string tensa_library_relative_path(const std::string& os_name, int pointer_size) {
    if (os_name == "winnt" || os_name == "windows") {
        return pointer_size == 4 ? "tensa-win32/tensa.dll" : "tensa-win64/tensa.dll";
    }
    if (os_name == "linux") return "tensa-debian/libtensa.so";
    throw NotImplementedError("Unsupported platform " + os_name);
}

IVCComparator::IVCComparator() : IVCComparator(platform_library_path("measurement", tensa_library_relative_path)) {}

// The library keeps process-wide state (the noise amplitudes), which is why it stays loaded.
IVCComparator::IVCComparator(const std::string& library_path)
    : _library(std::make_unique<PlatformLibrary>(library_path)) {
    _set_min_vc = resolve<SetMinVCCall>(*_library, "SetMinVC");
    _compare_ivc = resolve<CompareIVCCall>(*_library, "CompareIVC");
    _set_channel_bounds = _library->find<SetChannelBoundsCall>("SetChannelBounds");
}

IVCComparator::IVCComparator(WithoutLibrary) {}

IVCComparator::~IVCComparator() = default;

void IVCComparator::set_min_ivc(double min_var_v, double min_var_c) {
    _set_min_vc(min_var_v, min_var_c);
}

void IVCComparator::set_noise_of(const ProductBase& product, const MeasurementSettings& settings) {
    const auto [voltage_noise, current_noise] = product.adjust_noise_amplitude(settings);
    set_min_ivc(voltage_noise, current_noise);
}

void IVCComparator::set_channel_bounds(const ChannelBounds& bounds) {
    if (_set_channel_bounds) _set_channel_bounds(bounds.gain, bounds.offset, bounds.delay);
}

double IVCComparator::compare_ivc(const IVCurve& first_ivc, const IVCurve& second_ivc) {
    // The fields are public, so a record may have been left with unequal
    // sequences; the library must never read past the shorter one.
    if (first_ivc.voltages.size() != first_ivc.currents.size() ||
        second_ivc.voltages.size() != second_ivc.currents.size()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // A vector already is an array of doubles, and the library only reads it.
    return _compare_ivc(first_ivc.voltages.data(), first_ivc.currents.data(), first_ivc.voltages.size(),
                        second_ivc.voltages.data(), second_ivc.currents.data(), second_ivc.voltages.size());
}

}  // namespace ivora
