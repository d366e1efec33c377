// Shared pieces of the main-window tests: a fixture that builds the real
// window over measurers, and a bounded wait on the event loop.
#pragma once

#include "app/ivora_window.h"

#include "core/errors.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"
#include "session/bench_session.h"
#include "session/bench_settings.h"
#include "settings/settings_window.h"
#include "views/board_view.h"
#include "views/ivc_viewer.h"

#include "event_wait.h"
#include "scripted_measurer.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ivora::test_support {

// The read number of the curve an item shows, or 0 when it shows none.
inline int shown_number(const PlotCurve* item) {
    const auto& curve = item->get_curve();
    if (!curve) return 0;
    double largest = 0;
    for (double current : curve->currents) largest = std::max(largest, std::abs(current));
    return static_cast<int>(std::lround(largest / 1e-4));
}

// "Ivora 1.1.2" with the project's version, then `rest` as the title bar shows it.
inline QString version_title(const QString& rest = {}) {
    return "Ivora " + QString::fromStdString(Version::full()) + rest;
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
        bench_settings.reset();
        session = make_session(std::move(measurers));
        bench_settings = std::make_unique<BenchSettings>(*session);
        window = std::make_unique<IvoraWindow>(*session, *bench_settings);
        window->resize(1200, 600);
        window->show();
        session->start();
    }

    static std::shared_ptr<ScriptedMeasurer> scripted() { return std::make_shared<ScriptedMeasurer>(); }

    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    // Clicks a button of the settings window, shown or not.
    void click_settings_button(const char* name) const {
        window->settings_window().findChild<QPushButton*>(name)->click();
    }
    QLabel* score_label() const { return window->findChild<QLabel*>("score_label"); }
    QColor score_colour() const { return score_label()->palette().color(QPalette::WindowText); }
    IvcViewer* plot() const { return window->viewer()->plot(); }

    // Finishes a measurement of every given measurer and waits until the window read it.
    void finish_and_wait(const std::vector<ScriptedMeasurer*>& measurers) {
        const int reads = measurers[0]->reads;
        for (ScriptedMeasurer* measurer : measurers) measurer->finish();
        ASSERT_TRUE(run_until([&] { return measurers[0]->reads > reads && !measurers[0]->ready; }));
    }

    std::unique_ptr<BenchSession> session;  // outlives the window
    std::unique_ptr<BenchSettings> bench_settings;
    std::unique_ptr<IvoraWindow> window;
};

}  // namespace ivora::test_support
