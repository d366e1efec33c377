// The measurement system: one operation applied to every measurer in order.
#include "measurement/measurement_system.h"

#include "core/errors.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ivora {

MeasurementSystem::MeasurementSystem(std::vector<MeasurerPtr> measurers) : _measurers(std::move(measurers)) {
    for (const MeasurerPtr& measurer : _measurers) {
        if (!measurer->name().empty()) _measurers_map[measurer->name()] = measurer;
    }
}

void MeasurementSystem::trigger_measurements() {
    for (const MeasurerPtr& measurer : _measurers) measurer->trigger_measurement();
}

bool MeasurementSystem::measurements_are_ready() {
    bool all_ready = true;
    for (const MeasurerPtr& measurer : _measurers) {
        // Every measurer is asked, so that each one updates its own readiness.
        if (!measurer->is_freezed() && !measurer->measurement_is_ready()) all_ready = false;
    }
    return all_ready;
}

std::chrono::nanoseconds MeasurementSystem::time_until_ready() const {
    std::chrono::nanoseconds longest{};
    for (const MeasurerPtr& measurer : _measurers) {
        if (!measurer->is_freezed()) longest = std::max(longest, measurer->time_until_ready());
    }
    return longest;
}

std::vector<IVCurve> MeasurementSystem::measure_iv_curves() {
    trigger_measurements();
    while (!measurements_are_ready()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<IVCurve> curves;
    curves.reserve(_measurers.size());
    for (const MeasurerPtr& measurer : _measurers) curves.push_back(measurer->get_last_iv_curve());
    return curves;
}

void MeasurementSystem::set_settings(const MeasurementSettings& settings) {
    for (const MeasurerPtr& measurer : _measurers) measurer->set_settings(settings);
}

MeasurementSettings MeasurementSystem::get_settings() {
    std::vector<MeasurementSettings> all;
    all.reserve(_measurers.size());
    for (const MeasurerPtr& measurer : _measurers) all.push_back(measurer->get_settings());
    if (all.empty()) throw ValueError("No ivc measurers");
    for (const MeasurementSettings& settings : all) {
        if (settings != all.front()) throw ValueError("Settings are different for measurers");
    }
    return all.front();
}

void MeasurementSystem::unfreeze() {
    for (const MeasurerPtr& measurer : _measurers) measurer->unfreeze();
}

void MeasurementSystem::calibrate() {
    for (const MeasurerPtr& measurer : _measurers) measurer->calibrate();
}

bool MeasurementSystem::reconnect() {
    bool all_reconnected = true;
    for (const MeasurerPtr& measurer : _measurers) {
        if (!measurer->reconnect()) all_reconnected = false;
    }
    return all_reconnected;
}

}  // namespace ivora
