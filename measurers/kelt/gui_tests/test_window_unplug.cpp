// The main window over a simulated hardware measurer built as start-up builds
// it: live curves, "НЕТ ПОДКЛЮЧЕНИЯ" once the device is unplugged, and the
// curves back with the chosen options once it is plugged in again.
#include "app/ivora_window.h"
#include "app/startup.h"
#include "kelt_simulator.h"
#include "measurement/measurement_system.h"
#include "product/ivora.h"
#include "views/ivc_viewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ivora;
using ivora::test_support::KeltSimulator;

namespace {

bool run_until(const std::function<bool()>& done, int timeout_ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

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
    ASSERT_TRUE(run_until([&] { return window.connected() && window.test_curve()->get_curve().has_value(); }));
    EXPECT_FALSE(window.viewer()->plot()->center_text());
    EXPECT_NEAR(measurer->get_settings().max_voltage, 12, 1e-6) << "the checked options are applied again";
    EXPECT_NEAR(peak_voltage(window.test_curve()), 12, 0.5);
}
