// The main window over simulated hardware measurers built as start-up builds
// them: live curves, "НЕТ ПОДКЛЮЧЕНИЯ" once the device is unplugged, the
// curves back with the chosen options once it is plugged in again, and two
// devices scored against each other.
#include "app/ivora_window.h"
#include "app/startup.h"
#include "kelt_simulator.h"
#include "measurement/measurement_system.h"
#include "product/ivora.h"
#include "views/ivc_viewer.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

#include <cmath>

using namespace ivora;
using ivora::test_support::KeltSimulator;
using ivora::test_support::run_for;
using ivora::test_support::run_until;

namespace {

double peak_voltage(const PlotCurve* item) {
    double peak = 0;
    for (double voltage : item->get_curve()->voltages) peak = std::max(peak, std::fabs(voltage));
    return peak;
}

}  // namespace

TEST(KeltWindow, UnpluggedDeviceShowsNoConnectionAndComesBackByItself) {
    KeltSimulator simulator({"--load", "open", "--noise", "0"});
    CommandLine arguments;
    arguments.test = QString::fromStdString(simulator.url());
    auto measurers = create_measurers(arguments);
    ASSERT_EQ(measurers.size(), 1u);
    const std::shared_ptr<IVMeasurerBase> measurer = measurers[0];
    IvoraWindow window(std::make_unique<MeasurementSystem>(measurers), std::make_unique<Ivora>());
    window.resize(1200, 600);
    window.show();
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
    EXPECT_EQ(*window.viewer()->plot()->center_text(), "НЕТ ПОДКЛЮЧЕНИЯ");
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
    CommandLine arguments;
    arguments.test = QString::fromStdString(test_device.url());
    arguments.ref = QString::fromStdString(ref_device.url());
    IvoraWindow window(std::make_unique<MeasurementSystem>(create_measurers(arguments)), std::make_unique<Ivora>());
    window.resize(1200, 600);
    window.show();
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
        CommandLine arguments;
        arguments.test = QString::fromStdString(simulator.url());
        IvoraWindow window(std::make_unique<MeasurementSystem>(create_measurers(arguments)), std::make_unique<Ivora>());
        window.show();
        ASSERT_TRUE(run_until([&] { return window.test_curve()->get_curve().has_value(); }));
        // The loop clears the plot and keeps reconnecting; nothing ends the program.
        ASSERT_TRUE(run_until([&] { return !window.test_curve()->get_curve().has_value(); }));
        run_for(300);
        EXPECT_FALSE(window.test_curve()->get_curve().has_value());
        simulator.end_faults();
        ASSERT_TRUE(run_until([&] { return window.connected() && window.test_curve()->get_curve().has_value(); }));
    }
}
