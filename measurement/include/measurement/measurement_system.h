// The set of measurers driven together, so that the rest of the program
// treats one measurer and two alike. Measurer 0 is "test", measurer 1 "ref".
#pragma once

#include "measurers/iv_measurer_base.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ivora {

class MeasurementSystem {
public:
    using MeasurerPtr = std::shared_ptr<IVMeasurerBase>;

    // The map of names is built here, from the names the measurers have now;
    // a later measurer of the same name replaces an earlier one, unnamed ones are left out.
    explicit MeasurementSystem(std::vector<MeasurerPtr> measurers = {});

    // In the order given at construction, which never changes.
    const std::vector<MeasurerPtr>& measurers() const { return _measurers; }
    const std::map<std::string, MeasurerPtr>& measurers_map() const { return _measurers_map; }

    // Every operation visits the measurers in order; an error of one measurer
    // passes out unchanged and the measurers after it are not visited.
    void trigger_measurements();
    // Asks every measurer that is not frozen (all of them, no early stop).
    bool measurements_are_ready();
    // How long before measurements_are_ready() can say yes: the longest wait
    // of the measurers that are not frozen.
    std::chrono::nanoseconds time_until_ready() const;
    // Triggers, polls every 50 ms without a time limit, then returns the last
    // curve of every measurer, frozen ones included.
    std::vector<IVCurve> measure_iv_curves();
    void set_settings(const MeasurementSettings& settings);
    // A copy of the settings all measurers share. ValueError "No ivc measurers"
    // or "Settings are different for measurers".
    MeasurementSettings get_settings();
    void unfreeze();
    void calibrate();
    // Every measurer gets its chance to reconnect; true only if all succeeded.
    bool reconnect();

private:
    std::vector<MeasurerPtr> _measurers;
    std::map<std::string, MeasurerPtr> _measurers_map;
};

}  // namespace ivora
