// What a reference can see: the smallest change of its part that the
// comparator tells at the pin's pass threshold under the settings the
// reference was taken at, and whether the reference itself cannot be told
// from the open or the short circuit of those settings.
#pragma once

#include "measurement/ivc_comparator.h"
#include "model/measurement.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace ivora {

class ProductBase;

enum class Sight {
    resolves,    // tells a change of its part of 50 % or less
    blind,       // does not tell a 50 % change
    open_like,   // cannot be told from the open circuit of its settings
    short_like,  // cannot be told from the short circuit of its settings
};

struct Resolution {
    Sight sight = Sight::resolves;
    // The smallest change tried that is told: 0.2 means a change of 20 %;
    // nothing when no change tried is told.
    std::optional<double> smallest_change;

    bool operator==(const Resolution& other) const {
        return sight == other.sight && smallest_change == other.smallest_change;
    }
    bool operator!=(const Resolution& other) const { return !(*this == other); }
};

// The changes tried, smallest first.
constexpr std::array<double, 4> tried_changes = {0.1, 0.2, 0.3, 0.5};

// The curve a probe on a dead short gives under `settings`: no voltage, and
// the probe sine's full current through the internal resistance, one period
// of sampling_rate / frequency points.
IVCurve short_circuit_curve(const MeasurementSettings& settings);

// The curve the part of `reference` would give with its impedance multiplied
// by `factor`. The probe drives the sine source through the internal
// resistance R into the load, so at every instant the source is
// s = v + R·i. Over one period (the curve's samples) the voltage and current
// are taken as analytic signals V, I (the curve as real part, the quadrature
// of its lower harmonics as imaginary part); the load's impedance
// at that instant is V / I, and the changed load k·V / I under the same
// source gives
//     V' = s·k·V / (k·V + R·I),   I' = s·I / (k·V + R·I),
// whose real parts are the changed curve. Exact for any linear load under
// the sine (a resistor, a capacitor, an RC network: V / I is then its
// impedance at the probe frequency); for a nonlinear one (a diode) the
// instantaneous ratio stands in for its impedance. Where both V and I vanish
// the changed curve is at rest as well.
IVCurve changed_part_curve(const IVCurve& reference, const MeasurementSettings& settings, double factor);

// How clearly a change of the part shows: the lesser score against the
// reference of the part with its impedance multiplied by 1 + change and by
// 1 - change, under the noise amplitude the comparator was given and one
// channel's bounds (set here); NaN when the comparator cannot tell. A change
// is told at a pass threshold this score reaches.
double change_score(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                    double change);

// What a reference taken at `settings` can tell at `pass_threshold`, under
// the noise amplitude the comparator was given for those settings (the
// caller sets it) and one channel's bounds (set here, and left set for later
// comparisons): a change x is told when the part with its impedance
// multiplied by 1 + x and by 1 - x both score at or above the pass threshold
// against the reference (for a resistor, its value x higher and x lower).
// open_like when it scores below the threshold against `open_curve` (the
// open-circuit curve of its settings: computed, or measured where the
// device's own capacitance shows), short_like against the short-circuit
// curve, blind when it does not tell 50 %. A NaN score tells nothing and is
// not open- or short-like.
Resolution estimate_resolution(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                               double pass_threshold, const IVCurve& open_curve);
// The same against the computed open-circuit curve of the settings.
Resolution estimate_resolution(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                               double pass_threshold);
// A stored reference under the noise amplitude `product` gives for its
// settings (set here, for later comparisons too).
Resolution estimate_resolution(IVCComparator& comparator, const ProductBase& product, const Measurement& reference,
                               double pass_threshold, const IVCurve& open_curve);

// A reference that cannot be trusted to show a fault of its part: blind,
// open-like or short-like.
inline bool is_blind(const Resolution& resolution) {
    return resolution.sight != Sight::resolves;
}

// The estimate in operator words, for tables and reports: "различает
// изменение ≥ 20 %", or the warning "не различает изменение 50 %", "не
// отличается от обрыва при этих настройках", "не отличается от замыкания при
// этих настройках".
QString resolution_text(const Resolution& resolution);
// The colour a warning on a blind reference stands out in.
QColor blind_warning_colour();
// What the operator can do about a blind reference, for a tip.
QString blind_advice();

}  // namespace ivora
