// Optimal-settings search over the product's options.
#include "measurement/searcher.h"

#include "core/cubic_spline.h"
#include "core/errors.h"

#include <cmath>
#include <numeric>

namespace ivora {

namespace {

double mean_abs(const std::vector<double>& values) {
    const double sum = std::accumulate(values.begin(), values.end(), 0.0,
                                       [](double total, double value) { return total + std::abs(value); });
    return sum / static_cast<double>(values.size());
}

double max_abs(const std::vector<double>& values) {
    double largest = 0.0;
    for (const double value : values) largest = std::max(largest, std::abs(value));
    return largest;
}

// The points evaluated on an interpolating parametric spline through them,
// point i at parameter i / N: equal to the input up to rounding.
std::pair<std::vector<double>, std::vector<double>> equidistant(const IVCurve& curve) {
    const std::size_t n = curve.voltages.size();
    std::vector<double> parameters(n);
    for (std::size_t i = 0; i < n; ++i) parameters[i] = static_cast<double>(i) / static_cast<double>(n);
    const CubicSpline voltage(parameters, curve.voltages);
    const CubicSpline current(parameters, curve.currents);
    std::vector<double> voltages(n), currents(n);
    for (std::size_t i = 0; i < n; ++i) {
        voltages[i] = voltage(parameters[i]);
        currents[i] = current(parameters[i]);
    }
    return {voltages, currents};
}

}  // namespace

double loop_area(const IVCurve& curve) {
    const auto [voltages, currents] = equidistant(curve);
    const std::size_t n = voltages.size();
    double area = 0.0;
    // Each voltage step times the current at its start; the last step closes the loop.
    for (std::size_t i = 0; i < n; ++i) area += (voltages[(i + 1) % n] - voltages[i]) * currents[i];
    return area;
}

Searcher::Searcher(IVMeasurerBase& measurer, const ProductBase::ParameterMap& parameters) : _measurer(measurer) {
    for (const MeasurementParameterOption& option : parameters.at(ProductParameter::frequency).options) {
        _frequencies.emplace_back(option.value.at(0).get<int>(), option.value.at(1).get<int>());
    }
    for (const MeasurementParameterOption& option : parameters.at(ProductParameter::sensitive).options) {
        _resistances.push_back(option.value.get<double>());
    }
    for (const MeasurementParameterOption& option : parameters.at(ProductParameter::voltage).options) {
        _voltages.push_back(option.value.get<double>());
    }
    if (_frequencies.size() < 4 || _resistances.size() < 2 || _voltages.size() < 4) {
        throw ValueError("The optimal-settings search needs at least 4 frequency, 2 sensitivity and 4 voltage options");
    }
}

MeasurementSettings Searcher::search_optimal_settings() {
    const MeasurementSettings initial = _measurer.get_settings();
    for (std::optional<MeasurementSettings> trial = first_trial(); trial;
         trial = take_curve(_measurer.measure_iv_curve())) {
        _measurer.set_settings(*trial);
    }
    _measurer.set_settings(initial);
    return result();
}

MeasurementSettings Searcher::first_trial() {
    _next = {3, 1, 3};
    _trials_done = 0;
    _areas.clear();
    return _settings_for(_next);
}

std::optional<MeasurementSettings> Searcher::take_curve(const IVCurve& curve) {
    _next = _autosetup_settings(curve);
    // The decision after the last trial is returned without being measured.
    if (++_trials_done >= trial_count) return std::nullopt;
    return _settings_for(_next);
}

MeasurementSettings Searcher::_settings_for(const Indexes& indexes) {
    _frequency_index = indexes.frequency;
    _resistance_index = indexes.resistance;
    _voltage_index = indexes.voltage;
    const auto [frequency, sampling_rate] = _frequencies[indexes.frequency];
    return MeasurementSettings(sampling_rate, _resistances[indexes.resistance], _voltages[indexes.voltage], frequency);
}

Searcher::Indexes Searcher::_autosetup_settings(const IVCurve& curve) {
    const double voltage = _voltages[*_voltage_index];
    const double full_scale_current = voltage / _resistances[*_resistance_index];
    const double current_use = mean_abs(curve.currents) / full_scale_current;
    const double voltage_use = mean_abs(curve.voltages) / voltage;
    // The area as a fraction of the whole measuring rectangle.
    _areas.push_back(std::abs(loop_area(curve) / ((2.0 * voltage) * (2.0 * full_scale_current))));
    return {_next_frequency(), _next_resistance(current_use, voltage_use), _next_voltage(curve)};
}

std::size_t Searcher::_next_resistance(double current_use, double voltage_use) const {
    const std::size_t index = *_resistance_index;
    if (current_use < 0.15 && index + 1 < _resistances.size()) return index + 1;
    if (voltage_use < 0.15 && index > 0) return index - 1;
    return index;
}

std::size_t Searcher::_next_voltage(const IVCurve& curve) const {
    const double largest = max_abs(curve.voltages);
    for (std::size_t i = 0; i < _voltages.size(); ++i) {
        if (_voltages[i] > largest) return i;
    }
    return *_voltage_index;
}

std::size_t Searcher::_next_frequency() const {
    const std::size_t index = *_frequency_index;
    const double latest = _areas.back();
    if (!maximize_square) return latest < 0.05 && index > 0 ? index - 1 : index;
    if (_areas.size() == 1) return latest < 0.003 && index > 1 ? index - 2 : index;
    // A previous area of 0 gives an infinite ratio, 0 after 0 no number: both by IEEE rules.
    const double ratio = latest / _areas[_areas.size() - 2];
    if (ratio > 1.2 && index > 0) return index - 1;
    if (ratio < 1.0 && index + 2 < _frequencies.size()) return index + 2;
    return index;
}

}  // namespace ivora
