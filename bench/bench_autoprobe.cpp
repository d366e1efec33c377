// Hands-free probing on scripted test and write sessions at 10 Hz, 100 Hz and
// 100 kHz, the default sensitivity (475 ohm, 5 V) and the settings' defaults
// for the detector and recorder.
//
// The loop turn is measured first: a bench session over a virtual measurer
// runs for a few seconds at each frequency, and the gaps between its live
// curves are the turns the script draws from. Curves come from the virtual
// measurer's physics; the real comparison library scores them. At 100 kHz the
// open-circuit curve is measured once with the probe lifted, as the operator
// does there.
//
// The plan has 100 pins: resistors of 50 ohm to 100 kohm, capacitors of 10 nF
// to 100 uF, and two pairs of open pins in a row. The operator touches the
// pin the plan shows (the next one once an open pin is recorded), on every
// other touch a visible fault where the pin has one (a fault that reads as
// open is left out: that is recorded by key). A pin whose reference reads as
// open is held until recorded; such visits are counted apart from the 600
// touches. Touches start with a bounce (partial contacts and open frames, 20
// to 100 ms and at least one frame); most rest 0.5 to 3 s (1.5 to 3 s at
// 10 Hz), two in seven are short (0.2 to 0.5 s), one in seven goes on as a
// slide over 3 or 4 parts that read as contact, 0.1 to 0.3 s each with its
// own bounce, before the lift. Lifts are 0.3 to 1.5 s (at least 0.5 s at
// 10 Hz, two turns), every tenth one 4 to 8 s, and 8 s after the last touch.
//
// Correct: a record on the pin touched, in the resting part of a touch not yet
// recorded, with the right verdict; or of a pin that reads as open, with the
// probe on it or in the air. False: in the air on any other pin (air), during
// a slide's steps or a bounce (slide), a second one in a touch (double), on
// another pin than the one touched (wrong pin). Missed: a touch of at least
// 0.5 s (1.5 s at 10 Hz) not recorded. The delay counts turns from the first
// curve that spans K turns and the minimum steady time of resting curves.
//
// Writing, the same touches write references: there is no verdict and no
// fault; the open hold is the longer write hold, and it counts only while the
// probe rests on a pin that reads as open and flickers between contact and
// open. A record in the air is false (air) over any pin, long lifts included;
// an open pin is written right only with the probe on it, by its hold or by
// a contact. An open pin left unwritten after twice the hold is written by
// key, counted apart where a countdown still ran (it restarted as the
// flicker paused for longer than a gap).
//
// Run from the staging folder (./scripts/bench.sh bench_autoprobe).
#include "measurement/contact_detector.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurement/verdict_rule.h"
#include "measurers/curve_processing.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"
#include "session/bench_loop.h"
#include "session/bench_session.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ivora;

constexpr int plan_pins = 100;
constexpr int touches = 600;
constexpr double lifted = 1e12;  // ohm: an open circuit

struct Load {
    std::string model;  // "resistor" or "capacitor"
    double nominal;     // ohm or farad
};
const Load air{"resistor", lifted};

// The settings' parameters; the times the settings do not hold are the detector's own defaults.
ContactDetectorParameters parameters_of(const Settings& defaults) {
    return {defaults.steady_turns, defaults.steadiness_threshold, defaults.open_hold_time};
}

// The gaps between live curves of a bench session over a virtual measurer
// at these settings, in seconds.
std::vector<double> measured_turns(const MeasurementSettings& settings) {
    auto measurer = std::make_shared<IVMeasurerVirtual>();
    BenchSession session(std::make_unique<MeasurementSystem>(std::vector<std::shared_ptr<IVMeasurerBase>>{measurer}),
                         std::make_unique<Ivora>(), std::make_unique<IVCComparator>());
    session.start();
    session.loop().apply_settings(settings);
    QElapsedTimer clock;
    clock.start();
    std::vector<double> times;
    QObject::connect(&session.loop(), &BenchLoop::curve_measured,
                     [&](const IVCurve&, const MeasurementSettings&) { times.push_back(clock.elapsed() / 1000.0); });
    QEventLoop loop;
    // At least 30 turns, and a few seconds.
    QTimer::singleShot(static_cast<int>(std::max(3000.0, 30 * 2000.0 / settings.probe_signal_frequency)), &loop,
                       &QEventLoop::quit);
    loop.exec();
    std::vector<double> gaps;
    // The first turns follow the new settings.
    for (std::size_t k = 3; k < times.size(); ++k) gaps.push_back(times[k] - times[k - 1]);
    return gaps;
}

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

double log_uniform(std::mt19937_64& random, double low, double high) {
    return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(random));
}

struct PlanPin {
    Load load;
    IVCurve reference;
    bool open_like;
    std::optional<Load> fault;  // a load the comparator tells from this one
};

// What the probe does during one frame.
enum class Phase { lift, bounce, rest, slide, held_open };

struct Frame {
    Load load;
    Phase phase;
};

struct Figures {
    int correct = 0, wrong_verdict = 0, missed = 0;
    int air = 0, slide = 0, double_record = 0, wrong_pin = 0;
    int long_touches = 0, short_touches = 0, short_recorded = 0, short_shifted = 0;
    int open_pins = 0, open_recorded = 0, open_by_hold = 0, open_visits = 0, open_missed = 0;
    int open_by_key = 0, open_by_key_counting = 0;  // writing; the latter while a countdown ran
    std::vector<double> delays;                     // turns from the earliest steady curve to the record
};

class Session {
public:
    Session(double frequency, int sampling_rate, const Settings& defaults, IVCComparator& comparator,
            const Ivora& product, std::vector<double> turns, bool writing)
        : _writing(writing),
          _settings(sampling_rate, 475.0, 5.0, frequency),
          _defaults(defaults),
          _comparator(comparator),
          _turns(std::move(turns)),
          _random(static_cast<unsigned long>(frequency)),
          _physics(static_cast<unsigned long>(frequency) + 1),
          _open_curve(open_circuit_curve(_settings)),
          _recorder(comparator, parameters_of(defaults), _open_curve) {
        const auto [voltage_noise, current_noise] = product.adjust_noise_amplitude(_settings);
        comparator.set_min_ivc(voltage_noise, current_noise);
        // As the auto mode compares: one unit's curves, whatever the session measuring the turn left.
        comparator.set_channel_bounds(ChannelBounds::one_channel());
        // The operator's calibration step: one curve with the probe lifted.
        if (open_curve_needs_measuring(_settings)) {
            _open_curve = _physics.curve(air, _settings);
            _recorder.detector().set_open_curve(_open_curve);
        }
        _make_plan();
    }

    Figures run() {
        const double turn = median_turn();
        const bool slow = turn > 0.1;
        std::uniform_real_distribution<double> lift_time(slow ? 0.5 : 0.3, 1.5), long_lift(4.0, 8.0),
            rest_time(slow ? 1.5 : 0.5, 3.0), short_time(0.2, 0.5), step_time(0.1, 0.3);
        // Visits to pins that read as open are not counted as touches; a walk
        // stuck on one of them ends the session.
        for (int touch = 0; touch < touches && _lifts < 4 * touches;) {
            _lift(_lifts++ % 10 == 9 ? long_lift(_random) : lift_time(_random));
            // After an open pin is recorded the plan shows it until a contact
            // and says to touch the next one.
            const int pin = _next_walk_pin.value_or(_walk_pin);
            const PlanPin& target = _plan[static_cast<std::size_t>(pin)];
            if (target.open_like) {
                _hold_open(pin);
                continue;
            }
            ++touch;
            const bool wrong = touch % 2 == 1 && target.fault.has_value();
            const Load load = wrong ? *target.fault : target.load;
            const int kind = touch % 7;  // 0, 3: short; 5: slide; else an ordinary touch
            const bool is_short = kind == 0 || kind == 3;
            const double duration = is_short ? short_time(_random) : rest_time(_random);
            _begin_touch(pin, wrong);
            _bounce(load);
            _play(load, Phase::rest, duration - _bounce_time);
            if (kind == 5) {
                const int steps = std::uniform_int_distribution<int>(3, 4)(_random);
                for (int step = 0; step < steps; ++step) {
                    const std::size_t other_pin =
                        _contact_pins[std::uniform_int_distribution<std::size_t>(0, _contact_pins.size() - 1)(_random)];
                    const Load other = _plan[other_pin].load;
                    _bounce(other, Phase::slide);
                    _play(other, Phase::slide, step_time(_random));
                }
            }
            _end_touch(is_short, duration);
        }
        _lift(8.0);
        return _figures;
    }

    double median_turn() const {
        std::vector<double> sorted = _turns;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    void _make_plan() {
        const double pass = _defaults.score_threshold;
        for (int pin = 0; pin < plan_pins; ++pin) {
            Load load;
            if (pin == 20 || pin == 21 || pin == 60 || pin == 61) {
                load = air;
            } else if (pin % 2 == 0) {
                load = {"resistor", log_uniform(_random, 50.0, 1e5)};
            } else {
                load = {"capacitor", log_uniform(_random, 1e-8, 1e-4)};
            }
            PlanPin planned{load, _physics.curve(load, _settings), false, std::nullopt};
            planned.open_like = reads_as_open(_comparator, _open_curve, planned.reference, pass);
            // The other kind of part of the same impedance, else a leak of a twentieth of it.
            const double pi = std::acos(-1.0), omega = 4.0 * pi * pi * _settings.probe_signal_frequency;
            const double impedance = load.model == "resistor" ? load.nominal : 1.0 / (omega * load.nominal);
            const Load candidates[] = {
                load.model == "resistor" ? Load{"capacitor", 1.0 / (omega * impedance)} : Load{"resistor", impedance},
                {"resistor", impedance / 20.0}};
            for (const Load& candidate : candidates) {
                if (_writing || planned.open_like || planned.fault) break;
                // Visible on every noisy curve, not just on average, and a
                // contact: a fault that reads as open is recorded by key.
                bool visible = _reads_as_contact(candidate);
                for (int k = 0; k < 5 && visible; ++k) {
                    visible =
                        _comparator.compare_ivc(planned.reference, _physics.curve(candidate, _settings)) > pass + 0.1;
                }
                if (visible) planned.fault = candidate;
            }
            _plan.push_back(std::move(planned));
        }
        for (std::size_t pin = 0; pin < _plan.size(); ++pin) {
            _figures.open_pins += _plan[pin].open_like;
            // A slide passes over parts that read as contact: one that reads
            // as open for the minimum lift time is a lift.
            if (_reads_as_contact(_plan[pin].load)) _contact_pins.push_back(pin);
        }
    }

    bool _reads_as_contact(const Load& load) {
        for (int k = 0; k < 5; ++k) {
            if (_comparator.compare_ivc(_open_curve, _physics.curve(load, _settings)) <
                2 * _defaults.steadiness_threshold)
                return false;
        }
        return true;
    }

    double _next_turn() { return _turns[std::uniform_int_distribution<std::size_t>(0, _turns.size() - 1)(_random)]; }

    void _lift(double seconds) { _play(air, Phase::lift, seconds); }

    // A pin that reads as open: the probe held on it until the plan moves
    // on, at most twice the hold; its load may still read as a contact.
    void _hold_open(int pin) {
        ++_figures.open_visits;
        _touch_pin = pin;
        _touch_recorded = false;
        const Load load = _plan[static_cast<std::size_t>(pin)].load;
        _bounce(load);
        const ContactDetectorParameters& parameters = _recorder.detector().parameters();
        const double until = _now + 2.0 * (_writing ? parameters.write_open_hold_time : parameters.open_hold_time);
        while (_now < until && !_touch_recorded) _frame({load, Phase::held_open});
        _touch_pin = -1;
        if (_touch_recorded) return;
        if (!_writing) {
            ++_figures.open_missed;
            return;
        }
        ++_figures.open_by_key;
        if (_recorder.open_hold_left()) ++_figures.open_by_key_counting;
        // Written by key and the next pin chosen by hand: that ends the hold
        // on the last one, and resting on this one writes nothing more.
        _recorder.release();
        _recorder.wait_for_leave();
        _walk_pin = (pin + 1) % plan_pins;
        _next_walk_pin.reset();
    }

    void _begin_touch(int pin, bool wrong) {
        _touch_pin = pin;
        _touch_wrong = wrong;
        _touch_recorded = false;
        _first_rest = -1;
        _turn_index = 0;
    }

    void _end_touch(bool is_short, double duration) {
        const double long_enough = median_turn() > 0.1 ? 1.5 : 0.5;
        if (is_short) {
            ++_figures.short_touches;
            if (_touch_recorded) ++_figures.short_recorded;
            // The walk may still show the open pin written before, until the
            // probe is seen to have left it; it goes on to the pin touched.
            if (!_touch_recorded && _next_walk_pin.value_or(_walk_pin) != _touch_pin) ++_figures.short_shifted;
        } else if (duration >= long_enough) {
            ++_figures.long_touches;
            if (!_touch_recorded) ++_figures.missed;
        }
        _touch_pin = -1;
    }

    // The first frame always a partial contact; then open frames or partial
    // contacts at random, for 20 to 100 ms and at least one frame.
    void _bounce(const Load& load, Phase phase = Phase::bounce) {
        const double time = std::uniform_real_distribution<double>(0.02, 0.1)(_random);
        _bounce_time = 0.0;
        for (bool first = true; first || _bounce_time < time; first = false) {
            const double contact = log_uniform(_random, 300.0, 1e5);
            const Load partial =
                load.model == "resistor" ? Load{"resistor", load.nominal + contact} : Load{"resistor", contact};
            const bool open = !first && std::bernoulli_distribution(0.5)(_random);
            _bounce_time += _frame({open ? air : partial, phase == Phase::slide ? Phase::slide : Phase::bounce});
        }
    }

    void _play(const Load& load, Phase phase, double seconds) {
        for (double played = 0.0; played < seconds;) played += _frame({load, phase});
    }

    // One loop turn; returns its length.
    double _frame(const Frame& frame) {
        const double turn = _next_turn();
        _now += turn;
        const IVCurve curve = _physics.curve(frame.load, _settings);
        if (frame.phase == Phase::rest && _first_rest < 0) _first_rest = _turn_index;
        const bool open_expected = _plan[static_cast<std::size_t>(_walk_pin)].open_like;
        _recorder.set_open_hold(_writing ? OpenHold::writing : open_expected ? OpenHold::expected : OpenHold::never);
        const Record record = _recorder.update(curve, _now);
        if (record != Record::none) _judge(frame, curve, record);
        if (_next_walk_pin && !_recorder.holding()) {
            _walk_pin = *_next_walk_pin;
            _next_walk_pin.reset();
        }
        ++_turn_index;
        return turn;
    }

    void _judge(const Frame& frame, const IVCurve& curve, Record record) {
        const int pin = _walk_pin;
        const PlanPin& planned = _plan[static_cast<std::size_t>(pin)];
        const bool passed = _writing || _comparator.compare_ivc(planned.reference, curve) < _defaults.score_threshold;
        const bool in_air = frame.load.nominal == lifted;
        // Testing, held over the pin or in the air: the same curve at these
        // settings. Writing, only with the probe on the pin.
        const bool on_open_pin = frame.phase == Phase::held_open || (!_writing && (record == Record::open || in_air));
        if (planned.open_like && on_open_pin) {
            if (passed) {
                ++_figures.correct;
                ++_figures.open_recorded;
                if (record == Record::open) ++_figures.open_by_hold;
            } else {
                ++_figures.wrong_verdict;
            }
            if (pin == _touch_pin) _touch_recorded = true;
        } else if (record == Record::open || in_air) {
            ++_figures.air;
        } else if (frame.phase == Phase::slide || frame.phase == Phase::bounce) {
            ++_figures.slide;
        } else if (_touch_recorded) {
            ++_figures.double_record;
        } else if (pin != _touch_pin) {
            ++_figures.wrong_pin;
        } else if (passed == _touch_wrong) {
            ++_figures.wrong_verdict;
            _touch_recorded = true;
        } else {
            ++_figures.correct;
            _touch_recorded = true;
            const double turn = median_turn();
            const int earliest =
                _first_rest +
                std::max(_defaults.steady_turns - 1,
                         static_cast<int>(std::ceil(parameters_of(_defaults).min_steady_time / turn - 1e-9)));
            _figures.delays.push_back(_turn_index - earliest);
        }
        // The walk: the next pin, shown once the probe has left this one; the
        // next of two open pins at once.
        const int next = (pin + 1) % plan_pins;
        _next_walk_pin = next;
        if (!_writing && record == Record::open && _plan[static_cast<std::size_t>(next)].open_like) {
            _recorder.release();
            _walk_pin = next;
            _next_walk_pin.reset();
        }
    }

    const bool _writing;
    const MeasurementSettings _settings;
    const Settings& _defaults;
    IVCComparator& _comparator;
    const std::vector<double> _turns;
    std::mt19937_64 _random;
    Physics _physics;
    IVCurve _open_curve;
    AutoRecorder _recorder;
    std::vector<PlanPin> _plan;
    std::vector<std::size_t> _contact_pins;
    Figures _figures;
    double _now = 0.0;
    int _walk_pin = 0;
    std::optional<int> _next_walk_pin;  // where the walk goes once the recorded pin is left
    int _touch_pin = -1;
    bool _touch_wrong = false;
    bool _touch_recorded = false;
    int _first_rest = -1, _turn_index = 0;
    int _lifts = 0;
    double _bounce_time = 0.0;
};

void run(double frequency, int sampling_rate, const Settings& defaults, IVCComparator& comparator, const Ivora& product,
         const std::vector<double>& turns, bool writing) {
    Session session(frequency, sampling_rate, defaults, comparator, product, turns, writing);
    const double turn = session.median_turn();
    Figures figures = session.run();
    std::sort(figures.delays.begin(), figures.delays.end());
    const double median = figures.delays.empty() ? -1 : figures.delays[figures.delays.size() / 2];
    const int false_records = figures.air + figures.slide + figures.double_record + figures.wrong_pin;
    const int long_recorded = figures.long_touches - figures.missed;
    const double share = figures.long_touches ? 100.0 * long_recorded / figures.long_touches : 0.0;
    std::printf("%6.0f Hz  %s  turn %5.1f ms (measured, %zu turns)  correct %d  wrong verdict %d\n", frequency,
                writing ? "write" : "test ", turn * 1000.0, turns.size(), figures.correct, figures.wrong_verdict);
    std::printf("          false %d (air %d, slide %d, double %d, wrong pin %d)\n", false_records, figures.air,
                figures.slide, figures.double_record, figures.wrong_pin);
    std::printf("          long touches recorded %d/%d (%.1f %%), missed %d\n", long_recorded, figures.long_touches,
                share, figures.missed);
    std::printf("          short touches %d: recorded %d, walk shifted %d\n", figures.short_touches,
                figures.short_recorded, figures.short_shifted);
    std::printf("          pins that read as open %d of %d: visits %d, recorded %d (by the open hold %d), ",
                figures.open_pins, plan_pins, figures.open_visits, figures.open_recorded, figures.open_by_hold);
    if (writing) {
        std::printf("by key %d (%d while a countdown ran)\n", figures.open_by_key, figures.open_by_key_counting);
    } else {
        std::printf("left unrecorded %d\n", figures.open_missed);
    }
    std::printf("          record after the earliest steady curve: median %.0f turns (max %.0f)\n", median,
                figures.delays.empty() ? -1.0 : figures.delays.back());
    const bool met = false_records == 0 && figures.wrong_verdict == 0 && share >= 99.0 && figures.short_shifted == 0 &&
                     figures.open_missed == 0 && median <= 1;
    std::printf("          goal (no false record, >= 99 %% recorded right, nothing shifted, median <= 1 turn): %s\n",
                met ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const Settings defaults;
    IVCComparator comparator;
    const Ivora product;
    const ContactDetectorParameters parameters = parameters_of(defaults);
    std::printf(
        "K = %d turns, minimum steady time %.2f s, minimum lift %.2f s, steadiness threshold %.2f, "
        "open hold %.1f s (writing %.1f s), score threshold %.2f\n",
        parameters.steady_turns, parameters.min_steady_time, parameters.min_lift_time, parameters.steadiness_threshold,
        parameters.open_hold_time, parameters.write_open_hold_time, defaults.score_threshold);
    for (const auto& [frequency, sampling_rate] : {std::pair{10.0, 1000}, {100.0, 10000}, {100000.0, 2000000}}) {
        const std::vector<double> turns = measured_turns(MeasurementSettings(sampling_rate, 475.0, 5.0, frequency));
        for (const bool writing : {false, true})
            run(frequency, sampling_rate, defaults, comparator, product, turns, writing);
    }
    return 0;
}
