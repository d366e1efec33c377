// The changed-load model over the curve's analytic signals, the parts of the
// load by its admittance, and the reference scored against its changed parts
// and the open and short circuits.
#include "measurement/resolution.h"

#include "measurement/contact_detector.h"
#include "product/product_base.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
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

// The probe frequency's phasor in one period of samples.
Complex fundamental(const std::vector<double>& samples) {
    const double pi = std::acos(-1.0);
    Complex sum;
    for (std::size_t k = 0; k < samples.size(); ++k)
        sum += samples[k] * std::polar(1.0, -2.0 * pi * static_cast<double>(k) / static_cast<double>(samples.size()));
    return sum;
}

// The reference's load as analytic signals, the impedance of any of its parts changed by any factor.
class ChangedLoad {
public:
    ChangedLoad(const IVCurve& reference, double internal_resistance)
        : _resistance(internal_resistance),
          _voltage(analytic_signal(reference.voltages)),
          _current(analytic_signal(reference.currents)) {
        for (std::size_t k = 0; k < _voltage.size(); ++k)
            _source_scale = std::max(_source_scale, std::abs(_voltage[k] + _resistance * _current[k]));
    }

    IVCurve curve(double factor, LoadParts parts) const {
        const double resistive = parts.resistive ? 1.0 / factor : 1.0, reactive = parts.reactive ? 1.0 / factor : 1.0;
        IVCurve changed(std::vector<double>(_voltage.size(), 0.0), std::vector<double>(_voltage.size(), 0.0));
        for (std::size_t k = 0; k < _voltage.size(); ++k) {
            const Complex voltage = _voltage[k], current = _current[k];
            changed.voltages[k] = voltage.real();
            changed.currents[k] = current.real();
            if (std::abs(voltage) <= 1e-12 * _source_scale) continue;
            const Complex admittance = current / voltage;
            const Complex admittance_changed(admittance.real() * resistive, admittance.imag() * reactive);
            const Complex divisor = 1.0 + _resistance * admittance_changed;
            // Only a load giving power back at that instant could cancel the internal resistance.
            if (std::abs(divisor * voltage) <= 1e-12 * _source_scale) continue;
            const Complex voltage_changed = (voltage + _resistance * current) / divisor;
            changed.voltages[k] = voltage_changed.real();
            changed.currents[k] = (admittance_changed * voltage_changed).real();
        }
        return changed;
    }

private:
    double _resistance;
    std::vector<Complex> _voltage, _current;
    double _source_scale = 0.0;  // for telling a vanishing voltage
};

// Each part watched apart: the part that changes may be either. The whole
// impedance where no part carries the current (a curve at rest).
std::vector<LoadParts> watched_apart(LoadParts watched) {
    if (watched.none()) return {LoadParts::both()};
    std::vector<LoadParts> apart;
    if (watched.resistive) apart.push_back({true, false});
    if (watched.reactive) apart.push_back({false, true});
    return apart;
}

// Per watched part, the lesser score of the load with the part changed by
// `change` either way; nothing when the comparator cannot tell.
std::optional<std::vector<double>> part_scores(IVCComparator& comparator, const IVCurve& reference,
                                               const ChangedLoad& load, const std::vector<LoadParts>& watched,
                                               double change) {
    std::vector<double> scores;
    for (const LoadParts& parts : watched) {
        const double higher = comparator.compare_ivc(reference, load.curve(1.0 + change, parts));
        const double lower = comparator.compare_ivc(reference, load.curve(1.0 - change, parts));
        if (std::isnan(higher) || std::isnan(lower)) return std::nullopt;
        scores.push_back(std::min(higher, lower));
    }
    return scores;
}

// The lesser of the watched parts' scores; NaN when the comparator cannot tell.
double scored_change(IVCComparator& comparator, const IVCurve& reference, const ChangedLoad& load,
                     const std::vector<LoadParts>& watched, double change) {
    const auto scores = part_scores(comparator, reference, load, watched, change);
    return scores ? *std::min_element(scores->begin(), scores->end()) : std::nan("");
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

LoadParts carrying_parts(const IVCurve& reference) {
    // I·V* is the admittance weighted by |V|²: it stays finite at a short.
    const Complex power = fundamental(reference.currents) * std::conj(fundamental(reference.voltages));
    const double whole = std::abs(power);
    if (whole == 0.0) return {};
    return {std::abs(power.real()) > carrying_share * whole, std::abs(power.imag()) > carrying_share * whole};
}

IVCurve changed_part_curve(const IVCurve& reference, const MeasurementSettings& settings, double factor,
                           LoadParts parts) {
    return ChangedLoad(reference, settings.internal_resistance).curve(factor, parts);
}

double change_score(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                    double change, LoadParts known) {
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    return scored_change(comparator, reference, ChangedLoad(reference, settings.internal_resistance),
                         watched_apart(carrying_parts(reference) | known), change);
}

double told_share(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                  double change, double pass_threshold, LoadParts known) {
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    const auto scores = part_scores(comparator, reference, ChangedLoad(reference, settings.internal_resistance),
                                    watched_apart(carrying_parts(reference) | known), change);
    if (!scores) return std::nan("");
    double share = 0.0;
    for (const double score : *scores) share += std::min(score, pass_threshold) / pass_threshold;
    return share / static_cast<double>(scores->size());
}

LoadParts shown_parts(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                      double pass_threshold) {
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    const double score = scored_change(comparator, reference, ChangedLoad(reference, settings.internal_resistance),
                                       {LoadParts::both()}, tried_changes.back());
    return score >= pass_threshold ? carrying_parts(reference) : LoadParts{};
}

Resolution estimate_resolution(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                               double pass_threshold, const IVCurve& open_curve, LoadParts known) {
    comparator.set_channel_bounds(ChannelBounds::one_channel());
    const ChangedLoad load(reference, settings.internal_resistance);
    const std::vector<LoadParts> watched = watched_apart(carrying_parts(reference) | known);
    Resolution resolution;
    // Largest first: a change smaller than one not told is not tried.
    for (auto change = tried_changes.rbegin(); change != tried_changes.rend(); ++change) {
        // NaN: the comparator cannot tell, so the change is not told.
        if (!(scored_change(comparator, reference, load, watched, *change) >= pass_threshold)) break;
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
                               double pass_threshold, LoadParts known) {
    return estimate_resolution(comparator, reference, settings, pass_threshold, open_circuit_curve(settings), known);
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
