// Judges the comparison library on curve pairs made from circuit physics: a
// sine probe through each of the product's internal resistances into a load,
// measured with noise and post-processed like the virtual measurer's curves.
// Prints, per setting and overall, how well "same" pairs (one load measured
// twice) are told from "fault" pairs, how the score follows subtle drifts, and
// then times one comparison of two 100-point curves.
//
// Two contexts, side by side: one measurer, where both curves come through one
// ideal channel and only the noise differs, scored with the library told so;
// and two measurers, where every curve is read through its own channel, drawn
// anywhere within the channel bounds (gain, offset, current delay,
// quantisation, mains pick-up), scored with the library told the bounds. A
// fault counts against detection through one measurer when its clean curve is
// apart from the good one by more than the noise, and through two when no
// channel difference within the bounds brings the clean curves that close: a
// search of our own over the channel parameters decides that, never the
// library's fit. Loads include what a pin shows in circuit.
//
// Run from the staging folder (./scripts/bench.sh bench_comparator);
// "--details" lists every false alarm and every missed counted fault;
// "--channels=X" draws the two measurers' channels within X times the bounds;
// "--library=FILE" scores with another build of the comparison library;
// "--timing" only times it; "--learning=N" instead learns references from N
// good units, as the program's learner does, and judges what it learned.
#include "measurement/ivc_comparator.h"
#include "measurement/reference_learner.h"
#include "measurement/test_run.h"
#include "measurers/curve_processing.h"
#include "product/ivora.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ivora::IVCurve;
using Complex = std::complex<double>;

constexpr double pi = 3.14159265358979323846;
constexpr double probe_frequency = 100.0;  // Hz, with 10000 samples per second: 100 points a period
constexpr int raw_points = 100;
constexpr int table_points = 2048;  // steady-state samples per period
constexpr double noise_factor = 0.05;
constexpr double thermal_voltage = 0.02585;
constexpr double diode_saturation_current = 1e-14;  // about 0.65 V at 1 mA
constexpr double diode_forward_voltage = 0.65;
constexpr double diode_resistor = 1000.0;  // what a broken-down diode conducts like
constexpr double electrolytic_esr = 0.5;   // ohm
constexpr double cracked_joint = 100.0;    // ohm
constexpr double leakage = 1e4;            // ohm beside a leaky part

struct Setting {
    double voltage;
    double resistance;
};

// One two-terminal part; loads are parts in parallel.
struct Part {
    enum Kind { resistor, capacitor, inductor, diode, zener } kind;
    double value;           // ohm, farad, henry, forward-voltage shift (V), zener voltage (V)
    double series = 0.0;    // winding resistance of an inductor, ohm
    bool reversed = false;  // a diode conducting from the pin to ground
};

struct Load {
    std::string name;
    std::vector<Part> parts;  // none: open circuit
    bool shorted = false;
    double series = 0.0;  // ohm between the pin and the parts: a joint, an ESR, a resistor
};

// One period of the steady state: node voltage and load current at table_points phases.
struct Table {
    std::vector<double> voltages;
    std::vector<double> currents;
};

bool is_nonlinear(const Part& part) {
    return part.kind == Part::diode || part.kind == Part::zener;
}
bool has_nonlinear(const Load& load) {
    return std::any_of(load.parts.begin(), load.parts.end(), is_nonlinear);
}

double exp_limited(double x) {
    return std::exp(std::min(x, 200.0));
}

// Static current of the nonlinear and resistive parts at node voltage v.
double static_current(const Load& load, double v) {
    double current = 0.0;
    for (const Part& part : load.parts) {
        switch (part.kind) {
            case Part::resistor:
                current += v / part.value;
                break;
            case Part::diode: {
                const double polarity = part.reversed ? -1.0 : 1.0;
                current += polarity * diode_saturation_current *
                           (exp_limited((polarity * v - part.value) / thermal_voltage) - 1.0);
                break;
            }
            case Part::zener:
                current += diode_saturation_current * (exp_limited(v / thermal_voltage) - 1.0) -
                           1e-3 * exp_limited((-v - part.value) / (2.0 * thermal_voltage));
                break;
            default:
                break;
        }
    }
    return current;
}

double capacitance(const Load& load) {
    double total = 0.0;
    for (const Part& part : load.parts) {
        if (part.kind == Part::capacitor) total += part.value;
    }
    return total;
}

// Root of an increasing function within [low, high].
double solve_increasing(const std::function<double(double)>& f, double low, double high) {
    for (int i = 0; i < 60; ++i) {
        const double middle = 0.5 * (low + high);
        (f(middle) > 0.0 ? high : low) = middle;
    }
    return 0.5 * (low + high);
}

double probe(const Setting& s, int k) {
    return s.voltage * std::sin(2.0 * pi * k / table_points);
}

Table linear_table(const Load& load, const Setting& s) {
    const double omega = 2.0 * pi * probe_frequency;
    Complex admittance = 0.0;
    for (const Part& part : load.parts) {
        switch (part.kind) {
            case Part::resistor:
                admittance += 1.0 / part.value;
                break;
            case Part::capacitor:
                admittance += Complex(0.0, omega * part.value);
                break;
            case Part::inductor:
                admittance += 1.0 / Complex(part.series, omega * part.value);
                break;
            default:
                break;
        }
    }
    // Phasors of v_in = V·sin(θ): the load takes i = V / (R + Z), its voltage is Z·i.
    const Complex current = s.voltage * admittance / (1.0 + s.resistance * admittance);
    const Complex voltage = s.voltage / (1.0 + s.resistance * admittance);
    Table table;
    for (int k = 0; k < table_points; ++k) {
        const Complex turn = std::polar(1.0, 2.0 * pi * k / table_points);
        table.voltages.push_back((voltage * turn).imag());
        table.currents.push_back((current * turn).imag());
    }
    return table;
}

Table memoryless_table(const Load& load, const Setting& s) {
    Table table;
    for (int k = 0; k < table_points; ++k) {
        const double source = probe(s, k);
        const double v = solve_increasing([&](double x) { return x + s.resistance * static_current(load, x) - source; },
                                          -std::abs(source), std::abs(source));
        table.voltages.push_back(v);
        table.currents.push_back((source - v) / s.resistance);
    }
    return table;
}

// A nonlinear part beside a capacitor: implicit Euler steps over one period,
// with the starting voltage found so that the period closes on itself.
Table dynamic_table(const Load& load, const Setting& s) {
    constexpr int substeps = 2;
    const double c = capacitance(load);
    const double dt = 1.0 / (probe_frequency * table_points * substeps);
    auto step = [&](double previous, double source) {
        return solve_increasing(
            [&](double x) { return c * (x - previous) / dt + static_current(load, x) - (source - x) / s.resistance; },
            -s.voltage, s.voltage);
    };
    auto run = [&](double start, Table* table) {
        double v = start;
        for (int k = 0; k < table_points; ++k) {
            if (table) {
                table->voltages.push_back(v);
                table->currents.push_back((probe(s, k) - v) / s.resistance);
            }
            for (int j = 1; j <= substeps; ++j) {
                v = step(v, s.voltage * std::sin(2.0 * pi * (k + double(j) / substeps) / table_points));
            }
        }
        return v;
    };
    double low = -s.voltage;
    double high = s.voltage;
    for (int i = 0; i < 30; ++i) {
        const double middle = 0.5 * (low + high);
        (run(middle, nullptr) - middle > 0.0 ? low : high) = middle;
    }
    Table table;
    run(0.5 * (low + high), &table);
    return table;
}

Table parts_steady_state(const Load& load, const Setting& s) {
    if (load.shorted) {
        Table table;
        for (int k = 0; k < table_points; ++k) {
            table.voltages.push_back(0.0);
            table.currents.push_back(probe(s, k) / s.resistance);
        }
        return table;
    }
    if (!has_nonlinear(load)) return linear_table(load, s);
    if (capacitance(load) > 0.0) return dynamic_table(load, s);
    return memoryless_table(load, s);
}

// A series resistance is seen as part of the source; the pin adds its drop.
Table steady_state(const Load& load, const Setting& s) {
    if (load.series <= 0.0) return parts_steady_state(load, s);
    Table table = parts_steady_state(load, {s.voltage, s.resistance + load.series});
    for (int k = 0; k < table_points; ++k) table.voltages[k] += load.series * table.currents[k];
    return table;
}

double table_at(const std::vector<double>& values, double phase) {
    double position = phase / (2.0 * pi) * table_points;
    position -= std::floor(position / table_points) * table_points;
    const int i = static_cast<int>(position) % table_points;
    const double t = position - std::floor(position);
    return values[i] * (1.0 - t) + values[(i + 1) % table_points] * t;
}

// Each evaluation runs on a thread of its own and seeds its own draws.
thread_local std::mt19937_64 random_engine;

double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_engine);
}

// How far one measuring channel may be from the ideal one, each axis apart:
// gain and offset (share of full scale), the delay of the current samples
// behind the voltage ones (in samples), and mains pick-up on the voltage.
struct ChannelBounds {
    double gain = 0.02;
    double offset = 0.01;
    double delay = 1.0 / 3.0;
    double pick_up = 0.01;
};
constexpr int adc_bits = 12;

struct Axis {
    double gain = 1.0;
    double offset = 0.0;  // share of full scale

    double read(double value, double full_scale, bool quantised) const {
        const double reading = gain * value + offset * full_scale;
        const double step = 2.0 * full_scale / double(1 << adc_bits);
        return quantised ? std::round(reading / step) * step : reading;
    }
};

// One measuring channel; the default one is ideal and does not quantise.
struct Channel {
    Axis voltage;
    Axis current;
    double delay = 0.0;
    double pick_up = 0.0;  // share of full scale
    double mains = 50.0;   // Hz
    double mains_phase = 0.0;
    bool quantised = false;

    // A channel anywhere within `scale` times the bounds.
    static Channel random(double scale, const ChannelBounds& bounds = {}) {
        auto within = [scale](double bound) { return scale * bound * uniform(-1.0, 1.0); };
        Channel channel;
        channel.voltage = {1.0 + within(bounds.gain), within(bounds.offset)};
        channel.current = {1.0 + within(bounds.gain), within(bounds.offset)};
        channel.delay = within(bounds.delay);
        channel.pick_up = std::abs(within(bounds.pick_up));
        channel.mains = uniform(0.0, 1.0) < 0.5 ? 50.0 : 60.0;
        channel.mains_phase = uniform(0.0, 2.0 * pi);
        channel.quantised = true;
        return channel;
    }
};

// What the virtual measurer does: one period from the start phase with both
// ends at the same phase, read through the channel with uniform noise on every
// sample, then resampling and smoothing.
IVCurve measure(const Table& table, const Setting& s, double start_phase, int points, bool noisy,
                const Channel& channel = {}) {
    const double voltage_noise = s.voltage * noise_factor;
    const double current_noise = s.voltage / (s.resistance + 100.0) * noise_factor;
    const double current_scale = s.voltage / s.resistance;
    std::vector<double> voltages;
    std::vector<double> currents;
    for (int k = 0; k < raw_points; ++k) {
        const double sample = 2.0 * pi / (raw_points - 1);
        const double phase = start_phase + sample * k;
        const double time = k / ((raw_points - 1) * probe_frequency);
        const double pick_up =
            channel.pick_up * s.voltage * std::sin(2.0 * pi * channel.mains * time + channel.mains_phase);
        const double voltage =
            table_at(table.voltages, phase) + pick_up + (noisy ? voltage_noise * uniform(-1.0, 1.0) : 0.0);
        const double current = table_at(table.currents, phase + sample * channel.delay) +
                               (noisy ? current_noise * uniform(-1.0, 1.0) : 0.0);
        voltages.push_back(channel.voltage.read(voltage, s.voltage, channel.quantised));
        currents.push_back(channel.current.read(current, current_scale, channel.quantised));
    }
    return ivora::smooth_curve(ivora::interpolate_curve(IVCurve(currents, voltages), points), 5);
}

// Largest distance, in noise ellipses, from a point of one curve to the nearest point of the other.
double hausdorff(const IVCurve& a, const IVCurve& b, std::pair<double, double> noise) {
    auto directed = [&](const IVCurve& from, const IVCurve& to) {
        double largest = 0.0;
        for (std::size_t i = 0; i < from.voltages.size(); ++i) {
            double nearest = INFINITY;
            for (std::size_t j = 0; j < to.voltages.size(); ++j) {
                nearest = std::min(nearest, std::hypot((from.voltages[i] - to.voltages[j]) / noise.first,
                                                       (from.currents[i] - to.currents[j]) / noise.second));
            }
            largest = std::max(largest, nearest);
        }
        return largest;
    };
    return std::max(directed(a, b), directed(b, a));
}

Part R(double ohm) {
    return {Part::resistor, ohm};
}
Part C(double farad) {
    return {Part::capacitor, farad};
}
Part D() {
    return {Part::diode, 0.0};
}
Part reversed_diode() {
    return {Part::diode, 0.0, 0.0, true};
}

std::vector<Load> nominal_loads() {
    std::vector<Load> loads;
    for (double ohm : {10.0, 100.0, 1e3, 1e4, 1e5, 1e6}) loads.push_back({"R " + std::to_string(int(ohm)), {R(ohm)}});
    for (double nf : {10.0, 100.0, 1e3, 1e4, 1e5})
        loads.push_back({"C " + std::to_string(int(nf)) + "n", {C(nf * 1e-9)}});
    loads.push_back({"L 100mH", {{Part::inductor, 0.1, 10.0}}});
    loads.push_back({"L 1H", {{Part::inductor, 1.0, 50.0}}});
    loads.push_back({"diode", {D()}});
    loads.push_back({"zener 3.3V", {{Part::zener, 3.3}}});
    loads.push_back({"diode||1k", {D(), R(1e3)}});
    loads.push_back({"diode||1u", {D(), C(1e-6)}});
    loads.push_back({"1k||1u", {R(1e3), C(1e-6)}});
    loads.push_back({"open", {}});
    loads.push_back({"short", {}, true});
    // In circuit: what a pin of a populated board shows.
    loads.push_back({"pull-up+diode", {R(1e4), D()}});
    loads.push_back({"CMOS input", {D(), reversed_diode(), C(5e-12)}});
    loads.push_back({"diodes both ways", {D(), reversed_diode()}});
    loads.push_back({"1k+diode", {D()}, false, 1e3});
    loads.push_back({"electrolytic", {C(100e-6)}, false, electrolytic_esr});
    return loads;
}

Load with_part(const Load& load, std::size_t index, Part part, const std::string& what) {
    Load result = load;
    result.name = what;
    result.parts[index] = part;
    return result;
}

Load without_part(const Load& load, std::size_t index, const std::string& what) {
    Load result = load;
    result.name = what;
    result.parts.erase(result.parts.begin() + long(index));
    return result;
}

double capacitor_reactance(double farad) {
    return 1.0 / (2.0 * pi * probe_frequency * farad);
}

std::vector<Load> faults_of(const Load& load) {
    std::vector<Load> faults;
    if (!load.parts.empty()) faults.push_back({"open", {}});
    if (!load.shorted) faults.push_back({"short", {}, true});
    if (!load.parts.empty() || load.shorted) {
        Load cracked = load;
        cracked.name = "cracked joint";
        cracked.series += cracked_joint;
        faults.push_back(cracked);
    }
    for (std::size_t i = 0; i < load.parts.size(); ++i) {
        const Part& part = load.parts[i];
        switch (part.kind) {
            case Part::resistor:
                faults.push_back(with_part(load, i, R(part.value * 0.5), "R x0.5"));
                faults.push_back(with_part(load, i, R(part.value * 2.0), "R x2"));
                break;
            case Part::capacitor: {
                faults.push_back(with_part(load, i, C(part.value * 0.5), "C x0.5"));
                faults.push_back(with_part(load, i, C(part.value * 2.0), "C x2"));
                Load leaky = load;
                leaky.name = "C leaky";
                leaky.parts.push_back(R(capacitor_reactance(part.value)));
                faults.push_back(leaky);
                if (load.series > 0.0) {
                    Load dried = with_part(load, i, C(part.value / 5.0), "C dried");
                    dried.series = 30.0;
                    faults.push_back(dried);
                }
                break;
            }
            case Part::diode:
            case Part::zener:
                if (load.parts.size() > 1) {
                    faults.push_back(without_part(load, i, "diode lost"));
                    faults.push_back(with_part(load, i, R(1e-3), "diode shorted"));
                }
                faults.push_back(with_part(load, i, R(diode_resistor), "diode to resistor"));
                if (part.kind == Part::diode) {
                    Part flipped = part;
                    flipped.reversed = !part.reversed;
                    faults.push_back(with_part(load, i, flipped, "diode reversed"));
                    Load leaky = load;
                    leaky.name = "diode leaky";
                    leaky.parts.push_back(R(leakage));
                    faults.push_back(leaky);
                }
                break;
            default:
                break;
        }
    }
    return faults;
}

// Every value of the load moved by 1 to 5 % up or down.
Load spread(const Load& load) {
    Load result = load;
    for (Part& part : result.parts) {
        const double change = uniform(0.01, 0.05) * (uniform(0.0, 1.0) < 0.5 ? -1.0 : 1.0);
        if (part.kind == Part::diode) {
            part.value += change * diode_forward_voltage;
        } else {
            part.value *= 1.0 + change;
        }
    }
    return result;
}

// A drift of `severity` on every part of one kind (relative, or volts for a diode's forward voltage).
Load drifted(const Load& load, Part::Kind kind, double severity) {
    Load result = load;
    for (Part& part : result.parts) {
        if (part.kind != kind) continue;
        part.value = kind == Part::diode ? part.value + severity : part.value * (1.0 + severity);
    }
    return result;
}

bool has_kind(const Load& load, Part::Kind kind) {
    return std::any_of(load.parts.begin(), load.parts.end(), [&](const Part& p) { return p.kind == kind; });
}

struct Subtle {
    std::string name;
    Part::Kind kind;
    std::vector<double> severities;  // all drifts tried, in increasing size
    std::vector<double> reported;    // those of the class proper
};

const std::vector<Subtle>& subtle_classes() {
    static const std::vector<Subtle> classes = {
        {"R 20%", Part::resistor, {0.025, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5}, {0.2}},
        {"C 20%", Part::capacitor, {0.025, 0.05, 0.1, 0.15, 0.2, 0.3, 0.5}, {0.2}},
        {"Vf +0.1..0.3", Part::diode, {0.025, 0.05, 0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}},
        {"Vz 10%", Part::zener, {0.025, 0.05, 0.1, 0.15}, {0.1}},
    };
    return classes;
}

struct Pair {
    double score;
    bool visible;  // the clean curves differ by more than the noise
    std::string label;
    std::string kind = {};  // the fault, or how the same load was measured again
    std::string load = {};
    bool beyond_channels = false;  // apart by more than the noise however two channels within their bounds differ
};

struct SubtleResult {
    std::map<double, std::vector<Pair>> pairs;  // by severity
};

struct SettingResult {
    std::vector<Pair> same;
    std::vector<Pair> faults;
    std::vector<Pair> same_of_shaped;  // same pairs of loads not flat against the noise
    std::vector<Pair> faults_of_shaped;
    std::map<std::string, SubtleResult> subtle;
    std::vector<std::pair<double, double>> drift;  // (severity, score) of resistor drifts
};

double auc(const std::vector<Pair>& negatives, const std::vector<Pair>& positives) {
    if (negatives.empty() || positives.empty()) return NAN;
    std::vector<double> neg;
    for (const Pair& p : negatives) neg.push_back(p.score);
    std::sort(neg.begin(), neg.end());
    double wins = 0.0;
    for (const Pair& p : positives) {
        const auto below = std::lower_bound(neg.begin(), neg.end(), p.score) - neg.begin();
        const auto not_above = std::upper_bound(neg.begin(), neg.end(), p.score) - neg.begin();
        wins += double(below) + 0.5 * double(not_above - below);
    }
    return wins / (double(neg.size()) * double(positives.size()));
}

std::vector<Pair> visible_only(const std::vector<Pair>& pairs) {
    std::vector<Pair> result;
    std::copy_if(pairs.begin(), pairs.end(), std::back_inserter(result), [](const Pair& p) { return p.visible; });
    return result;
}

std::vector<Pair> beyond_channels_only(const std::vector<Pair>& pairs) {
    std::vector<Pair> result;
    std::copy_if(pairs.begin(), pairs.end(), std::back_inserter(result),
                 [](const Pair& p) { return p.beyond_channels; });
    return result;
}

// Share of the pairs scoring `threshold` or more.
double share_reaching(const std::vector<Pair>& pairs, double threshold) {
    const auto hits = std::count_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.score >= threshold; });
    return pairs.empty() ? NAN : double(hits) / double(pairs.size());
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * double(values.size())))];
}

// Visible faults scoring above what all but `rate` of the same pairs stay at or below.
double detection_at_false_alarm(const std::vector<Pair>& same, const std::vector<Pair>& faults, double rate) {
    std::vector<double> scores;
    for (const Pair& p : same) scores.push_back(p.score);
    return share_reaching(visible_only(faults), std::nextafter(quantile(scores, 1.0 - rate), INFINITY));
}

std::vector<double> ranks(const std::vector<double>& values) {
    std::vector<std::size_t> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<double> result(values.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]]) ++j;
        for (std::size_t k = i; k <= j; ++k) result[order[k]] = 0.5 * double(i + j);
        i = j + 1;
    }
    return result;
}

double spearman(const std::vector<std::pair<double, double>>& pairs) {
    std::vector<double> x;
    std::vector<double> y;
    for (const auto& p : pairs) {
        x.push_back(p.first);
        y.push_back(p.second);
    }
    const std::vector<double> rx = ranks(x);
    const std::vector<double> ry = ranks(y);
    const double n = double(rx.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < rx.size(); ++i) mx += rx[i] / n, my += ry[i] / n;
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < rx.size(); ++i) {
        sxy += (rx[i] - mx) * (ry[i] - my);
        sxx += (rx[i] - mx) * (rx[i] - mx);
        syy += (ry[i] - my) * (ry[i] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : NAN;
}

double mean_score(const std::vector<Pair>& pairs) {
    double sum = 0.0;
    for (const Pair& p : pairs) sum += p.score;
    return pairs.empty() ? NAN : sum / double(pairs.size());
}

bool show_details = false;
// The two measurers' channels are drawn within this many times the bounds.
double channel_scale = 1.0;
// The comparison library scored, when not the one staged beside the program.
std::string library_file;

enum class Context { one_measurer, two_measurers };

std::unique_ptr<ivora::IVCComparator> make_comparator() {
    return library_file.empty() ? std::make_unique<ivora::IVCComparator>()
                                : std::make_unique<ivora::IVCComparator>(library_file);
}

// One comparator for all evaluations: the library's settings are process-wide,
// so every score sets them and holds the lock while it compares.
double library_score(const IVCurve& reference, const IVCurve& test, std::pair<double, double> noise, Context context) {
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    static const auto comparator = make_comparator();
    comparator->set_min_ivc(noise.first, noise.second);
    comparator->set_channel_bounds(context == Context::one_measurer ? ivora::ChannelBounds::one_channel()
                                                                    : ivora::ChannelBounds::two_units());
    return comparator->compare_ivc(reference, test);
}

// Whether a pair counts against detection in a context: beyond the noise
// through one measurer, beyond every channel difference within the bounds through two.
bool counted(const Pair& pair, Context context) {
    return context == Context::one_measurer ? pair.visible : pair.beyond_channels;
}

std::vector<Pair> counted_only(const std::vector<Pair>& pairs, Context context) {
    return context == Context::one_measurer ? visible_only(pairs) : beyond_channels_only(pairs);
}

// The pairs of one setting in one context, measured and scored.
class Evaluation {
public:
    Evaluation(std::string name, const Setting& setting, Context context, SettingResult& result)
        : _name(std::move(name)), _setting(setting), _context(context), _result(result), _noise(noise_of(setting)) {}

    void run() {
        const IVCurve open = clean(steady_state({"open", {}}, _setting));
        const IVCurve shorted = clean(steady_state({"short", {}, true}, _setting));
        for (const Load& load : nominal_loads()) {
            const Table table = steady_state(load, _setting);
            const IVCurve curve = clean(table);
            _load = &load;
            _shaped = hausdorff(curve, open, _noise) > 1.0 && hausdorff(curve, shorted, _noise) > 1.0;
            same_pairs(load, table);
            fault_pairs(load, table, curve);
            if (!_shaped) continue;
            subtle_pairs(load, table);
            if (has_kind(load, Part::resistor)) drift_pairs(load, table);
        }
    }

private:
    static std::pair<double, double> noise_of(const Setting& s) {
        static const ivora::Ivora product;
        return product.adjust_noise_amplitude(ivora::MeasurementSettings(10000, s.resistance, s.voltage, 100));
    }

    // As the program does: the product's noise amplitudes and the context's channels, then reference against test.
    double score(const IVCurve& reference, const IVCurve& test) const {
        return library_score(reference, test, _noise, _context);
    }

    IVCurve clean(const Table& table) const { return measure(table, _setting, 0.0, 100, false); }
    IVCurve noisy(const Table& table, double start = 0.0, int points = 100) const {
        const bool own_channel = _context == Context::two_measurers && channel_scale > 0.0;
        return measure(table, _setting, start, points, true, own_channel ? Channel::random(channel_scale) : Channel{});
    }
    static double random_start() { return uniform(0.0, 2.0 * pi); }

    void record(bool same, Pair pair) {
        pair.load = _load->name;
        const bool wrong = same ? pair.score >= 0.5 : counted(pair, _context) && pair.score < 0.5;
        if (show_details && wrong) {
            std::printf("  %s %s %-11s %-18s %.3f\n", _context == Context::one_measurer ? "one" : "two", _name.c_str(),
                        _load->name.c_str(), pair.label.c_str(), pair.score);
        }
        (same ? _result.same : _result.faults).push_back(pair);
        if (_shaped) (same ? _result.same_of_shaped : _result.faults_of_shaped).push_back(pair);
    }

    void same_pairs(const Load& load, const Table& table) {
        for (int repeat = 0; repeat < 10; ++repeat) {
            const IVCurve reference = noisy(table);
            record(true, {score(reference, noisy(table)), false, "noise", "noise"});
            record(true, {score(reference, noisy(table, random_start())), false, "phase", "phase"});
            record(true, {score(reference, noisy(table, 0.0, int(uniform(80, 121)))), false, "count", "count"});
            record(true, {score(reference, noisy(steady_state(spread(load), _setting), random_start())), false,
                          "spread", "spread"});
        }
    }

    // The smallest distance, in noise units, between the clean fault curve and
    // the good curve read through a channel that differs from the ideal one by
    // up to twice the bounds (what two channels within them can differ by),
    // found by a pattern search from the ideal channel and a few random ones.
    // Mains pick-up, which no fixed parameter describes, is taken off at its
    // largest. Stops as soon as the fault is explained.
    double unexplained_distance(const Table& good, const IVCurve& fault) const {
        const ChannelBounds bounds;
        const double range[5] = {2 * bounds.gain, 2 * bounds.offset, 2 * bounds.gain, 2 * bounds.offset,
                                 2 * bounds.delay};
        const double pick_up = 2 * bounds.pick_up * _setting.voltage / _noise.first;
        auto distance = [&](const double* p) {
            Channel channel;
            channel.voltage = {1.0 + p[0], p[1]};
            channel.current = {1.0 + p[2], p[3]};
            channel.delay = p[4];
            return std::max(0.0, hausdorff(measure(good, _setting, 0.0, 100, false, channel), fault, _noise) - pick_up);
        };
        double best = INFINITY;
        for (int start = 0; start < 5 && best > 1.0; ++start) {
            double p[5] = {};
            if (start > 0) {
                for (int i = 0; i < 5; ++i) p[i] = range[i] * uniform(-1.0, 1.0);
            }
            double here = distance(p);
            for (double step = 0.5; step > 0.01 && here > 1.0; step *= 0.5) {
                bool moved = true;
                while (moved && here > 1.0) {
                    moved = false;
                    for (int i = 0; i < 5; ++i) {
                        for (double sign : {-1.0, 1.0}) {
                            double q[5];
                            std::copy(p, p + 5, q);
                            q[i] = std::clamp(p[i] + sign * step * range[i], -range[i], range[i]);
                            const double there = distance(q);
                            if (there < here) {
                                std::copy(q, q + 5, p);
                                here = there;
                                moved = true;
                            }
                        }
                    }
                }
            }
            best = std::min(best, here);
        }
        return best;
    }

    void fault_pairs(const Load& load, const Table& table, const IVCurve& curve) {
        for (const Load& fault : faults_of(load)) {
            const Table fault_table = steady_state(fault, _setting);
            const IVCurve fault_curve = clean(fault_table);
            const double apart = hausdorff(curve, fault_curve, _noise);
            const bool beyond = apart > 1.0 && unexplained_distance(table, fault_curve) > 1.0;
            for (int repeat = 0; repeat < 4; ++repeat) {
                Pair pair{score(noisy(table), noisy(fault_table, random_start())), apart > 1.0,
                          fault.name + " " + std::to_string(apart).substr(0, 4), fault.name};
                pair.beyond_channels = beyond;
                record(false, pair);
            }
        }
    }

    void subtle_pairs(const Load& load, const Table& table) {
        for (const Subtle& subtle : subtle_classes()) {
            if (!has_kind(load, subtle.kind)) continue;
            for (double severity : subtle.severities) {
                for (double sign : {-1.0, 1.0}) {
                    if (subtle.kind == Part::diode && sign < 0) continue;  // forward voltage only rises
                    const Table drift_table = steady_state(drifted(load, subtle.kind, sign * severity), _setting);
                    const bool visible = hausdorff(clean(table), clean(drift_table), _noise) > 1.0;
                    for (int repeat = 0; repeat < 3; ++repeat) {
                        const double value = score(noisy(table), noisy(drift_table, random_start()));
                        _result.subtle[subtle.name].pairs[severity].push_back({value, visible, subtle.name});
                        if (subtle.kind == Part::resistor) {
                            _result.drift.push_back({std::abs(std::log1p(sign * severity)), value});
                        }
                    }
                }
            }
        }
    }

    // Resistor drift from none to a factor of two, for the rank correlation.
    void drift_pairs(const Load& load, const Table& table) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            _result.drift.push_back({0.0, score(noisy(table), noisy(table, random_start()))});
            for (double factor : {0.5, 2.0}) {
                const Table drift_table = steady_state(drifted(load, Part::resistor, factor - 1.0), _setting);
                _result.drift.push_back(
                    {std::abs(std::log(factor)), score(noisy(table), noisy(drift_table, random_start()))});
            }
        }
    }

    std::string _name;
    Setting _setting;
    Context _context;
    SettingResult& _result;
    std::pair<double, double> _noise;
    const Load* _load = nullptr;
    bool _shaped = false;
};

std::vector<Pair> subtle_pairs_of(const SubtleResult& subtle, const std::vector<double>& severities) {
    std::vector<Pair> result;
    for (double severity : severities) {
        const auto found = subtle.pairs.find(severity);
        if (found != subtle.pairs.end()) result.insert(result.end(), found->second.begin(), found->second.end());
    }
    return result;
}

double subtle_rate(const SubtleResult& subtle, const std::vector<double>& severities) {
    return share_reaching(subtle_pairs_of(subtle, severities), 0.5);
}

// Smallest tried drift detected at 0.5 in 90 % of its pairs, from there on.
double severity_detected_90(const SubtleResult& subtle) {
    double found = NAN;
    for (auto it = subtle.pairs.rbegin(); it != subtle.pairs.rend(); ++it) {
        if (subtle_rate(subtle, {it->first}) < 0.9) break;
        found = it->first;
    }
    return found;
}

void print_row(const std::string& name, const SettingResult& r) {
    std::printf("%-16s %6.4f %6.4f %6.4f %6.2f%% %6.2f%% %6.2f%% %6.2f%% %6.2f%% %6.3f %6.3f", name.c_str(),
                auc(r.same, visible_only(r.faults)), auc(r.same_of_shaped, r.faults_of_shaped), auc(r.same, r.faults),
                100 * share_reaching(r.same, 0.5), 100 * share_reaching(beyond_channels_only(r.faults), 0.5),
                100 * share_reaching(visible_only(r.faults), 0.5), 100 * share_reaching(r.faults, 0.5),
                100 * detection_at_false_alarm(r.same, r.faults, 0.01), spearman(r.drift), mean_score(r.same));
    for (const Subtle& subtle : subtle_classes()) {
        const auto found = r.subtle.find(subtle.name);
        if (found == r.subtle.end()) {
            std::printf("      -/-   ");
        } else {
            const double severity = severity_detected_90(found->second);
            std::printf(" %5.1f%%/%s%-5.3g", 100 * subtle_rate(found->second, subtle.reported),
                        std::isnan(severity) ? ">" : "", std::isnan(severity) ? subtle.severities.back() : severity);
        }
    }
    std::printf("\n");
}

// Subtle classes over every setting: how many of their pairs the physics lets
// one see at all, and how many of those the score catches.
void print_subtle_summary(const SettingResult& overall) {
    std::printf("\n%-14s %9s %9s %12s\n", "subtle class", "det@0.5", "visible", "det visible");
    for (const Subtle& subtle : subtle_classes()) {
        const std::vector<Pair> pairs = subtle_pairs_of(overall.subtle.at(subtle.name), subtle.reported);
        const auto visible = visible_only(pairs);
        std::printf("%-14s %8.1f%% %8.1f%% %11.1f%%\n", subtle.name.c_str(), 100 * share_reaching(pairs, 0.5),
                    100.0 * double(visible.size()) / double(pairs.size()), 100 * share_reaching(visible, 0.5));
    }
}

// Same pairs by load (share at or above 0.5) and counted faults by load and
// fault (share below 0.5), worst first.
std::vector<std::pair<double, std::string>> weakest(const SettingResult& r, Context context) {
    std::map<std::string, std::pair<int, int>> misses;  // class: (wrong, all)
    for (const Pair& p : r.same) {
        auto& [wrong, all] = misses["FA " + p.load];
        wrong += p.score >= 0.5;
        ++all;
    }
    for (const Pair& p : counted_only(r.faults, context)) {
        auto& [wrong, all] = misses["miss " + p.load + ": " + p.kind];
        wrong += p.score < 0.5;
        ++all;
    }
    std::vector<std::pair<double, std::string>> result;
    for (const auto& [name, counts] : misses) {
        if (counts.first > 0) result.push_back({double(counts.first) / counts.second, name});
    }
    std::sort(result.rbegin(), result.rend());
    return result;
}

void print_weakest(const std::string& name, const SettingResult& r, Context context, std::size_t shown) {
    std::printf("%-16s", name.c_str());
    const auto classes = weakest(r, context);
    if (classes.empty()) std::printf(" none");
    for (std::size_t i = 0; i < std::min(shown, classes.size()); ++i) {
        std::printf("%s %s %.0f%%", i ? ";" : "", classes[i].second.c_str(), 100 * classes[i].first);
    }
    std::printf("\n");
}

void merge(SettingResult& into, const SettingResult& from) {
    auto append = [](auto& a, const auto& b) { a.insert(a.end(), b.begin(), b.end()); };
    append(into.same, from.same);
    append(into.faults, from.faults);
    append(into.same_of_shaped, from.same_of_shaped);
    append(into.faults_of_shaped, from.faults_of_shaped);
    append(into.drift, from.drift);
    for (const auto& [name, subtle] : from.subtle) {
        for (const auto& [severity, pairs] : subtle.pairs) append(into.subtle[name].pairs[severity], pairs);
    }
}

// A figure with "!" beside it when it misses its goal.
void print_figure(const char* format, double value, bool meets) {
    std::printf(format, value);
    std::printf("%s", meets ? "  " : " !");
}

// Both contexts side by side, with the goals: through one measurer false alarms
// at most 0.5 %, detection of faults beyond the noise at least 99 % at every
// setting and 99.5 % overall, AUC at least 0.999; through two the same false
// alarms and detection of faults beyond the channel bounds.
void print_contexts(const std::vector<std::string>& order, const std::map<std::string, SettingResult>& one,
                    const std::map<std::string, SettingResult>& two, const SettingResult& one_overall,
                    const SettingResult& two_overall) {
    std::printf(
        "\nBoth contexts at 0.5. One measurer: both curves through one ideal channel, noise only; detection over\n"
        "faults apart from the good curve by more than the noise. Two measurers: every curve through its own\n"
        "channel within the bounds; detection over faults that no channel difference within the bounds brings\n"
        "within the noise (found by this benchmark's own search). \"!\" marks a figure that misses its goal.\n\n");
    std::printf("%-16s | %-32s | %-32s\n", "", "one measurer", "two measurers");
    std::printf("%-16s | %8s  %8s  %10s   | %8s  %8s  %10s\n", "setting", "AUC", "FA", "Det>noise", "AUC", "FA",
                "Det>bounds");
    std::printf("%-16s | %8s  %8s  %10s   | %8s  %8s  %10s\n", "goal", ">=0.999", "<=0.5%", ">=99%", "", "<=0.5%",
                ">=99%");
    auto row = [](const std::string& name, const SettingResult& a, const SettingResult& b, double detection_goal) {
        std::printf("%-16s | ", name.c_str());
        const auto one_counted = counted_only(a.faults, Context::one_measurer);
        const auto two_counted = counted_only(b.faults, Context::two_measurers);
        const double one_auc = auc(a.same, one_counted);
        print_figure("%8.4f", one_auc, one_auc >= 0.999);
        print_figure("%7.2f%%", 100 * share_reaching(a.same, 0.5), share_reaching(a.same, 0.5) <= 0.005);
        const double one_detection = share_reaching(one_counted, 0.5);
        print_figure("%9.2f%%", 100 * one_detection, one_detection >= detection_goal);
        std::printf(" | %8.4f  ", auc(b.same, two_counted));
        print_figure("%7.2f%%", 100 * share_reaching(b.same, 0.5), share_reaching(b.same, 0.5) <= 0.005);
        const double two_detection = share_reaching(two_counted, 0.5);
        print_figure("%9.2f%%", 100 * two_detection, two_detection >= detection_goal);
        std::printf("   (%zu / %zu counted)\n", one_counted.size(), two_counted.size());
    };
    for (const std::string& name : order) row(name, one.at(name), two.at(name), 0.99);
    row("overall (99.5%)", one_overall, two_overall, 0.995);
}

void print_details(const char* title, const std::vector<std::string>& order,
                   const std::map<std::string, SettingResult>& by_setting, const SettingResult& overall,
                   Context context) {
    std::printf("\n%s\n", title);
    std::printf("%-16s %6s %6s %6s %7s %7s %7s %7s %7s %6s %6s", "setting", "AUCvis", "AUCsh", "AUCall", "FA", "Det ch",
                "Det vis", "Det all", "Det@1%", "rho", "same");
    for (const Subtle& subtle : subtle_classes()) std::printf(" %-12s", subtle.name.c_str());
    std::printf("\n");
    for (const std::string& name : order) print_row(name, by_setting.at(name));
    print_row("overall", overall);
    print_subtle_summary(overall);
    std::printf(
        "\nWeakest classes: loads with false alarms at 0.5, counted faults missed at 0.5 (share of the class)\n");
    for (const std::string& name : order) print_weakest(name, by_setting.at(name), context, 3);
    print_weakest("overall", overall, context, 8);
    std::printf("pairs: %zu same, %zu fault (%zu visible, %zu beyond channels)\n", overall.same.size(),
                overall.faults.size(), visible_only(overall.faults).size(),
                beyond_channels_only(overall.faults).size());
}

// The product's twelve settings, named as the tables print them.
std::vector<std::pair<std::string, Setting>> named_settings() {
    std::vector<std::pair<std::string, Setting>> settings;
    for (double voltage : {1.2, 3.3, 5.0, 12.0}) {
        for (double resistance : {475.0, 4750.0, 47500.0}) {
            char name[32];
            std::snprintf(name, sizeof name, "%4.1f V %5d ohm", voltage, int(resistance));
            settings.push_back({name, {voltage, resistance}});
        }
    }
    return settings;
}

// Runs `work(setting, context)` for every setting in both contexts on four
// threads, which share the physics while the scores queue for the one
// library; each run seeds its own draws from `seed`.
void in_both_contexts(std::size_t settings, std::uint64_t seed, const std::function<void(std::size_t, int)>& work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < 2 * settings; i = next++) {
                random_engine.seed(seed + i);
                work(i / 2, int(i % 2));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
}

void evaluate() {
    const auto settings = named_settings();
    std::vector<std::string> order;
    std::map<std::string, SettingResult> by_context[2];
    for (const auto& [name, setting] : settings) {
        order.push_back(name);
        for (auto& results : by_context) results[name];
    }
    in_both_contexts(settings.size(), 20261224, [&](std::size_t k, int c) {
        const auto& [name, setting] = settings[k];
        Evaluation(name, setting, Context(c), by_context[c].at(name)).run();
    });
    SettingResult overall[2];
    for (int c = 0; c < 2; ++c) {
        for (const std::string& name : order) merge(overall[c], by_context[c].at(name));
    }
    print_contexts(order, by_context[0], by_context[1], overall[0], overall[1]);
    std::printf(
        "\nAUC of fault against same pairs: visible faults (clean curves apart by more than the noise) against\n"
        "all same pairs; every fault of loads not flat against the noise (shaped) against their same pairs;\n"
        "every fault against every same pair.\n"
        "FA: same pairs at or above 0.5. Det: faults at or above 0.5: those beyond every channel difference\n"
        "within the bounds (ch), visible ones and all. Det@1%%: visible faults above the 99th percentile of same\n"
        "scores. rho: Spearman of score and resistor drift. same: mean score of same pairs.\n"
        "Subtle classes, on shaped loads: detection at 0.5 / smallest drift tried from which on 90%% are\n"
        "detected (\">\" when not even the largest one tried is).\n");
    print_details("One measurer (ideal channel, noise only)", order, by_context[0], overall[0], Context::one_measurer);
    print_details("Two measurers (channels within the bounds)", order, by_context[1], overall[1],
                  Context::two_measurers);
    std::printf("\n");
}

// Learning references from good units, through the program's learner and
// scorer: per setting and trial, `learning_boards` good units of every nominal
// load (each part within 1 to 5 %), each measured once from a random phase,
// either all on one measuring unit (its one channel drawn within the bounds)
// or each on a unit of its own; then a fresh good unit and every fault of the
// load, measured on the learning unit (one unit) or on yet another one, are
// scored against the learned reference with the learned threshold.
enum class Units { one, several };
int learning_boards = 5;
constexpr int learning_trials = 8;
constexpr double learning_floor = 0.5;
constexpr double learning_fail = 0.75;

struct LearningResult {
    std::vector<double> spreads;  // the largest pair score of every pin learned
    std::size_t pins = 0, checks = 0, widened = 0;
    std::size_t good = 0, good_refused = 0;  // fresh good units, those at or above the threshold
    std::size_t faults = 0, faults_caught = 0;

    void merge(const LearningResult& other) {
        spreads.insert(spreads.end(), other.spreads.begin(), other.spreads.end());
        pins += other.pins;
        checks += other.checks;
        widened += other.widened;
        good += other.good;
        good_refused += other.good_refused;
        faults += other.faults;
        faults_caught += other.faults_caught;
    }
};

ivora::Measurement unit_record(const IVCurve& curve, const Setting& s, int serial) {
    ivora::Measurement record(ivora::MeasurementSettings(10000, s.resistance, s.voltage, 100), curve, std::nullopt,
                              std::nullopt, true);
    record.recorded_with = "Kelt K10, serial " + std::to_string(serial) + ", firmware 1.2.7";
    return record;
}

// The program's scorer (channel bounds from the records), one library for all threads.
double learning_score(const ivora::Measurement& reference, const ivora::Measurement& recorded) {
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    static const auto comparator = make_comparator();
    static const ivora::Ivora product;
    static const ivora::CurveScorer scorer = ivora::comparator_scorer(*comparator, product);
    return scorer(reference, recorded);
}

void learn_setting(const Setting& s, Units units, LearningResult& result) {
    const std::vector<Load> loads = nominal_loads();
    for (int trial = 0; trial < learning_trials; ++trial) {
        const Channel bench = Channel::random(1.0);
        std::vector<ivora::Board> boards(static_cast<std::size_t>(learning_boards));
        std::vector<std::string> names;
        for (int b = 0; b < learning_boards; ++b) {
            const bool own = units == Units::several;
            const Channel channel = own ? Channel::random(1.0) : bench;
            for (const Load& load : loads) {
                const IVCurve curve =
                    measure(steady_state(spread(load), s), s, uniform(0.0, 2.0 * pi), 100, true, channel);
                boards[std::size_t(b)].elements.push_back(
                    ivora::Element({ivora::Pin(0, 0, {unit_record(curve, s, own ? b + 1 : 1)})}));
            }
            names.push_back("good" + std::to_string(b + 1));
        }
        const ivora::LearnedReferences learned =
            ivora::learn_references(boards, names, learning_score, {learning_floor, learning_fail});
        const Channel tester = units == Units::several ? Channel::random(1.0) : bench;
        const int tester_serial = units == Units::several ? 100 : 1;
        for (std::size_t i = 0; i < loads.size(); ++i) {
            const ivora::LearnedPin& pin = learned.pins[i];
            ++result.pins;
            result.spreads.push_back(std::isnan(pin.pair_spread) ? 1.0 : pin.pair_spread);
            result.checks += pin.needs_a_look;
            result.widened += pin.pass_threshold.has_value();
            const double threshold = pin.pass_threshold.value_or(learning_floor);
            const ivora::Measurement reference = *learned.board.elements[i].pins[0].get_reference_measurement();
            auto score_on_tester = [&](const Load& load) {
                const IVCurve curve = measure(steady_state(load, s), s, uniform(0.0, 2.0 * pi), 100, true, tester);
                return learning_score(reference, unit_record(curve, s, tester_serial));
            };
            ++result.good;
            result.good_refused += !(score_on_tester(spread(loads[i])) < threshold);
            for (const Load& fault : faults_of(loads[i])) {
                ++result.faults;
                result.faults_caught += !(score_on_tester(fault) < threshold);
            }
        }
    }
}

void print_learning_row(const std::string& name, const LearningResult& r) {
    std::printf("%-16s %5zu %7.1f %7.1f %7.1f %7.1f %8.1f %8.2f %8.1f\n", name.c_str(), r.pins,
                100 * quantile(r.spreads, 0.5), 100 * quantile(r.spreads, 0.95),
                100 * *std::max_element(r.spreads.begin(), r.spreads.end()), 100.0 * r.checks / r.pins,
                100.0 * r.widened / r.pins, 100.0 * r.good_refused / r.good, 100.0 * r.faults_caught / r.faults);
}

void evaluate_learning() {
    const auto settings = named_settings();
    std::map<std::string, LearningResult> by_units[2];
    for (const auto& [name, setting] : settings) {
        for (auto& results : by_units) results[name];
    }
    in_both_contexts(settings.size(), 20261225, [&](std::size_t k, int u) {
        learn_setting(settings[k].second, Units(u), by_units[u].at(settings[k].first));
    });
    for (Units units : {Units::one, Units::several}) {
        std::printf("\nLearning from %d good units measured on %s (floor %.0f %%, fail %.0f %%)\n", learning_boards,
                    units == Units::one ? "one unit, tested on it" : "a unit each, tested on another",
                    100 * learning_floor, 100 * learning_fail);
        std::printf("%-16s %5s %7s %7s %7s %7s %8s %8s %8s\n", "setting", "pins", "spr50", "spr95", "sprmax", "check%",
                    "wider%", "goodFA%", "fault%");
        LearningResult overall;
        for (const auto& [name, setting] : settings) {
            print_learning_row(name, by_units[int(units)].at(name));
            overall.merge(by_units[int(units)].at(name));
        }
        print_learning_row("overall", overall);
    }
    std::printf(
        "\nspr50/95/max: the largest pair score of a pin's good units (median, 95th percentile, largest), %%.\n"
        "check: pins named for a check (a good unit at the floor or beyond against the reference).\n"
        "wider: pins given a threshold of their own above the floor. goodFA: a fresh good unit at or above\n"
        "its pin's threshold. fault: faults of the load at or above it.\n\n");
}

// Timed with the channels fitted, the slower of the two contexts.
void BM_CompareIVC100(benchmark::State& state) {
    const auto comparator = make_comparator();
    const Setting s{5.0, 475.0};
    const Table table = steady_state({"1k||1u", {R(1e3), C(1e-6)}}, s);
    const IVCurve a = measure(table, s, 0.0, 100, true);
    const IVCurve b = measure(table, s, 1.0, 100, true);
    comparator->set_min_ivc(0.6, 0.008);
    comparator->set_channel_bounds(ivora::ChannelBounds::two_units());
    for (auto _ : state) benchmark::DoNotOptimize(comparator->compare_ivc(a, b));
}
BENCHMARK(BM_CompareIVC100);

void BM_CompareIVCLong(benchmark::State& state) {
    const auto comparator = make_comparator();
    const Setting s{5.0, 475.0};
    const Table table = steady_state({"diode", {D()}}, s);
    const auto points = static_cast<int>(state.range(0));
    const IVCurve a = measure(table, s, 0.0, points, true);
    const IVCurve b = measure(table, s, 1.0, points, true);
    comparator->set_min_ivc(0.6, 0.008);
    comparator->set_channel_bounds(ivora::ChannelBounds::two_units());
    for (auto _ : state) benchmark::DoNotOptimize(comparator->compare_ivc(a, b));
    state.SetComplexityN(points);
}
BENCHMARK(BM_CompareIVCLong)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

}  // namespace

int main(int argc, char** argv) {
    bool evaluation = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--details") == 0) show_details = true;
        if (std::strncmp(argv[i], "--channels=", 11) == 0) channel_scale = std::atof(argv[i] + 11);
        if (std::strncmp(argv[i], "--library=", 10) == 0) library_file = argv[i] + 10;
        if (std::strcmp(argv[i], "--timing") == 0) evaluation = false;
        if (std::strncmp(argv[i], "--learning=", 11) == 0) {
            learning_boards = std::atoi(argv[i] + 11);
            evaluate_learning();
            return 0;
        }
    }
    if (evaluation) evaluate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
