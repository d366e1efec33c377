// The changed-part model over the curve's analytic signals, and the
// reference scored against its changed part and the open and short circuits.
#include "measurement/resolution.h"

#include "measurement/contact_detector.h"
#include "product/product_base.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace ivora {

namespace {

using Complex = std::complex<double>;

// Harmonics of the probe frequency that give the analytic signal its
// quadrature part; above them lies noise, and the cost stays at this many
// sums per sample whatever the length of the curve.
constexpr std::size_t quadrature_harmonics = 50;

// The samples as one period of a periodic signal without its negative
// frequencies: the samples themselves as real part, the quadrature of the
// lower harmonics as imaginary part.
std::vector<Complex> analytic_signal(const std::vector<double>& samples) {
    const std::size_t n = samples.size();
    const double pi = std::acos(-1.0);
    std::vector<Complex> turns(n);
    for (std::size_t m = 0; m < n; ++m) turns[m] = std::polar(1.0, 2.0 * pi * static_cast<double>(m) / n);
    // The Nyquist harmonic of an even length has no quadrature.
    const std::size_t harmonics = std::min(quadrature_harmonics, (n - 1) / 2);
    std::vector<Complex> spectrum(harmonics + 1);
    for (std::size_t f = 1; f <= harmonics; ++f) {
        for (std::size_t k = 0; k < n; ++k) spectrum[f] += samples[k] * std::conj(turns[(f * k) % n]);
        spectrum[f] *= 2.0 / static_cast<double>(n);
    }
    std::vector<Complex> signal(n);
    for (std::size_t k = 0; k < n; ++k) {
        double quadrature = 0.0;
        for (std::size_t f = 1; f <= harmonics; ++f) quadrature += (spectrum[f] * turns[(f * k) % n]).imag();
        signal[k] = Complex(samples[k], quadrature);
    }
    return signal;
}

// The reference's part as analytic signals, changed by any factor.
class ChangedPart {
public:
    ChangedPart(const IVCurve& reference, double internal_resistance)
        : _resistance(internal_resistance),
          _voltage(analytic_signal(reference.voltages)),
          _current(analytic_signal(reference.currents)) {
        for (std::size_t k = 0; k < _voltage.size(); ++k)
            _source_scale = std::max(_source_scale, std::abs(_voltage[k] + _resistance * _current[k]));
    }

    IVCurve curve(double factor) const {
        IVCurve changed(std::vector<double>(_voltage.size(), 0.0), std::vector<double>(_voltage.size(), 0.0));
        for (std::size_t k = 0; k < _voltage.size(); ++k) {
            const Complex source = _voltage[k] + _resistance * _current[k];
            const Complex divisor = factor * _voltage[k] + _resistance * _current[k];
            if (std::abs(divisor) <= 1e-12 * _source_scale) continue;
            changed.voltages[k] = (source * factor * _voltage[k] / divisor).real();
            changed.currents[k] = (source * _current[k] / divisor).real();
        }
        return changed;
    }

private:
    double _resistance;
    std::vector<Complex> _voltage, _current;
    double _source_scale = 0.0;  // for telling a vanishing divisor
};

// The lesser score of the part changed by `change` either way; NaN when the comparator cannot tell.
double scored_change(IVCComparator& comparator, const IVCurve& reference, const ChangedPart& part, double change) {
    const double higher = comparator.compare_ivc(reference, part.curve(1.0 + change));
    const double lower = comparator.compare_ivc(reference, part.curve(1.0 - change));
    if (std::isnan(higher) || std::isnan(lower)) return std::nan("");
    return std::min(higher, lower);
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
    return ChangedPart(reference, settings.internal_resistance).curve(factor);
}

double change_score(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                    double change) {
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    return scored_change(comparator, reference, ChangedPart(reference, settings.internal_resistance), change);
}

Resolution estimate_resolution(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                               double pass_threshold, const IVCurve& open_curve) {
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    const ChangedPart part(reference, settings.internal_resistance);
    Resolution resolution;
    // Largest first: a change smaller than one not told is not tried.
    for (auto change = tried_changes.rbegin(); change != tried_changes.rend(); ++change) {
        // NaN: the comparator cannot tell, so the change is not told.
        if (!(scored_change(comparator, reference, part, *change) >= pass_threshold)) break;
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

Resolution estimate_resolution(IVCComparator& comparator, const ProductBase& product, const Measurement& reference,
                               double pass_threshold, const IVCurve& open_curve) {
    comparator.set_noise_of(product, reference.settings);
    return estimate_resolution(comparator, reference.ivc, reference.settings, pass_threshold, open_curve);
}

QString resolution_text(const Resolution& resolution) {
    switch (resolution.sight) {
        case Sight::resolves:
            return QCoreApplication::translate("report", "различает изменение ≥ %1 %")
                .arg(std::round(resolution.smallest_change.value_or(tried_changes.back()) * 100.0));
        case Sight::blind:
            return QCoreApplication::translate("report", "не различает изменение %1 %")
                .arg(std::round(tried_changes.back() * 100.0));
        case Sight::open_like:
            return QCoreApplication::translate("report", "не отличается от обрыва при этих настройках");
        case Sight::short_like:
            return QCoreApplication::translate("report", "не отличается от замыкания при этих настройках");
    }
    return {};
}

QColor blind_warning_colour() {
    return QColor(0xb0, 0x50, 0x00);
}

QString blind_advice() {
    return QCoreApplication::translate(
        "report", "Эталон не покажет неисправность своей детали: запишите его при другой чувствительности");
}

}  // namespace ivora
