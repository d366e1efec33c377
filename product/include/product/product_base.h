// The general contract of a product: named options for the measurement
// parameters, their mapping to and from measurement settings, and the plot and
// noise constants that follow from the settings.
#pragma once

#include "core/errors.h"
#include "core/json_io.h"
#include "model/measurement.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ivora {

// The measurement parameters offered to the operator; the names are also the
// keys of the option document.
enum class ProductParameter { frequency, voltage, sensitive };

// "frequency", "voltage", "sensitive".
std::string to_string(ProductParameter parameter);

// One option of one parameter.
struct MeasurementParameterOption {
    std::string name;      // the main window keys its radio buttons by it
    Json value;            // [frequency Hz, sampling rate] for frequency; volts; ohms
    std::string label_ru;  // UTF-8 button texts
    std::string label_en;
};

struct MeasurementParameter {
    ProductParameter name;
    std::vector<MeasurementParameterOption> options;  // in button order
};

struct PlotParameters {
    std::string ref_color;
    std::string test_color;
};

// The option document does not pass its schema.
class InvalidJson : public ValueError {
public:
    using ValueError::ValueError;
    const char* kind() const override { return "InvalidJson"; }
};

class ProductBase {
public:
    using Parameter = ProductParameter;
    using ParameterMap = std::map<Parameter, MeasurementParameter>;
    // Parameter to option name; any subset of the parameters.
    using Options = std::map<Parameter, std::string>;
    // (voltage, current) pairs; units as each operation says.
    using Pair = std::pair<double, double>;

    virtual ~ProductBase() = default;

    ParameterMap mparams;

    virtual ParameterMap get_all_available_options() const { return mparams; }
    // Only parameters whose value matches an option get an entry; the others
    // are reported as warnings.
    virtual Options settings_to_options(const MeasurementSettings& settings) const = 0;
    // Changes `settings` in place and returns it; unknown names change nothing.
    virtual MeasurementSettings& options_to_settings(const Options& options, MeasurementSettings& settings) const = 0;
    // Half-ranges of the viewer's axes; here (V, A): max_voltage × 1.2 and
    // max_voltage / internal_resistance × 1.2.
    virtual Pair adjust_plot_scale(const MeasurementSettings& settings) const;
    // Minimum borders of the viewer's axes (V, mA).
    virtual Pair adjust_plot_borders(const MeasurementSettings& settings) const = 0;
    // Noise amplitudes for the comparator (V, A); here max_voltage / 20 and a
    // current noise set by the internal resistance alone.
    virtual Pair adjust_noise_amplitude(const MeasurementSettings& settings) const;
    virtual PlotParameters plot_parameters() const { return {"#FF0000", "#0000FF"}; }

    // Whether an option of `parameter` has this value: [frequency, sampling
    // rate] exactly, volts and ohms within the tolerance of every closeness test.
    bool offers(Parameter parameter, const Json& value) const;
    // The values of the options of `parameter` for messages, e.g. "1.2, 3.3, 5.0, 12.0".
    std::string offered_values_text(Parameter parameter) const;

protected:
    // Absolute tolerance of every closeness test.
    static constexpr double _precision = 0.01;
    // |a - b| <= _precision + 1e-5 × |b|: `b` sets the relative part.
    static bool _is_close(double a, double b);
};

}  // namespace ivora
