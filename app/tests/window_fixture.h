// Shared pieces of the main-window tests: a measurer whose every answer the
// test decides, a fixture that builds the real window over measurers, and a
// bounded wait on the event loop.
#pragma once

#include "app/ivora_window.h"

#include "core/errors.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"
#include "session/bench_session.h"
#include "views/board_view.h"
#include "views/ivc_viewer.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ivora::test_support {

// A measurement finishes only when the test says so (`finish()`); every read
// returns a loop whose current amplitude is the read number in units of
// 0.1 mA, so a test can tell which measurement is on screen.
class ScriptedMeasurer : public IVMeasurerBase {
public:
    MeasurementSettings settings = IVMeasurerVirtual::default_settings();
    bool ready = false;
    bool broken = false;  // every call fails with a device error
    bool reconnect_result = true;
    bool unreadable = false;  // reading fails with an error that is no device error
    int triggers = 0;
    int readiness_queries = 0;
    int reads = 0;
    int calibrations = 0;

    void finish() { ready = true; }

    void open_device() override { _check(); }
    bool reconnect() override {
        if (reconnect_result) broken = false;
        return reconnect_result;
    }
    void set_settings(const MeasurementSettings& value) override {
        _check();
        settings = value;
    }
    MeasurementSettings get_settings() override {
        _check();
        return settings;
    }
    IVMeasurerIdentityInformation get_identity_information() override { return {}; }
    void trigger_measurement() override {
        _check();
        if (is_freezed()) return;
        ++triggers;
        ready = false;
    }
    bool measurement_is_ready() override {
        _check();
        if (is_freezed()) return false;
        ++readiness_queries;
        return ready;
    }
    void calibrate() override {
        _check();
        ++calibrations;
    }
    IVCurve get_last_iv_curve() override {
        _check();
        if (unreadable) throw ValueError("Cache is empty");
        return _cache_curve(curve_number(++reads));
    }

    static IVCurve curve_number(int number) {
        std::vector<double> voltages, currents;
        for (int k = 0; k < 40; ++k) {
            const double phase = 2 * 3.14159265358979323846 * k / 40;
            voltages.push_back(std::sin(phase));
            currents.push_back(number * 1e-4 * std::sin(phase + 0.3));
        }
        return IVCurve(currents, voltages);
    }

private:
    void _check() const {
        if (broken) throw RuntimeError("Device is not connected");
    }
};

// Processes events until `done` holds or `timeout_ms` passed; returns `done()`.
inline bool run_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

// Processes events for `ms` milliseconds.
inline void run_for(int ms) {
    run_until([] { return false; }, ms);
}

// The read number of the curve an item shows, or 0 when it shows none.
inline int shown_number(const PlotCurve* item) {
    const auto& curve = item->get_curve();
    if (!curve) return 0;
    double largest = 0;
    for (double current : curve->currents) largest = std::max(largest, std::abs(current));
    return static_cast<int>(std::lround(largest / 1e-4));
}

// A session over the measurers with the real comparator, as main() builds it.
inline std::unique_ptr<BenchSession> make_session(std::vector<std::shared_ptr<IVMeasurerBase>> measurers) {
    measurers[0]->set_name("test");
    if (measurers.size() > 1) measurers[1]->set_name("ref");
    return std::make_unique<BenchSession>(std::make_unique<MeasurementSystem>(measurers), std::make_unique<Ivora>(),
                                          std::make_unique<IVCComparator>());
}

class WindowTest : public ::testing::Test {
protected:
    void build(std::vector<std::shared_ptr<IVMeasurerBase>> measurers) {
        window.reset();
        session = make_session(std::move(measurers));
        window = std::make_unique<IvoraWindow>(*session);
        window->resize(1200, 600);
        window->show();
        session->start();
    }

    static std::shared_ptr<ScriptedMeasurer> scripted() { return std::make_shared<ScriptedMeasurer>(); }

    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    QLabel* score_label() const { return window->findChild<QLabel*>("score_label"); }
    IvcViewer* plot() const { return window->viewer()->plot(); }

    // Finishes a measurement of every given measurer and waits until the window read it.
    void finish_and_wait(const std::vector<ScriptedMeasurer*>& measurers) {
        const int reads = measurers[0]->reads;
        for (ScriptedMeasurer* measurer : measurers) measurer->finish();
        ASSERT_TRUE(run_until([&] { return measurers[0]->reads > reads && !measurers[0]->ready; }));
    }

    std::unique_ptr<BenchSession> session;  // outlives the window
    std::unique_ptr<IvoraWindow> window;
};

}  // namespace ivora::test_support
