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

// The parts of a load a change may lie in, by its admittance Y = G + jB at
// the probe frequency: the resistive part G, in phase with the voltage (a
// resistor's), and the reactive part B, in quadrature (a capacitor's).
struct LoadParts {
    bool resistive = false;
    bool reactive = false;

    static LoadParts both() { return {true, true}; }
    bool none() const { return !resistive && !reactive; }
    LoadParts operator|(const LoadParts& other) const {
        return {resistive || other.resistive, reactive || other.reactive};
    }
    bool operator==(const LoadParts& other) const { return resistive == other.resistive && reactive == other.reactive; }
    bool operator!=(const LoadParts& other) const { return !(*this == other); }
};

// A part carries a real share of the current when its admittance is more
// than this share of |Y|. The product's noise and a channel's delay lend a
// resistor's curve a few hundredths of quadrature and a capacitor's as much
// in phase; a resistor beside a capacitor shows by far more wherever
// neither outweighs the other.
constexpr double carrying_share = 0.1;

// The parts of the reference's load that carry a real share of its current,
// by the admittance of the probe frequency's harmonic (the higher harmonics
// of a nonlinear load and the noise would lend it a quadrature of their
// own). None for a curve at rest.
LoadParts carrying_parts(const IVCurve& reference);

// The curve the load of `reference` would give with the impedance of its
// `parts` multiplied by `factor` (their admittance divided by it; both: the
// whole impedance). The probe drives the sine source through the internal
// resistance R into the load, so at every instant the source is
// s = v + R·i. Over one period (the curve's samples) the voltage and current
// are taken as analytic signals V, I (the curve as real part, the quadrature
// of its lower harmonics as imaginary part); the load's admittance at that
// instant is Y = I / V, the changed one Y' has the parts' share of it divided
// by the factor, and under the same source
//     V' = s / (1 + R·Y'),   I' = Y'·V',
// whose real parts are the changed curve. Exact for any linear load under
// the sine (a resistor, a capacitor, an RC network: Y is then its admittance
// at the probe frequency); for a nonlinear one (a diode) the instantaneous
// ratio stands in for its admittance. Where the voltage vanishes the load is
// a short at that instant and the sample stays as it is.
IVCurve changed_part_curve(const IVCurve& reference, const MeasurementSettings& settings, double factor,
                           LoadParts parts = LoadParts::both());

// How clearly a change of the load shows: the lesser score against the
// reference of the load with the impedance of a part multiplied by
// 1 + change and by 1 - change, over each part watched (apart: the part that
// changes may be either), under the noise amplitude the comparator was given
// and one channel's bounds (set here); NaN when the comparator cannot tell.
// The parts watched are those carrying a real share of the reference's
// current and `known` ones, which other curves of the same pin have shown; the
// whole impedance where there are none. A change is told at a pass threshold
// this score reaches.
double change_score(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                    double change, LoadParts known = {});

// How much of a change shows where it is not told for every part: the mean
// over the parts watched (as change_score() watches them) of the lesser
// score of the part's change either way, each up to `pass_threshold` and
// over it: 1 when the change of every part is told, a half when one part's
// is and the other's does not show at all. NaN when the comparator cannot
// tell.
double told_share(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                  double change, double pass_threshold, LoadParts known = {});

// The parts of a load the reference shows clearly enough to be watched under
// other settings as well: its carrying parts where a change of its whole
// impedance by the largest change tried is told at `pass_threshold` (where
// the curve stands so far above the noise that its phase is the load's),
// none otherwise. Under the noise amplitude the comparator was given.
LoadParts shown_parts(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                      double pass_threshold);

// What a reference taken at `settings` can tell at `pass_threshold`, under
// the noise amplitude the comparator was given for those settings (the
// caller sets it) and one channel's bounds (set here, and left set for later
// comparisons): a change x is told when change_score() of x reaches the pass
// threshold (for a resistor, its value x higher and x lower; beside a
// capacitor, the resistor's and the capacitor's changes apart).
// open_like when it scores below the threshold against `open_curve` (the
// open-circuit curve of its settings: computed, or measured where the
// device's own capacitance shows), short_like against the short-circuit
// curve, blind when it does not tell 50 %. A NaN score tells nothing and is
// not open- or short-like.
// `known` parts are watched besides the reference's own, as change_score() watches them.
Resolution estimate_resolution(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                               double pass_threshold, const IVCurve& open_curve, LoadParts known = {});
// The same against the computed open-circuit curve of the settings.
Resolution estimate_resolution(IVCComparator& comparator, const IVCurve& reference, const MeasurementSettings& settings,
                               double pass_threshold, LoadParts known = {});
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
