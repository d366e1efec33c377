// What a plan's references can see, written at the default settings and with
// each pin's settings search, and the time the search adds to writing a pin.
//
// Loads: resistors of 10 ohm to 470 kohm, capacitors of 10 nF to 100 uF, a
// diode, and in-circuit loads (a resistor beside a capacitor or a diode).
// Curves are physics: the probe sine through the internal resistance into the
// load in steady state (a linear load by its admittance, a diode's node by
// bisection at every sample), the virtual measurer's noise (5 % of the probe
// voltage and of its full-scale current, uniform) and its processing
// (resampled to 100 points, smoothed).
//
// A change of x multiplies the part's impedance by 1 + x: a resistor's value,
// a capacitor's reactance (its capacitance divided), a diode's current
// divided. For each load and change of +-20 % and +-50 %, the reference is
// written once at the default settings (100 Hz, 475 ohm, 5 V) and once at the
// settings the pin's search finds starting from them; the changed part is
// detected when its curve scores at or above the pass threshold against the
// reference, with the product's noise amplitude and one channel's bounds.
// Every figure is the share of five trials, each with a fresh noisy
// reference and changed curve. A change counts as visible when some setting
// of the product (every frequency up to 10 kHz, voltage and sensitivity)
// detects it in four trials of five; the goal is measured over the visible
// ones, overall and per kind of load. Each part of a resistor beside a
// capacitor is changed apart, as two loads: a setting may show the one and
// hide the other. Beside the detections, the resolving estimate of a fresh
// reference at the default and at the found settings, and how many of them
// it calls blind.
//
// The search runs as the session runs it (PinWriter::resolving_search over a
// session whose measurer plays the load). The time it adds to writing a pin
// is measured apart through the session's writer, picking against not
// picking, from the default settings: on the virtual measurer and on a
// simulated device (kelt-sim through the device library).
//
// Run from the staging folder (./scripts/bench.sh bench_pin_settings).
#include "kelt/hardware_startup.h"
#include "kelt/kelt_device_handle.h"
#include "kelt_simulator.h"
#include "measurement/contact_detector.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_plan.h"
#include "measurement/measurement_system.h"
#include "measurement/resolution.h"
#include "measurers/curve_processing.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"
#include "session/bench_loop.h"
#include "session/bench_session.h"
#include "session/pin_writer.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ivora;

constexpr double pi = 3.14159265358979323846;
constexpr double noise_factor = 0.05;  // as the virtual measurer's
constexpr double thermal_voltage = 0.02585;
constexpr double saturation_current = 1e-14;

// A load as the probe sees it; `factor` multiplies the changed part's impedance.
struct Load {
    std::string name;
    double resistance = 0;   // ohm, 0: none
    double capacitance = 0;  // farad, 0: none; beside the resistor
    bool diode = false;      // beside the others, anode on the pin
    enum class Part { resistor, capacitor, diode } part = Part::resistor;
    enum class Kind { resistor, capacitor, diode, in_circuit } kind = Kind::resistor;
};

const char* const kind_names[] = {"резисторы", "конденсаторы", "диод", "в схеме"};

class Physics {
public:
    explicit Physics(unsigned long seed) : _random(seed) {}

    IVCurve curve(const Load& load, const MeasurementSettings& settings, double factor) {
        const int n = settings.sampling_rate / settings.probe_signal_frequency;
        const double source = settings.max_voltage;
        const double internal = settings.internal_resistance;
        const double omega = 2.0 * pi * settings.probe_signal_frequency;
        const double r = load.resistance * (load.part == Load::Part::resistor ? factor : 1.0);
        const double c = load.capacitance / (load.part == Load::Part::capacitor ? factor : 1.0);
        const double diode_scale = load.part == Load::Part::diode ? 1.0 / factor : 1.0;
        std::vector<double> voltages(static_cast<std::size_t>(n)), currents(voltages.size());
        for (int k = 0; k < n; ++k) {
            const double phase = 2.0 * pi * k / n;
            double v = 0.0;
            if (!load.diode) {
                // A linear load in steady state by its admittance.
                const std::complex<double> y = (r > 0 ? 1.0 / r : 0.0) + std::complex<double>(0.0, omega * c);
                v = (source / (1.0 + internal * y) * std::polar(1.0, phase)).imag();
            } else {
                // A diode beside a resistor has no memory: the node by bisection.
                const double s = source * std::sin(phase);
                const auto excess = [&](double u) {
                    return (u - s) / internal + (r > 0 ? u / r : 0.0) +
                           diode_scale * saturation_current * (std::exp(u / thermal_voltage) - 1.0);
                };
                double low = -source, high = source;
                for (int i = 0; i < 80; ++i) (excess(0.5 * (low + high)) > 0.0 ? high : low) = 0.5 * (low + high);
                v = low;
            }
            const double s = source * std::sin(phase);
            voltages[static_cast<std::size_t>(k)] = v + source * noise_factor * _unit();
            currents[static_cast<std::size_t>(k)] =
                (s - v) / internal + source / (internal + 100.0) * noise_factor * _unit();
        }
        const IVCurve processed = interpolate_curve(IVCurve(currents, voltages), IVMeasurerVirtual::normal_num_points);
        return smooth_curve(processed, IVMeasurerVirtual::smoothing_kernel_size);
    }

private:
    double _unit() { return std::uniform_real_distribution<double>(-1.0, 1.0)(_random); }
    std::mt19937_64 _random;
};

// A measurer that plays one load with fresh noise on every read.
class LoadMeasurer : public IVMeasurerBase {
public:
    Load load;
    Physics physics{7};
    MeasurementSettings settings = IVMeasurerVirtual::default_settings();

    void open_device() override {}
    bool reconnect() override { return true; }
    void set_settings(const MeasurementSettings& value) override { settings = value; }
    MeasurementSettings get_settings() override { return settings; }
    IVMeasurerIdentityInformation get_identity_information() override { return {}; }
    void trigger_measurement() override {}
    bool measurement_is_ready() override { return true; }
    void calibrate() override {}
    IVCurve get_last_iv_curve() override { return _cache_curve(physics.curve(load, settings, 1.0)); }
};

std::vector<Load> loads() {
    std::vector<Load> all;
    for (const double ohm :
         {10.0, 22.0, 47.0, 100.0, 220.0, 470.0, 1e3, 2.2e3, 4.7e3, 10e3, 22e3, 47e3, 100e3, 220e3, 470e3}) {
        Load load;
        load.name = "R " + std::to_string(static_cast<long>(ohm)) + " Ом";
        load.resistance = ohm;
        all.push_back(load);
    }
    for (const double nanofarad : {10.0, 22.0, 47.0, 100.0, 220.0, 470.0, 1e3, 2.2e3, 4.7e3, 10e3, 22e3, 47e3, 100e3}) {
        Load load;
        load.name = "C " + std::to_string(static_cast<long>(nanofarad)) + " нФ";
        load.capacitance = nanofarad * 1e-9;
        load.part = Load::Part::capacitor;
        load.kind = Load::Kind::capacitor;
        all.push_back(load);
    }
    Load diode;
    diode.name = "диод";
    diode.diode = true;
    diode.part = Load::Part::diode;
    diode.kind = Load::Kind::diode;
    all.push_back(diode);
    const auto beside = [&](const std::string& name, double ohm, double farad, bool with_diode, Load::Part part) {
        Load load;
        load.name = name;
        load.resistance = ohm;
        load.capacitance = farad;
        load.diode = with_diode;
        load.part = part;
        load.kind = Load::Kind::in_circuit;
        all.push_back(load);
    };
    beside("R 1 кОм ∥ диод", 1e3, 0, true, Load::Part::resistor);
    beside("R 10 кОм ∥ диод", 10e3, 0, true, Load::Part::resistor);
    beside("диод ∥ R 10 кОм", 10e3, 0, true, Load::Part::diode);
    // Each part of a resistor beside a capacitor apart: a setting may see one and hide the other.
    beside("R 1 кОм ∥ C 100 нФ", 1e3, 100e-9, false, Load::Part::resistor);
    beside("C 100 нФ ∥ R 1 кОм", 1e3, 100e-9, false, Load::Part::capacitor);
    beside("R 10 кОм ∥ C 1 мкФ", 10e3, 1e-6, false, Load::Part::resistor);
    beside("C 1 мкФ ∥ R 10 кОм", 10e3, 1e-6, false, Load::Part::capacitor);
    beside("R 100 Ом ∥ C 10 мкФ", 100.0, 10e-6, false, Load::Part::resistor);
    beside("C 10 мкФ ∥ R 100 Ом", 100.0, 10e-6, false, Load::Part::capacitor);
    beside("R 47 кОм ∥ C 10 нФ", 47e3, 10e-9, false, Load::Part::resistor);
    beside("C 10 нФ ∥ R 47 кОм", 47e3, 10e-9, false, Load::Part::capacitor);
    return all;
}

// Every setting of the product whose open curve is computed.
std::vector<MeasurementSettings> product_settings(const Ivora& product) {
    std::vector<MeasurementSettings> all;
    for (const auto& f : product.mparams.at(ProductParameter::frequency).options) {
        for (const auto& r : product.mparams.at(ProductParameter::sensitive).options) {
            for (const auto& v : product.mparams.at(ProductParameter::voltage).options) {
                const MeasurementSettings settings(f.value.at(1).get<int>(), r.value.get<double>(),
                                                   v.value.get<double>(), f.value.at(0).get<int>());
                if (!open_curve_needs_measuring(settings)) all.push_back(settings);
            }
        }
    }
    return all;
}

const double changes[] = {-0.5, -0.2, 0.2, 0.5};

struct Bench {
    Ivora product;
    IVCComparator comparator;
    Physics physics{11};
    double pass = Settings().score_threshold;

    // The share of trials in which the changed load's fresh curve scores at or
    // above the pass threshold against a fresh reference, both under `settings`.
    double detection(const Load& load, const MeasurementSettings& settings, double change) {
        const auto [voltage_noise, current_noise] = product.adjust_noise_amplitude(settings);
        comparator.set_min_ivc(voltage_noise, current_noise);
        comparator.set_channel_bounds(ChannelBounds::one_channel());
        int detected = 0;
        for (int trial = 0; trial < trials; ++trial) {
            const IVCurve reference = physics.curve(load, settings, 1.0);
            detected += comparator.compare_ivc(reference, physics.curve(load, settings, 1.0 + change)) >= pass;
        }
        return static_cast<double>(detected) / trials;
    }
    static constexpr int trials = 5;
};

// `text` padded to `width` characters (printf pads bytes, and Cyrillic takes two).
std::string padded(const QString& text, int width) {
    return text.leftJustified(width).toStdString();
}

QString settings_text(const Ivora& product, const MeasurementSettings& settings) {
    QStringList parts;
    for (const auto& [parameter, name] : product.settings_to_options(settings)) {
        for (const auto& option : product.mparams.at(parameter).options)
            if (option.name == name) parts << QString::fromStdString(option.label_ru);
    }
    return parts.join(" ");
}

// The settings the session's search finds for the load, from the default ones.
MeasurementSettings searched_settings(BenchSession& session, LoadMeasurer& measurer, const Load& load) {
    measurer.load = load;
    const MeasurementSettings live = IVMeasurerVirtual::default_settings();
    std::unique_ptr<PinSettingsSearch> search = PinWriter::resolving_search(session)(live);
    for (std::optional<MeasurementSettings> trial = search->first_trial(); trial;
         trial = search->take_curve(measurer.physics.curve(load, *trial, 1.0))) {
    }
    return search->result();
}

// The estimate of a fresh reference of the load under `settings`, shortly:
// the smallest change told in per cent, or "слеп", "обр", "зам".
std::string estimate_text(Bench& bench, const Load& load, const MeasurementSettings& settings, bool& blind) {
    const Measurement reference(settings, bench.physics.curve(load, settings, 1.0));
    const Resolution resolution =
        estimate_resolution(bench.comparator, bench.product, reference, bench.pass, open_circuit_curve(settings));
    blind = is_blind(resolution);
    switch (resolution.sight) {
        case Sight::resolves:
            return std::to_string(static_cast<int>(std::round(*resolution.smallest_change * 100.0)));
        case Sight::blind:
            return "слеп";
        case Sight::open_like:
            return "обр";
        case Sight::short_like:
            return "зам";
    }
    return {};
}

void detection_table() {
    Bench bench;
    auto measurer = std::make_shared<LoadMeasurer>();
    BenchSession session(std::make_unique<MeasurementSystem>(std::vector<std::shared_ptr<IVMeasurerBase>>{measurer}),
                         std::make_unique<Ivora>(), std::make_unique<IVCComparator>());
    session.set_work_mode(WorkMode::write);
    session.append_pin(0, 0);
    const std::vector<MeasurementSettings> every = product_settings(bench.product);
    const MeasurementSettings default_settings = IVMeasurerVirtual::default_settings();

    struct Count {
        int visible = 0;
        double before = 0, after = 0;  // detections, in shares of the trials
    };
    struct Kind {
        Count counts[2];  // 20 %, 50 %
        int loads = 0, blind_before = 0, blind_after = 0;
    } kinds[std::size(kind_names)], total;
    std::printf("%s %s  %s %s %s  %s\n", padded("нагрузка", 22).c_str(), padded("подобрано", 34).c_str(),
                padded("до: -50 -20 +20 +50", 23).c_str(), padded("после: -50 -20 +20 +50", 23).c_str(),
                padded("видно где-то", 12).c_str(), "оценка до/после");
    for (const Load& load : loads()) {
        const MeasurementSettings found = searched_settings(session, *measurer, load);
        std::string before, after, visible;
        for (const double change : changes) {
            // Seen where most trials at some setting detect it, not by one lucky trial.
            bool seen = false;
            for (const MeasurementSettings& settings : every) {
                if (bench.detection(load, settings, change) >= 0.8) {
                    seen = true;
                    break;
                }
            }
            const double at_default = bench.detection(load, default_settings, change);
            const double with_search = bench.detection(load, found, change);
            before += at_default >= 0.5 ? "  + " : "  . ";
            after += with_search >= 0.5 ? "  + " : (seen ? "  X " : "  . ");
            visible += seen ? "+" : ".";
            if (!seen) continue;
            for (Kind* kind : {&kinds[static_cast<int>(load.kind)], &total}) {
                Count& count = kind->counts[std::abs(change) > 0.3 ? 1 : 0];
                ++count.visible;
                count.before += at_default;
                count.after += with_search;
            }
        }
        bool blind_before = false, blind_after = false;
        const std::string estimates = estimate_text(bench, load, default_settings, blind_before) + "/" +
                                      estimate_text(bench, load, found, blind_after);
        for (Kind* kind : {&kinds[static_cast<int>(load.kind)], &total}) {
            ++kind->loads;
            kind->blind_before += blind_before;
            kind->blind_after += blind_after;
        }
        std::printf("%s %s  %-23s %-23s %s  %s\n", padded(QString::fromStdString(load.name), 22).c_str(),
                    padded(settings_text(bench.product, found), 34).c_str(), before.c_str(), after.c_str(),
                    padded(QString::fromStdString(visible), 12).c_str(), estimates.c_str());
    }
    std::printf(
        "(+ обнаружено в большинстве из %d проб, . нет, X видно при другой настройке, но не при "
        "подобранной; видно где-то: при какой-нибудь настройке в 80 %% проб; оценка эталона при настройке по "
        "умолчанию / при подобранной: наименьшее различимое изменение в %%, слеп, обр, зам)\n\n",
        Bench::trials);
    std::printf("%s %s %s %s\n", padded("нагрузки", 14).c_str(), padded("изменения", 10).c_str(),
                padded("видимых", 8).c_str(), "по умолчанию      с подбором");
    const auto share = [](double part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    const char* names[] = {"±20 %", "±50 %"};
    for (std::size_t k = 0; k <= std::size(kind_names); ++k) {
        const Kind& kind = k < std::size(kind_names) ? kinds[k] : total;
        const QString name = k < std::size(kind_names) ? kind_names[k] : "все";
        for (int i = 1; i >= 0; --i) {
            const Count& count = kind.counts[i];
            std::printf("%s %s %7d %6.1f (%3.0f %%)   %6.1f (%3.0f %%)\n", padded(i == 1 ? name : "", 14).c_str(),
                        padded(names[i], 10).c_str(), count.visible, count.before, share(count.before, count.visible),
                        count.after, share(count.after, count.visible));
        }
    }
    std::printf("\nСлепые эталоны (слеп, обр, зам) из записанных: по умолчанию / с подбором\n");
    for (std::size_t k = 0; k <= std::size(kind_names); ++k) {
        const Kind& kind = k < std::size(kind_names) ? kinds[k] : total;
        const QString name = k < std::size(kind_names) ? kind_names[k] : "все";
        std::printf("%s %2d из %2d / %2d из %2d\n", padded(name, 14).c_str(), kind.blind_before, kind.loads,
                    kind.blind_after, kind.loads);
    }
}

std::shared_ptr<IVMeasurerBase> virtual_measurer(const std::string& model, double nominal) {
    auto measurer = std::make_shared<IVMeasurerVirtual>();
    measurer->model = model;
    measurer->nominal = nominal;
    return measurer;
}

// Milliseconds from the write to its end, picking or not.
double write_time(const std::shared_ptr<IVMeasurerBase>& measurer, bool pick) {
    BenchSession session(std::make_unique<MeasurementSystem>(std::vector<std::shared_ptr<IVMeasurerBase>>{measurer}),
                         std::make_unique<Ivora>(), std::make_unique<IVCComparator>());
    session.start();
    session.set_work_mode(WorkMode::write);
    session.append_pin(0, 0);
    session.pin_writer().set_choice(pick);
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    QElapsedTimer clock;
    bool done = false;
    QObject::connect(&session.pin_writer(), &PinWriter::write_finished, [&] {
        done = true;
        loop.quit();
    });
    clock.start();
    session.pin_writer().write("", false);
    if (!done) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return clock.nsecsElapsed() / 1e6;
}

void time_table() {
    std::printf("\nВремя записи точки (от 100 Гц, 475 Ом, 5 В), мс, медиана 5 записей\n");
    std::printf("%s %s %s %s\n", padded("измеритель, нагрузка", 28).c_str(), padded("без подбора", 11).c_str(),
                padded("с подбором", 11).c_str(), padded("добавлено", 11).c_str());
    KeltLibraryScope library;
    const std::pair<std::string, std::function<std::shared_ptr<IVMeasurerBase>()>> cases[] = {
        {"виртуальный, R 100 Ом", [] { return virtual_measurer("resistor", 100.0); }},
        {"виртуальный, R 10 кОм", [] { return virtual_measurer("resistor", 10e3); }},
        {"виртуальный, R 470 кОм", [] { return virtual_measurer("resistor", 470e3); }},
        {"виртуальный, C 1 мкФ", [] { return virtual_measurer("capacitor", 1e-6); }},
        {"виртуальный, C 100 мкФ", [] { return virtual_measurer("capacitor", 100e-6); }},
    };
    const auto row = [](const std::string& name, const std::function<std::shared_ptr<IVMeasurerBase>()>& make) {
        std::vector<double> plain, picked;
        for (int i = 0; i < 5; ++i) {
            plain.push_back(write_time(make(), false));
            picked.push_back(write_time(make(), true));
        }
        std::sort(plain.begin(), plain.end());
        std::sort(picked.begin(), picked.end());
        std::printf("%s %11.1f %11.1f %11.1f\n", padded(QString::fromStdString(name), 28).c_str(), plain[2], picked[2],
                    picked[2] - plain[2]);
    };
    for (const auto& [name, make] : cases) row(name, make);
    // The simulated device through the device library, as the program drives a real one.
    const std::pair<const char*, QStringList> devices[] = {
        {"kelt-sim, R 1 кОм", {"--load", "resistor", "--value", "1000"}},
        {"kelt-sim, C 1 мкФ", {"--load", "capacitor", "--value", "1e-6"}},
        {"kelt-sim, диод", {"--load", "diode"}},
    };
    for (const auto& [name, options] : devices) {
        test_support::KeltSimulator device(options);
        row(name, [&device] { return create_hardware_measurer(device.url()); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    detection_table();
    time_table();
    return 0;
}
