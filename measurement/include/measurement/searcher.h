// Optimal-settings search: a short experiment on one measurer that steps the
// frequency, sensitivity and voltage options by how much of the measuring
// range the curve uses and by the area its loop encloses.
#pragma once

#include "measurement/trial_search.h"
#include "measurers/iv_measurer_base.h"
#include "model/measurement.h"
#include "product/product_base.h"

#include <optional>
#include <utility>
#include <vector>

namespace ivora {

// Area enclosed by the curve's loop in volts x amperes, signed by the
// direction in which the loop runs. The points are first resampled through a
// parametric cubic spline, which needs at least four points (ValueError).
double loop_area(const IVCurve& curve);

class Searcher : public TrialSearch {
public:
    // Reads the option lists in the order of the product's options; measures
    // nothing. Needs at least four frequency, two sensitivity and four voltage
    // options (ValueError).
    Searcher(IVMeasurerBase& measurer, const ProductBase::ParameterMap& parameters);

    // Two trial measurements; returns settings from the indexes decided after
    // the second, with no precharge delay. The measurer gets its settings back
    // unless a measurer error ends the search, which then reaches the caller.
    MeasurementSettings search_optimal_settings();

    // The same search for a caller that measures by itself, one trial at a
    // time: first_trial() gives the settings of the first trial, and
    // take_curve() the settings of the next one after the curve measured
    // under the previous, or nothing once result() holds the decision.
    MeasurementSettings first_trial() override;
    std::optional<MeasurementSettings> take_curve(const IVCurve& curve) override;
    MeasurementSettings result() override { return _settings_for(_next); }
    static constexpr int trial_count = 2;
    int most_trials() const override { return trial_count; }

    bool maximize_square = true;
    static constexpr int _ITERATIONS = 3;

private:
    struct Indexes {
        std::size_t frequency;
        std::size_t resistance;
        std::size_t voltage;
    };

    MeasurementSettings _settings_for(const Indexes& indexes);
    Indexes _autosetup_settings(const IVCurve& curve);
    std::size_t _next_resistance(double current_use, double voltage_use) const;
    std::size_t _next_voltage(const IVCurve& curve) const;
    std::size_t _next_frequency() const;

    IVMeasurerBase& _measurer;
    Indexes _next{3, 1, 3};
    int _trials_done = 0;
    std::optional<std::size_t> _frequency_index;
    std::optional<std::size_t> _resistance_index;
    std::optional<std::size_t> _voltage_index;
    std::vector<std::pair<int, int>> _frequencies;  // probe signal frequency, sampling rate (Hz)
    std::vector<double> _resistances;               // ohm
    std::vector<double> _voltages;                  // volt
    std::vector<double> _areas;                     // one normalised loop area per trial
};

}  // namespace ivora
