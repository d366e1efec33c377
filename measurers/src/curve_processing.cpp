// Resampling and smoothing of measured curves.
#include "measurers/curve_processing.h"

#include "core/cubic_spline.h"
#include "core/errors.h"

#include <string>

namespace ivora {

namespace {

double to_float(double value) {
    return static_cast<double>(static_cast<float>(value));
}

std::vector<double> resample(const std::vector<double>& values, const std::vector<double>& parameters) {
    std::vector<double> index(values.size() - 1);
    std::vector<double> rounded(values.size() - 1);
    for (std::size_t s = 0; s + 1 < values.size(); ++s) {
        index[s] = static_cast<double>(s);
        rounded[s] = to_float(values[s + 1]);
    }
    const CubicSpline spline(std::move(index), std::move(rounded));
    std::vector<double> result(parameters.size());
    for (std::size_t k = 0; k < parameters.size(); ++k) result[k] = spline(parameters[k]);
    return result;
}

std::vector<double> circular_mean(const std::vector<double>& values, int kernel_size) {
    const auto n = static_cast<long>(values.size());
    const long half = (kernel_size - 1) / 2;
    std::vector<double> result(values.size());
    // A running sum over the circularly extended sequence keeps this O(n).
    auto at = [&](long k) { return values[static_cast<std::size_t>(((k % n) + n) % n)]; };
    double sum = 0.0;
    for (long k = -half; k <= half; ++k) sum += at(k);
    for (long i = 0; i < n; ++i) {
        result[static_cast<std::size_t>(i)] = sum / kernel_size;
        sum += at(i + half + 1) - at(i - half);
    }
    return result;
}

}  // namespace

IVCurve interpolate_curve(const IVCurve& curve, int final_num_points) {
    const std::size_t remaining = curve.voltages.size() - 1;
    if (remaining < 4) {
        throw ValueError("Cubic interpolation needs at least 4 points after the first one, got " +
                         std::to_string(remaining));
    }
    if (final_num_points < 2) throw ValueError("final_num_points should be at least 2");

    const double last = static_cast<double>(remaining - 1);
    std::vector<double> parameters(static_cast<std::size_t>(final_num_points));
    for (int k = 0; k < final_num_points; ++k) parameters[k] = to_float(last * k / (final_num_points - 1));

    IVCurve result = curve;
    result.voltages = resample(curve.voltages, parameters);
    result.currents = resample(curve.currents, parameters);
    return result;
}

IVCurve smooth_curve(IVCurve curve, int kernel_size) {
    if (kernel_size % 2 == 0) throw ValueError("kernel_size should be odd");
    if (kernel_size < 1) throw ValueError("kernel_size should be positive");
    curve.voltages = circular_mean(curve.voltages, kernel_size);
    curve.currents = circular_mean(curve.currents, kernel_size);
    return curve;
}

}  // namespace ivora
