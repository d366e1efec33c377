// Our comparison library: the difference score of two IV curves, exported as
// the C calls SetMinVC, SetChannelBounds and CompareIVC.
//
// How the score is made, and why:
//
// 1. Noise units. Every sample is divided by the noise amplitudes last given to
//    SetMinVC (volts and amperes apart), so that one unit on either axis is
//    "as much as the noise can move a point". Volts and amperes never mix, and
//    a curve that is flat against the noise (an open circuit's current, a
//    short's voltage) stays small instead of being blown up to full size.
//
// 2. One loop, any start, any count. A curve is one period of the probe sine,
//    n samples evenly spaced in time. Where sampling started is found from the
//    first harmonic of the loop z = u + j·w: a delay of the sampling turns the
//    coefficient c(+1) one way and c(-1) the other, so the delay that best lines
//    the two loops up (in the least-squares sense, on that harmonic) has the
//    closed form arg(c_a(+1)·conj c_b(+1) + conj c_a(-1)·c_b(-1)). Each curve
//    is then resampled, half of the delay each so that swapping the curves only
//    swaps signs, on max(n_a, n_b) common instants by periodic Catmull-Rom
//    interpolation. This costs O(n) and keeps the direction in which the loop
//    is run: a capacitor's loop and an inductor's, run the other way round, do
//    not line up, unlike under a nearest-neighbour measure.
//
// 3. Averaging along the loop. Real differences between loads are smooth along
//    the loop (the probe is a sine and the loads are low-order), while noise
//    changes from sample to sample. The signed point-by-point differences are
//    therefore averaged over a short arc of the loop (an eighth of a period)
//    before their size is taken, which shrinks the noise and keeps the faults.
//
// 4. Fitting the channels. The reference and the tested curve may be read
//    through two measuring channels, and even good channels differ: in gain
//    (each within SetChannelBounds' gain share of the point's value), in offset
//    (its offset share of the full scale), in how late the current is sampled
//    behind the voltage (its delay in samples), and by mains pick-up on the
//    voltage and 12-bit rounding. Gain, offset and delay are one number per axis
//    for the whole loop, so instead of allowing every bound at every point at
//    once, the difference the two channels most likely made is fitted and taken
//    away. With d the point differences and m the mean of the two curves (so that
//    swapping them only changes signs), each axis is modelled as
//        d ≈ gain·m + offset + delay·m'
//    where m' is how far the loop moves in one sample (central difference). The
//    delay is split into a common part, free because where sampling started does
//    not matter, and the current's delay against the voltage, bounded. The six
//    unknowns are fitted together by least squares: one pass over the loop sums
//    the products the normal equations need, a 6×6 system is solved, and any
//    unknown beyond its bound (the pair may differ by twice each channel's) is
//    held at it and the rest solved again, a few rounds at most. All of it is
//    O(n). What remains after the fit is scored. The full scale is not passed
//    in, so it is taken from the loops: on the current axis their current
//    extent; on the voltage axis their voltage extent or, if larger, four times
//    their current extent in noise units (the voltage that current drops in the
//    source at the lowest ratio of the program's noise amplitudes), so that a
//    near short still gets its offset. Mains pick-up (bounded like the offset)
//    and rounding cannot be fitted by so few numbers; they stay as an allowance
//    that joins the noise as an independent error: every averaged difference is
//    divided by sqrt(1 + (allowance / 0.9)²).
//    Bounds of zero mean both curves came through one channel: nothing is fitted
//    and nothing allowed beyond the noise, as for a reference and a test taken
//    on one unit. Until SetChannelBounds is called the bounds are those of two
//    units of the product: gain 2 %, offset 1 % of full scale, delay 1/3 sample.
//
// 5. Two readings of the averaged differences, combined like two independent
//    alarms, score = 1 - (1 - noise_score)(1 - size_score):
//    - noise_score follows E, the largest averaged difference in noise units.
//      Within a dead zone of half the noise amplitude it stays below 0.004, which
//      shows as 0 % and as the lowest sound step, so two noisy copies of one
//      part read as equal; there it follows the root mean square of the
//      differences instead, which averages the whole loop, so that smaller
//      differences still rank below larger ones. Beyond the dead zone it rises
//      steadily, passes 0.5 at 0.9 noise amplitudes and tends to 1.
//    - size_score follows the part of the differences beyond the noise
//      amplitude and the channels' allowance, measured against one scale
//      common to both curves (the larger of their extents, floored by the
//      noise amplitude so that noise is never blown up; never each curve's own
//      size, which would hide a resistor's drift): its root mean square over
//      the loop, reaching 1 when it is 0.4 of the curves' size, as for an open
//      circuit against a short.
//    Identical curves give exactly 0; the score lies in [0, 1]; it grows with the
//    difference and reaches 1 for curves that have nothing in common.
//    The constants were tuned on the physics benchmark bench/bench_comparator.
//
// Input that cannot be compared (a null array, fewer than two points, a NaN or
// an infinite sample, or one beyond 1e300 that is as good as infinite) gives NaN.
#include "channel_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(_WIN32)
#define TENSA_EXPORT extern "C" __declspec(dllexport)
#else
#define TENSA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using tensa::Aligned;
using tensa::ChannelBounds;
using tensa::ChannelFit;
using tensa::Point;

constexpr double pi = 3.14159265358979323846;

// Share of the period over which point differences are averaged.
constexpr double averaging_arc = 0.12;
// Averaged differences up to this many noise amplitudes count as none.
constexpr double dead_zone = 0.5;
// Highest score inside the dead zone: too small to show as a percentage, it
// only keeps smaller differences ranked below larger ones.
constexpr double inside_dead_zone = 0.004;
// Largest averaged difference, in noise amplitudes, that scores one half.
constexpr double half_score_difference = 0.9;
// Root mean square of the excess over the noise, as a share of the curves'
// common size, that alone scores 1.
constexpr double saturating_share = 0.4;

// Until SetChannelBounds: any two units of the product.
ChannelBounds channel_bounds;

// 12-bit rounding of each of two channels, as a share of the full scale.
constexpr double channel_quantisation = 2.0 / 4096;

// The probe's full voltage, in noise units, is at least this many times the
// loop's current extent: the voltage that current drops inside the source, at
// the lowest ratio of the program's voltage and current noise amplitudes to
// its full scales.
constexpr double volts_per_ampere_unit = 4.0;

// Until the first SetMinVC: the amplitudes the program starts with.
double noise_voltage = 0.6;
double noise_current = 0.002;

struct Complex {
    double re = 0.0;
    double im = 0.0;
};

Complex times(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
Complex conjugate(Complex a) {
    return {a.re, -a.im};
}

// Anything beyond this many noise amplitudes scores the same; holding values
// here keeps every later sum and square below overflow.
double noise_units(double value, double per_unit) {
    return std::clamp(value * per_unit, -1e150, 1e150);
}

// A curve as the algorithm sees it: n samples over one period, read in noise units.
struct Loop {
    Loop(const double* voltage_samples, const double* current_samples, std::size_t sample_count)
        : voltages(voltage_samples), currents(current_samples), count(sample_count) {}

    const double* voltages;
    const double* currents;
    std::size_t count;
    double per_volt = 1.0 / noise_voltage;
    double per_ampere = 1.0 / noise_current;

    double u(std::size_t k) const { return noise_units(voltages[k], per_volt); }
    double w(std::size_t k) const { return noise_units(currents[k], per_ampere); }
};

// What one pass over a loop learns: its first harmonics and its extent.
struct LoopSummary {
    Complex forward;   // coefficient of exp(+j·phase)
    Complex backward;  // coefficient of exp(-j·phase)
    Point extent;      // largest |u| and |w|
};

LoopSummary summarize(const Loop& loop) {
    const double step = 2.0 * pi / static_cast<double>(loop.count);
    const Complex turn{std::cos(step), -std::sin(step)};
    Complex rotor{1.0, 0.0};
    LoopSummary summary;
    for (std::size_t k = 0; k < loop.count; ++k) {
        const Complex z{loop.u(k), loop.w(k)};
        const Complex f = times(z, rotor);
        const Complex b = times(z, conjugate(rotor));
        summary.forward.re += f.re;
        summary.forward.im += f.im;
        summary.backward.re += b.re;
        summary.backward.im += b.im;
        summary.extent.u = std::max(summary.extent.u, std::abs(z.re));
        summary.extent.w = std::max(summary.extent.w, std::abs(z.im));
        rotor = times(rotor, turn);
    }
    return summary;
}

// Delay of b against a, as a share of the period, that lines up their first harmonics.
double delay(const LoopSummary& a, const LoopSummary& b) {
    const Complex p = times(a.forward, conjugate(b.forward));
    const Complex q = times(conjugate(a.backward), b.backward);
    return std::atan2(p.im + q.im, p.re + q.re) / (2.0 * pi);
}

// The loop at a fractional sample position, read round the end of the period,
// in volts and amperes: differences are taken before the change to noise
// units, so that two equal curves stay equal however large their samples.
struct Sample {
    double voltage;
    double current;
};

// Sample index and fraction of a position, read round the end of the period.
struct Place {
    std::size_t index;
    double fraction;
};

Place place(std::size_t count, double position) {
    const double period = static_cast<double>(count);
    position -= std::floor(position / period) * period;
    const auto index = static_cast<std::size_t>(static_cast<std::int64_t>(position));
    if (index >= count) return {0, 0.0};  // rounding can land exactly on the period
    return {index, position - static_cast<double>(index)};
}

// Catmull-Rom weights of the samples before, at, after and two after a fraction.
struct Weights {
    explicit Weights(double t)
        : before(0.5 * t * (-1.0 + t * (2.0 - t))),
          at(1.0 + t * t * (-2.5 + 1.5 * t)),
          after(0.5 * t * (1.0 + t * (4.0 - 3.0 * t))),
          two_after(0.5 * t * t * (t - 1.0)) {}
    double before, at, after, two_after;
};

Sample interpolate(const Loop& loop, std::size_t i1, const Weights& w) {
    const std::size_t n = loop.count;
    const std::size_t i0 = i1 == 0 ? n - 1 : i1 - 1;
    const std::size_t i2 = i1 + 1 == n ? 0 : i1 + 1;
    const std::size_t i3 = i2 + 1 == n ? 0 : i2 + 1;
    auto spline = [&](const double* x) {
        return w.before * x[i0] + w.at * x[i1] + w.after * x[i2] + w.two_after * x[i3];
    };
    return {spline(loop.voltages), spline(loop.currents)};
}

// A loop read on `count` instants evenly spread over the period, starting
// `shift` periods late. When the loop has that many samples, every instant
// falls at the same fraction between two of them, so the weights are found once.
class Resampled {
public:
    Resampled(const Loop& loop, std::size_t count, double shift)
        : _loop(loop),
          _count(count),
          _shift(shift),
          _first(place(loop.count, shift * static_cast<double>(loop.count))),
          _weights(_first.fraction) {}

    Sample operator()(std::size_t k) const {
        const std::size_t n = _loop.count;
        if (n == _count) {
            const std::size_t i1 = _first.index + k;
            return interpolate(_loop, i1 >= n ? i1 - n : i1, _weights);
        }
        const double instant = static_cast<double>(k) / static_cast<double>(_count);
        const Place p = place(n, (instant + _shift) * static_cast<double>(n));
        return interpolate(_loop, p.index, Weights(p.fraction));
    }

private:
    const Loop& _loop;
    std::size_t _count;
    double _shift;
    Place _first;
    Weights _weights;
};

struct Differences {
    double largest = 0.0;       // largest averaged difference, noise units
    double typical = 0.0;       // root mean square of the averaged differences, noise units
    double excess_share = 0.0;  // rms excess over the noise, share of the common size
};

// A difference as it counts against the noise once the channels' allowance is
// added to the noise's own half-score difference, the two as independent errors.
// The allowance is one for the whole loop, so this gives the factor once.
double against_noise_and_channels(double allowance) {
    const double share = allowance * (1.0 / half_score_difference);
    return 1.0 / std::sqrt(1.0 + share * share);
}

Differences measure(const Loop& a, const Loop& b) {
    const std::size_t count = std::max(a.count, b.count);
    const LoopSummary summary_a = summarize(a);
    const LoopSummary summary_b = summarize(b);
    const double half_delay = 0.5 * delay(summary_a, summary_b);
    thread_local std::vector<Aligned> aligned;
    aligned.resize(count);
    const Resampled read_a(a, count, -half_delay);
    const Resampled read_b(b, count, half_delay);
    for (std::size_t k = 0; k < count; ++k) {
        const Sample sa = read_a(k);
        const Sample sb = read_b(k);
        aligned[k] = {
            {noise_units(sa.voltage - sb.voltage, a.per_volt), noise_units(sa.current - sb.current, a.per_ampere)},
            {noise_units(0.5 * sa.voltage + 0.5 * sb.voltage, a.per_volt),
             noise_units(0.5 * sa.current + 0.5 * sb.current, a.per_ampere)}};
    }

    const std::size_t half_window =
        std::min((count - 1) / 2, static_cast<std::size_t>(static_cast<double>(count) * averaging_arc / 2.0));
    const double per_window = 1.0 / static_cast<double>(2 * half_window + 1);
    // Extent of both curves on each axis, never below one noise amplitude.
    const Point size{std::max({1.0, summary_a.extent.u, summary_b.extent.u}),
                     std::max({1.0, summary_a.extent.w, summary_b.extent.w})};
    auto wrapped = [count](std::size_t k) { return k >= count ? k - count : k; };

    // The channels' difference taken away, what they cannot be fitted for allowed.
    Point allowance;
    if (!channel_bounds.one_channel()) {
        const Point extent{std::max(summary_a.extent.u, summary_b.extent.u),
                           std::max(summary_a.extent.w, summary_b.extent.w)};
        const Point full_scale{std::max(extent.u, volts_per_ampere_unit * extent.w), extent.w};
        ChannelFit(aligned, full_scale, channel_bounds).subtract_from(aligned);
        allowance = {(2.0 * channel_bounds.offset + channel_quantisation) * full_scale.u,
                     channel_quantisation * full_scale.w};
    }

    // Sliding sums over the averaging arc of the differences.
    Point sum;
    for (std::size_t k = count - half_window; k < count + half_window + 1; ++k) {
        sum.u += aligned[wrapped(k)].difference.u;
        sum.w += aligned[wrapped(k)].difference.w;
    }
    const Point counted{against_noise_and_channels(allowance.u), against_noise_and_channels(allowance.w)};
    Differences result;
    double largest_square = 0.0;
    double squares = 0.0;
    double excess_squares = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const Point difference{sum.u * per_window, sum.w * per_window};
        const double du = difference.u * counted.u;
        const double dw = difference.w * counted.w;
        largest_square = std::max(largest_square, du * du + dw * dw);
        squares += du * du + dw * dw;
        // Against the curves' size, the channels can add no more than their allowance.
        const double eu = std::max(0.0, std::abs(difference.u) - 1.0 - allowance.u) / size.u;
        const double ew = std::max(0.0, std::abs(difference.w) - 1.0 - allowance.w) / size.w;
        excess_squares += eu * eu + ew * ew;
        const std::size_t entering = wrapped(k + half_window + 1);
        const std::size_t leaving = wrapped(k + count - half_window);
        sum.u += aligned[entering].difference.u - aligned[leaving].difference.u;
        sum.w += aligned[entering].difference.w - aligned[leaving].difference.w;
    }
    result.largest = std::sqrt(largest_square);
    result.typical = std::sqrt(squares / static_cast<double>(count));
    result.excess_share = std::sqrt(excess_squares / static_cast<double>(count));
    return result;
}

double noise_score(const Differences& differences) {
    const double largest = differences.largest;
    if (largest <= dead_zone) {
        // The whole loop's mean ranks small differences more reliably than its largest one.
        const double share = differences.typical / dead_zone;
        return inside_dead_zone * share * share;
    }
    const double ratio = (half_score_difference - dead_zone) / (largest - dead_zone);
    return inside_dead_zone + (1.0 - inside_dead_zone) / (1.0 + ratio * ratio);
}

double size_score(double excess_share) {
    const double share = std::min(1.0, excess_share / saturating_share);
    return share * share;
}

// Larger samples are as good as infinite, and their interpolation could overflow.
constexpr double largest_sample = 1e300;

bool comparable(const double* voltages, const double* currents, std::size_t count) {
    if (!voltages || !currents || count < 2) return false;
    for (std::size_t k = 0; k < count; ++k) {
        if (!(std::abs(voltages[k]) <= largest_sample) || !(std::abs(currents[k]) <= largest_sample)) return false;
    }
    return true;
}

}  // namespace

// Noise amplitudes (volts, amperes) for every later comparison. Zero, negative,
// vanishingly small or non-finite values would make every difference infinite
// or meaningless, so they leave the amplitude of that axis as it was.
TENSA_EXPORT void SetMinVC(double min_var_v, double min_var_c) {
    auto usable = [](double amplitude) { return amplitude >= 1e-300 && amplitude <= 1e300; };
    if (usable(min_var_v)) noise_voltage = min_var_v;
    if (usable(min_var_c)) noise_current = min_var_c;
}

// What one measuring channel may be off the ideal one, for every later
// comparison: gain share, offset share of the full scale, the current's delay
// behind the voltage in samples. All zero: both curves come through one
// channel. Negative or non-finite values, and absurd ones (a gain or offset
// beyond the full scale, a delay beyond ten samples, where a fit linear in the
// delay means nothing), leave the bounds as they were.
TENSA_EXPORT void SetChannelBounds(double gain, double offset, double delay) {
    auto within = [](double value, double largest) { return value >= 0.0 && value <= largest; };
    if (!within(gain, 1.0) || !within(offset, 1.0) || !within(delay, 10.0)) return;
    channel_bounds = {gain, offset, delay};
}

TENSA_EXPORT double CompareIVC(const double* first_voltages, const double* first_currents, std::size_t first_count,
                               const double* second_voltages, const double* second_currents, std::size_t second_count) {
    if (!comparable(first_voltages, first_currents, first_count) ||
        !comparable(second_voltages, second_currents, second_count)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const Differences differences =
        measure({first_voltages, first_currents, first_count}, {second_voltages, second_currents, second_count});
    const double noise = noise_score(differences);
    const double size = size_score(differences.excess_share);
    return 1.0 - (1.0 - noise) * (1.0 - size);
}
