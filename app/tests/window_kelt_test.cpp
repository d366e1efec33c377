// The main window over simulated hardware measurers built as main() builds
// them: live curves, "НЕТ ПОДКЛЮЧЕНИЯ" once the device is unplugged, the
// curves back with the chosen options once it is plugged in again, and two
// devices scored against each other, and hands-free probing over scripted
// touches.
#include "kelt/hardware_startup.h"
#include "kelt_simulator.h"
#include "session/auto_probe.h"
#include "settings/settings.h"
#include "views/steadiness_indicator.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

using namespace ivora;
using ivora::test_support::KeltSimulator;
using ivora::test_support::make_session;
using ivora::test_support::run_for;
using ivora::test_support::run_until;

namespace {

// The window over a session, started as main() starts it.
struct Bench {
    explicit Bench(std::vector<std::shared_ptr<IVMeasurerBase>> measurers)
        : session(make_session(std::move(measurers))), settings(*session), window(*session, settings) {
        window.resize(1200, 600);
        window.show();
        session->start();
    }
    std::unique_ptr<BenchSession> session;
    BenchSettings settings;
    IvoraWindow window;
};

double peak_voltage(const PlotCurve* item) {
    double peak = 0;
    for (double voltage : item->get_curve()->voltages) peak = std::max(peak, std::fabs(voltage));
    return peak;
}

}  // namespace

TEST(KeltWindow, UnpluggedDeviceShowsNoConnectionAndComesBackByItself) {
    KeltSimulator simulator({"--load", "open", "--noise", "0"});
    const std::shared_ptr<IVMeasurerBase> measurer = create_hardware_measurer(simulator.url());
    Bench bench({measurer});
    IvoraWindow& window = bench.window;
    ASSERT_TRUE(run_until([&] { return window.test_curve()->get_curve().has_value(); }));

    const Ivora product;
    const MeasurementSettings chosen(10000, 475, 12, 100);
    window.option_button(Ivora::Parameter::voltage, product.settings_to_options(chosen).at(Ivora::Parameter::voltage))
        ->click();
    ASSERT_TRUE(run_until([&] {
        return window.test_curve()->get_curve() && std::fabs(peak_voltage(window.test_curve()) - 12) < 0.5;
    })) << "an open load shows the probe amplitude";

    simulator.kill();
    ASSERT_TRUE(run_until([&] { return window.viewer()->plot()->center_text().has_value(); }));
    EXPECT_TRUE(window.viewer()->plot()->center_text()->startsWith("НЕТ ПОДКЛЮЧЕНИЯ"))
        << window.viewer()->plot()->center_text()->toStdString();
    EXPECT_FALSE(window.test_curve()->get_curve());

    simulator.start({"--load", "open", "--noise", "0"});
    ASSERT_TRUE(run_until([&] { return window.connected() && window.test_curve()->get_curve().has_value(); }, 10000));
    EXPECT_FALSE(window.viewer()->plot()->center_text());
    EXPECT_NEAR(measurer->get_settings().max_voltage, 12, 1e-6) << "the checked options are applied again";
    EXPECT_NEAR(peak_voltage(window.test_curve()), 12, 0.5);
}

TEST(KeltWindow, DeviceAbsentOrBusyAtStartLeavesTheWindowDisconnectedUntilItComes) {
    KeltSimulator simulator({"--load", "open", "--noise", "0"});
    KeltDeviceHandle other_program(simulator.url(), true);
    other_program.open();
    Bench bench({create_hardware_measurer(simulator.url())});
    IvoraWindow& window = bench.window;
    const auto center_text = [&] { return window.viewer()->plot()->center_text().value_or("").toStdString(); };
    ASSERT_TRUE(run_until([&] { return center_text() == "НЕТ ПОДКЛЮЧЕНИЯ\nПрибор занят другой программой"; }))
        << center_text();
    EXPECT_FALSE(window.connected());

    other_program.close();
    simulator.kill();
    ASSERT_TRUE(run_until([&] { return center_text() == "НЕТ ПОДКЛЮЧЕНИЯ\nПрибор не подключён"; }, 10000))
        << center_text();

    simulator.start({"--load", "open", "--noise", "0"});
    ASSERT_TRUE(run_until([&] { return window.connected() && window.test_curve()->get_curve().has_value(); }, 10000));
    EXPECT_FALSE(window.viewer()->plot()->center_text());
    const auto options = Ivora().settings_to_options(IVMeasurerKelt10::default_settings());
    for (const auto& [parameter, name] : options) {
        EXPECT_TRUE(window.option_button(parameter, name)->isChecked()) << "the device's settings are shown";
    }
}

TEST(KeltWindow, TwoSimulatedDevicesAreScoredAgainstEachOther) {
    KeltSimulator test_device({"--load", "resistor", "--value", "1000"});
    KeltSimulator ref_device({"--load", "diode"});
    Bench bench({create_hardware_measurer(test_device.url()), create_hardware_measurer(ref_device.url())});
    IvoraWindow& window = bench.window;
    auto* score = window.findChild<QLabel*>("score_label");
    ASSERT_TRUE(score);
    ASSERT_TRUE(run_until([&] {
        return window.test_curve()->get_curve() && window.reference_curve()->get_curve() &&
               score->text().contains(QRegularExpression("^\\d+%$"));
    })) << score->text().toStdString();
    EXPECT_NE(window.test_curve()->get_curve()->voltages, window.reference_curve()->get_curve()->voltages);
}

TEST(KeltWindow, DeviceThatStopsMeasuringIsALostDeviceNotTheEndOfTheProgram) {
    for (const QString mode : {"unimplemented", "refuse"}) {
        SCOPED_TRACE(mode.toStdString());
        KeltSimulator simulator({"--load", "open", "--fail", "get_measurement=" + mode + "@8"});
        Bench bench({create_hardware_measurer(simulator.url())});
        IvoraWindow& window = bench.window;
        ASSERT_TRUE(run_until([&] { return window.test_curve()->get_curve().has_value(); }));
        // The loop clears the plot and keeps reconnecting; nothing ends the program.
        ASSERT_TRUE(run_until([&] { return !window.test_curve()->get_curve().has_value(); }));
        run_for(300);
        EXPECT_FALSE(window.test_curve()->get_curve().has_value());
        simulator.end_faults();
        ASSERT_TRUE(run_until([&] { return window.connected() && window.test_curve()->get_curve().has_value(); }));
    }
}

// A slide after the first touch and a long lift after it (under the write
// mode's open hold), as an operator moves along a board.
TEST(KeltWindow, ScriptedTouchesWriteThreePinsHandsFree) {
    QTemporaryDir folder;
    const QString script = folder.filePath("touches.txt");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream(&file) << "lift 0.5\nresistor 1000 1.5\nresistor 1500 0.2\nresistor 2200 0.25\nlift 4\n"
                              "diode 1.5\nlift 0.6\nresistor 150 1.5\n";
    }
    KeltSimulator simulator({"--script", script});
    Bench bench({create_hardware_measurer(simulator.url())});
    BenchSession& session = *bench.session;
    const Settings defaults;
    AutoProbe probe(session, std::make_unique<IVCComparator>(), auto_probe_parameters(defaults));
    bench.window.attach_auto_probe(probe);
    std::vector<int> recorded;
    QElapsedTimer clock;
    std::vector<qint64> times;
    QObject::connect(&probe, &AutoProbe::pin_recorded, [&](int pin, bool) {
        recorded.push_back(pin);
        times.push_back(clock.elapsed());
    });
    session.set_work_mode(WorkMode::write);
    session.append_pin(0, 0);  // a new board has no pin
    session.append_pin(1, 1);
    session.append_pin(2, 2);
    session.go_pin(0);
    bench.window.auto_mode_action()->trigger();
    ASSERT_TRUE(probe.enabled());
    EXPECT_TRUE(bench.window.steadiness_indicator()->isVisible());
    clock.start();

    QSignalSpy finished(&probe, &AutoProbe::all_pins_recorded);
    ASSERT_TRUE(run_until([&] { return finished.count() > 0; }, 20000)) << recorded.size() << " pins recorded";
    EXPECT_EQ(recorded, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(bench.window.auto_mode_action()->isChecked());
    // The second pin is the diode after the lift, not a step of the slide
    // 2 s into the script.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GT(times[1] - times[0], 3500);

    // Three different loads, none of them a bounce's open frame, each at the
    // settings its search found (the auto mode picks them).
    std::vector<Measurement> references;
    for (const auto& [number, pin] : session.plan().all_pins_iterator()) {
        ASSERT_TRUE(pin->get_reference_measurement()) << "pin " << number;
        references.push_back(*pin->get_reference_measurement());
    }
    IVCComparator comparator;
    const auto use_noise_of = [&](const MeasurementSettings& settings) {
        const auto [voltage_noise, current_noise] = session.loop().product().adjust_noise_amplitude(settings);
        comparator.set_min_ivc(voltage_noise, current_noise);
    };
    for (std::size_t a = 0; a < references.size(); ++a) {
        const MeasurementSettings& settings = references[a].settings;
        use_noise_of(settings);
        EXPECT_FALSE(
            reads_as_open(comparator, open_circuit_curve(settings), references[a].ivc, defaults.score_threshold))
            << "pin " << a;
        for (std::size_t b = a + 1; b < references.size(); ++b) {
            if (!(references[b].settings == settings)) continue;
            EXPECT_GT(comparator.compare_ivc(references[a].ivc, references[b].ivc), defaults.steadiness_threshold)
                << "pins " << a << " and " << b;
        }
    }
}
