// The curve comparator: loads the comparison library beside the program and
// asks it for the difference score of two IV curves.
#pragma once

#include "model/measurement.h"

#include <cstddef>
#include <memory>
#include <string>

namespace ivora {

class PlatformLibrary;
class ProductBase;

// Path of the comparison library for an operating system (as named by
// QSysInfo::kernelType(), lower case) and a pointer width in bytes, relative to
// the comparator's resource directory. NotImplementedError
// "Unsupported platform <os>" for any other system.
std::string tensa_library_relative_path(const std::string& os_name, int pointer_size);

// How far one measuring channel may be off the ideal one: gain as a share of
// the value, offset as a share of the full scale, the current's delay behind
// the voltage in samples. The score lets two channels differ by twice these.
struct ChannelBounds {
    double gain = 0.0;
    double offset = 0.0;
    double delay = 0.0;

    // Both curves through one channel: nothing beyond the noise is allowed.
    static ChannelBounds one_channel() { return {}; }
    // Any two units of the product.
    static ChannelBounds two_units() { return {0.02, 0.01, 1.0 / 3.0}; }
    bool operator==(const ChannelBounds& other) const {
        return gain == other.gain && offset == other.offset && delay == other.delay;
    }
};

class IVCComparator {
public:
    // Loads the library of the running platform from library_path("measurement").
    // NotImplementedError on an unsupported system; OsError carrying the
    // loader's message (which names the path) when the file cannot be loaded.
    IVCComparator();
    // Loads the library from an explicit file, with the same failures.
    explicit IVCComparator(const std::string& library_path);
    virtual ~IVCComparator();
    IVCComparator(const IVCComparator&) = delete;
    IVCComparator& operator=(const IVCComparator&) = delete;

    // Noise amplitudes (volts, amperes) below which differences do not count,
    // for every later comparison in the process.
    virtual void set_min_ivc(double min_var_v, double min_var_c);
    // The same with the noise amplitudes the product states for `settings`.
    void set_noise_of(const ProductBase& product, const MeasurementSettings& settings);
    // Channel bounds for every later comparison in the process. A library
    // without the call keeps allowing for two units, and this does nothing.
    virtual void set_channel_bounds(const ChannelBounds& bounds);
    // Whether the loaded library takes channel bounds.
    bool takes_channel_bounds() const { return _set_channel_bounds != nullptr; }
    // Difference score: 0 for alike curves, up to 1 for curves with nothing in
    // common; NaN for curves the library cannot compare.
    virtual double compare_ivc(const IVCurve& first_ivc, const IVCurve& second_ivc);

protected:
    // For comparators that score without the library, such as the scripted
    // ones of tests; they override both calls.
    struct WithoutLibrary {};
    explicit IVCComparator(WithoutLibrary);

private:
    using SetMinVCCall = void (*)(double, double);
    using SetChannelBoundsCall = void (*)(double, double, double);
    using CompareIVCCall = double (*)(const double*, const double*, std::size_t, const double*, const double*,
                                      std::size_t);

    std::unique_ptr<PlatformLibrary> _library;
    SetMinVCCall _set_min_vc = nullptr;
    SetChannelBoundsCall _set_channel_bounds = nullptr;  // optional: older libraries lack it
    CompareIVCCall _compare_ivc = nullptr;
};

}  // namespace ivora
