// General rules of a product, used for settings outside a product's tables.
#include "product/product_base.h"

#include <cmath>

namespace ivora {

std::string to_string(ProductParameter parameter) {
    switch (parameter) {
        case ProductParameter::frequency:
            return "frequency";
        case ProductParameter::voltage:
            return "voltage";
        case ProductParameter::sensitive:
            return "sensitive";
    }
    throw ValueError("Unknown product parameter");
}

bool ProductBase::offers(Parameter parameter, const Json& value) const {
    const auto found = mparams.find(parameter);
    if (found == mparams.end()) return false;
    for (const MeasurementParameterOption& option : found->second.options) {
        if (parameter == Parameter::frequency
                ? option.value == value
                : value.is_number() && _is_close(value.get<double>(), option.value.get<double>()))
            return true;
    }
    return false;
}

std::string ProductBase::offered_values_text(Parameter parameter) const {
    std::string text;
    const auto found = mparams.find(parameter);
    if (found == mparams.end()) return text;
    const std::string separator = parameter == Parameter::frequency ? "; " : ", ";
    for (const MeasurementParameterOption& option : found->second.options) {
        if (!text.empty()) text += separator;
        // The way the settings file writes them: "1000, 100000" and "5.0".
        text += option.value.is_array() ? option.value[0].dump() + ", " + option.value[1].dump() : option.value.dump();
    }
    return text;
}

bool ProductBase::_is_close(double a, double b) {
    return std::abs(a - b) <= _precision + 1e-5 * std::abs(b);
}

ProductBase::Pair ProductBase::adjust_plot_scale(const MeasurementSettings& settings) const {
    return {settings.max_voltage * 1.2, settings.max_voltage / settings.internal_resistance * 1.2};
}

ProductBase::Pair ProductBase::adjust_noise_amplitude(const MeasurementSettings& settings) const {
    // The comparator's current noise for the known sensitivities, and the rule
    // of the two higher ones (2.375 V across the resistance) for any other.
    struct Known {
        double resistance;
        double amplitude;
    };
    static const Known known[] = {{475.0, 0.008}, {4750.0, 0.0005}, {47500.0, 0.00005}};
    double current = 2.375 / settings.internal_resistance;
    for (const Known& row : known) {
        if (_is_close(settings.internal_resistance, row.resistance)) current = row.amplitude;
    }
    return {settings.max_voltage / 20.0, current};
}

}  // namespace ivora
