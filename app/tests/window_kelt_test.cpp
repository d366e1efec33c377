// The main window over simulated hardware measurers built as main() builds
// them: live curves, "НЕТ ПОДКЛЮЧЕНИЯ" once the device is unplugged, the
// curves back with the chosen options once it is plugged in again, and two
// devices scored against each other.
#include "kelt/hardware_startup.h"
#include "kelt_simulator.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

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
        : session(make_session(std::move(measurers))), window(*session) {
        window.resize(1200, 600);
        window.show();
        session->start();
    }
    std::unique_ptr<BenchSession> session;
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

TEST(KeltWindow, TwoSimulatedDevicesAreScoredAgainstEachOther) {
    KeltSimulator test_device({"--load", "resistor", "--value", "1000"});
    KeltSimulator ref_device({"--load", "diode"});
    Bench bench({create_hardware_measurer(test_device.url()), create_hardware_measurer(ref_device.url())});
    IvoraWindow& window = bench.window;
    auto* score = window.findChild<QLabel*>("score_label");
    ASSERT_TRUE(score);
    ASSERT_TRUE(run_until([&] {
        return window.test_curve()->get_curve() && window.reference_curve()->get_curve() &&
               score->text().contains(QRegularExpression(">\\d+%<"));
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
