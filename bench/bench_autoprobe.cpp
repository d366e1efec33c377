// Hands-free probing on a scripted bench session: 200 touches over a 100-pin
// plan in test mode, half of them on a wrong load, with contact bounce on
// every touch, at 100 Hz and 1 kHz probe frequencies. Curves come from the
// virtual measurer's physics, one per loop turn (two probe periods and the
// 10 ms pause); the real comparison library scores them; the detector and
// recorder run with the settings' defaults.
//
// Each touch: the probe is lifted for 0.3 to 1.5 s (open curves), touches the
// plan's current pin with 2 to 6 turns of bounce (open frames and partial
// contact through a random contact resistance), then rests on the load for
// the rest of a touch of 0.5 to 3 s. A record is correct when it falls in the
// resting part of a touch not yet recorded, on the plan's current pin, with
// the right verdict; any other record is false. The plan advances after each
// record, and the operator touches the pin the plan shows.
//
// Run from the staging folder (./scripts/bench.sh bench_autoprobe).
#include "measurement/contact_detector.h"
#include "measurement/ivc_comparator.h"
#include "measurers/curve_processing.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"
#include "settings/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ivora;

constexpr int plan_pins = 100;
constexpr int touches = 200;
constexpr double loop_pause = 0.010;  // seconds between two turns of the loop
constexpr double lifted = 1e12;       // ohm: an open circuit

struct Load {
    std::string model;  // "resistor" or "capacitor"
    double nominal;     // ohm or farad
    double impedance;   // ohm at the probe frequency
};

// The virtual measurer's physics without its clock: one processed curve per call.
class Physics : public IVMeasurerVirtual {
public:
    explicit Physics(unsigned long seed) { this->seed(seed); }

    IVCurve curve(const Load& load, const MeasurementSettings& settings) {
        model = load.model;
        nominal = load.nominal;
        const IVCurve processed = interpolate_curve(_compute_raw_curve(settings), normal_num_points);
        return smooth_curve(processed, smoothing_kernel_size);
    }
};

struct Frame {
    Load load;
    enum Phase { lift, bounce, rest } phase;
};

struct Figures {
    int correct = 0;
    int false_records = 0;
    int wrong_verdicts = 0;
    int missed = 0;
    std::vector<int> delays;  // turns from the first resting curve to the record
    // Per touch, the highest mutual score of its first K resting curves: the
    // margin left under the steadiness threshold.
    std::vector<double> resting_scores;
};

double highest_mutual_score(IVCComparator& comparator, const std::vector<IVCurve>& curves) {
    double highest = 0.0;
    for (std::size_t a = 0; a < curves.size(); ++a) {
        for (std::size_t b = a + 1; b < curves.size(); ++b) {
            highest = std::max(highest, comparator.compare_ivc(curves[a], curves[b]));
        }
    }
    return highest;
}

double log_uniform(std::mt19937_64& random, double low, double high) {
    return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random));
}

// Resistors and capacitors of an impedance between 50 ohm and 2 kohm at
// the probe frequency. The virtual probe sine makes one period in 1 / (2 pi f)
// seconds, so its angular frequency is 4 pi^2 f.
std::vector<Load> make_plan(std::mt19937_64& random, double frequency) {
    const double pi = std::acos(-1.0);
    const double virtual_angular_frequency = 4.0 * pi * pi * frequency;
    std::vector<Load> plan;
    for (int pin = 0; pin < plan_pins; ++pin) {
        const double impedance = log_uniform(random, 50.0, 2000.0);
        if (pin % 2 == 0) {
            plan.push_back({"resistor", impedance, impedance});
        } else {
            plan.push_back({"capacitor", 1.0 / (virtual_angular_frequency * impedance), impedance});
        }
    }
    return plan;
}

// A visible fault: the other kind of part, of the same impedance. (A value
// off by a factor of 4 is not seen by the comparator on every capacitor.)
Load wrong_load(const Load& load, double frequency) {
    if (load.model == "capacitor") return {"resistor", load.impedance, load.impedance};
    const double pi = std::acos(-1.0);
    return {"capacitor", 1.0 / (4.0 * pi * pi * frequency * load.impedance), load.impedance};
}

// Half contact: the load reached through a contact resistance.
Load partial_contact(const Load& load, std::mt19937_64& random) {
    const double contact = log_uniform(random, 300.0, 30000.0);
    if (load.model == "resistor") return {"resistor", load.nominal + contact, 0.0};
    return {"resistor", contact, 0.0};
}

void run(double frequency, int sampling_rate, const Settings& defaults, IVCComparator& comparator,
         const Ivora& product) {
    const MeasurementSettings settings(sampling_rate, 475.0, 5.0, frequency);
    const auto [voltage_noise, current_noise] = product.adjust_noise_amplitude(settings);
    comparator.set_min_ivc(voltage_noise, current_noise);
    const double turn = 2.0 / frequency + loop_pause;
    std::mt19937_64 random(static_cast<unsigned long>(frequency));
    Physics physics(static_cast<unsigned long>(frequency) + 1);

    const std::vector<Load> plan = make_plan(random, frequency);
    std::vector<IVCurve> references;
    for (const Load& load : plan) references.push_back(physics.curve(load, settings));

    AutoRecorder recorder(comparator, {defaults.steady_turns, defaults.steadiness_threshold, defaults.open_hold_time},
                          settings);
    Figures figures;
    int plan_pin = 0;
    double now = 0.0;
    std::uniform_real_distribution<double> lift_time(0.3, 1.5), touch_time(0.5, 3.0);
    std::uniform_int_distribution<int> bounce_turns(2, 6);
    for (int touch = 0; touch < touches; ++touch) {
        const int pin = plan_pin;
        const bool wrong = touch % 2 == 1;
        const Load load = wrong ? wrong_load(plan[pin], frequency) : plan[pin];
        const double lift_duration = lift_time(random), touch_duration = touch_time(random);
        std::vector<Frame> frames;
        for (double t = 0.0; t < lift_duration; t += turn)
            frames.push_back({{"resistor", lifted, lifted}, Frame::lift});
        const int bounce = bounce_turns(random);
        for (int k = 0; k < bounce; ++k) {
            const bool open = std::bernoulli_distribution(0.5)(random);
            frames.push_back({open ? Load{"resistor", lifted, lifted} : partial_contact(load, random), Frame::bounce});
        }
        for (double t = bounce * turn; t < touch_duration; t += turn) frames.push_back({load, Frame::rest});

        bool recorded = false;
        int resting_turn = -1;
        std::vector<IVCurve> first_resting;
        for (const Frame& frame : frames) {
            const IVCurve curve = physics.curve(frame.load, settings);
            now += turn;
            if (frame.phase == Frame::rest) ++resting_turn;
            if (frame.phase == Frame::rest && resting_turn < defaults.steady_turns) first_resting.push_back(curve);
            if (!recorder.update(curve, now)) continue;
            const bool passed = comparator.compare_ivc(references[plan_pin], curve) < defaults.score_threshold;
            if (frame.phase != Frame::rest || recorded || plan_pin != pin) {
                ++figures.false_records;
            } else if (passed == wrong) {
                ++figures.wrong_verdicts;
            } else {
                ++figures.correct;
                figures.delays.push_back(resting_turn);
            }
            recorded = true;
            plan_pin = (plan_pin + 1) % plan_pins;
        }
        if (!recorded) ++figures.missed;
        figures.resting_scores.push_back(highest_mutual_score(comparator, first_resting));
    }

    std::sort(figures.delays.begin(), figures.delays.end());
    std::sort(figures.resting_scores.begin(), figures.resting_scores.end());
    const int median = figures.delays.empty() ? -1 : figures.delays[figures.delays.size() / 2];
    const double right = 100.0 * figures.correct / touches;
    std::printf(
        "%5.0f Hz  turn %4.1f ms  correct %3d/%d (%5.1f %%)  false %d  wrong verdict %d  missed %d  "
        "median delay %d turns (max %d)\n",
        frequency, turn * 1000.0, figures.correct, touches, right, figures.false_records, figures.wrong_verdicts,
        figures.missed, median, figures.delays.empty() ? -1 : figures.delays.back());
    std::printf("          mutual score of K resting curves: median %.3f, 99th percentile %.3f, highest %.3f\n",
                figures.resting_scores[figures.resting_scores.size() / 2],
                figures.resting_scores[figures.resting_scores.size() * 99 / 100], figures.resting_scores.back());
    const bool met = figures.false_records == 0 && right >= 99.0 && median <= defaults.steady_turns + 1;
    std::printf("          goal (no false record, >= 99 %% right, median delay <= K + 1 = %d): %s\n",
                defaults.steady_turns + 1, met ? "met" : "NOT MET");
}

}  // namespace

int main() {
    const Settings defaults;
    IVCComparator comparator;
    const Ivora product;
    std::printf("K = %d turns, steadiness threshold %.2f, open hold %.1f s, score threshold %.2f\n",
                defaults.steady_turns, defaults.steadiness_threshold, defaults.open_hold_time,
                defaults.score_threshold);
    run(100.0, 10000, defaults, comparator, product);
    run(1000.0, 100000, defaults, comparator, product);
    return 0;
}
