// Checks of settings values against the product's options.
#include "settings/settings_check.h"

#include "core/logging.h"
#include "core/number_format.h"

#include <cmath>

namespace ivora {

namespace {

using Parameter = ProductParameter;

void check_option(std::vector<std::string>& problems, const ProductBase& product, Parameter parameter,
                  const std::string& key, const Json& value, const std::string& value_text) {
    if (product.offers(parameter, value)) return;
    problems.push_back(key + " = " + value_text +
                       " is not offered; allowed: " + product.offered_values_text(parameter));
}

}  // namespace

std::vector<std::string> settings_value_problems(const Settings& settings, const ProductBase& product) {
    std::vector<std::string> problems;
    if (settings.frequency) {
        const auto [frequency, sampling_rate] = *settings.frequency;
        check_option(problems, product, Parameter::frequency, "frequency", Json::array({frequency, sampling_rate}),
                     std::to_string(frequency) + ", " + std::to_string(sampling_rate));
    }
    if (settings.max_voltage)
        check_option(problems, product, Parameter::voltage, "max_voltage", *settings.max_voltage,
                     format_number(*settings.max_voltage));
    if (settings.internal_resistance)
        check_option(problems, product, Parameter::sensitive, "internal_resistance", *settings.internal_resistance,
                     format_number(*settings.internal_resistance));
    const double threshold = settings.score_threshold;
    if (!(threshold >= 0.0 && threshold <= 1.0))
        problems.push_back("score_threshold = " + format_number(threshold) + " is out of range; allowed: 0 to 1");
    return problems;
}

void check_settings_values(const Settings& settings, const ProductBase& product) {
    const std::vector<std::string> problems = settings_value_problems(settings, product);
    if (problems.empty()) return;
    std::string message = "Settings refused, the current ones are kept: ";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        message += (i ? "; " : "") + problems[i];
        qCWarning(ivoraLog).noquote() << QString::fromStdString(problems[i]);
    }
    throw SettingsValueError(message);
}

}  // namespace ivora
