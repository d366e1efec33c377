// The changed-part model over the curve's analytic signals, and the
// reference scored against its changed part and the open and short circuits.
#include "measurement/resolution.h"

#include "measurement/contact_detector.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace ivora {

namespace {

using Complex = std::complex<double>;

// The samples as one period of a periodic signal without its negative
// frequencies: a plain transform, the curves holding a hundred or so points.
std::vector<Complex> analytic_signal(const std::vector<double>& samples) {
    const std::size_t n = samples.size();
    const double pi = std::acos(-1.0);
    std::vector<Complex> turns(n);
    for (std::size_t m = 0; m < n; ++m) turns[m] = std::polar(1.0, 2.0 * pi * static_cast<double>(m) / n);
    std::vector<Complex> spectrum(n);
    for (std::size_t f = 0; f <= n / 2; ++f) {
        Complex sum = 0.0;
        for (std::size_t k = 0; k < n; ++k) sum += samples[k] * std::conj(turns[(f * k) % n]);
        // The positive frequencies count twice: their negative twins are dropped.
        const bool single = f == 0 || 2 * f == n;
        spectrum[f] = single ? sum : 2.0 * sum;
    }
    std::vector<Complex> signal(n);
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum = 0.0;
        for (std::size_t f = 0; f <= n / 2; ++f) sum += spectrum[f] * turns[(f * k) % n];
        signal[k] = sum / static_cast<double>(n);
    }
    return signal;
}

bool told(IVCComparator& comparator, const IVCurve& reference, const IVCurve& other, double pass_threshold) {
    // NaN: the comparator cannot tell, so the change is not told.
    return comparator.compare_ivc(reference, other) >= pass_threshold;
}

}  // namespace

IVCurve short_circuit_curve(const MeasurementSettings& settings) {
    IVCurve curve = open_circuit_curve(settings);
    for (std::size_t k = 0; k < curve.voltages.size(); ++k) {
        curve.currents[k] = curve.voltages[k] / settings.internal_resistance;
        curve.voltages[k] = 0.0;
    }
    return curve;
}

IVCurve changed_part_curve(const IVCurve& reference, const MeasurementSettings& settings, double factor) {
    const double resistance = settings.internal_resistance;
    const std::vector<Complex> voltage = analytic_signal(reference.voltages);
    const std::vector<Complex> current = analytic_signal(reference.currents);
    double scale = 0.0;  // of the source, for telling a vanishing divisor
    for (std::size_t k = 0; k < voltage.size(); ++k)
        scale = std::max(scale, std::abs(voltage[k] + resistance * current[k]));
    IVCurve changed(std::vector<double>(voltage.size(), 0.0), std::vector<double>(voltage.size(), 0.0));
    for (std::size_t k = 0; k < voltage.size(); ++k) {
        const Complex source = voltage[k] + resistance * current[k];
        const Complex divisor = factor * voltage[k] + resistance * current[k];
        if (std::abs(divisor) <= 1e-12 * scale) continue;
        changed.voltages[k] = (source * factor * voltage[k] / divisor).real();
        changed.currents[k] = (source * current[k] / divisor).real();
    }
    return changed;
}

Resolution estimate_resolution(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                               double pass_threshold, const IVCurve& open_curve) {
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    Resolution resolution;
    // Largest first: a change smaller than one not told is not tried.
    for (auto change = tried_changes.rbegin(); change != tried_changes.rend(); ++change) {
        if (!told(comparator, reference, changed_part_curve(reference, settings, 1.0 + *change), pass_threshold) ||
            !told(comparator, reference, changed_part_curve(reference, settings, 1.0 - *change), pass_threshold))
            break;
        resolution.smallest_change = *change;
    }
    if (reads_as_open(comparator, open_curve, reference, pass_threshold)) {
        resolution.sight = Sight::open_like;
    } else if (comparator.compare_ivc(short_circuit_curve(settings), reference) < pass_threshold) {
        resolution.sight = Sight::short_like;
    } else if (!resolution.smallest_change) {
        resolution.sight = Sight::blind;
    }
    return resolution;
}

Resolution estimate_resolution(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                               double pass_threshold) {
    return estimate_resolution(comparator, reference, settings, pass_threshold, open_circuit_curve(settings));
}

}  // namespace ivora
