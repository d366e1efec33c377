// The Ivora product: options from the validated option document and the
// plot and noise tables of the probe's voltages and sensitivities.
#include "product/ivora.h"

#include "core/json_schema.h"
#include "core/logging.h"
#include "core/number_format.h"
#include "core/program_paths.h"

#include <array>
#include <functional>

namespace ivora {

namespace {

constexpr std::array<ProductParameter, 3> all_parameters = {ProductParameter::frequency, ProductParameter::voltage,
                                                            ProductParameter::sensitive};

constexpr std::array<double, 4> table_voltages = {1.2, 3.3, 5.0, 12.0};
constexpr std::array<double, 3> table_resistances = {475.0, 4750.0, 47500.0};
using Table = std::array<std::array<ProductBase::Pair, 3>, 4>;  // [voltage][resistance]

// (V, mA)
constexpr Table plot_scales = {{
    {{{1.5, 4.0}, {1.5, 0.4}, {1.5, 0.04}}},
    {{{4.0, 10.0}, {4.0, 1.0}, {4.0, 0.15}}},
    {{{6.0, 15.0}, {6.0, 1.5}, {6.0, 0.18}}},
    {{{14.0, 28.0}, {14.0, 2.8}, {14.0, 0.35}}},
}};

// (V, A)
constexpr Table noise_amplitudes = {{
    {{{0.3, 0.008}, {0.3, 0.0005}, {0.3, 0.00005}}},
    {{{0.3, 0.008}, {0.3, 0.0005}, {0.3, 0.00005}}},
    {{{0.6, 0.008}, {0.3, 0.0005}, {0.3, 0.00005}}},
    {{{0.6, 0.008}, {0.6, 0.0005}, {0.6, 0.00005}}},
}};

constexpr std::array<double, 4> voltage_borders = {0.4, 1.0, 1.5, 4.0};  // V, by table_voltages
constexpr std::array<double, 3> current_borders = {5.0, 0.5, 0.05};      // mA, by table_resistances

const std::string& require_string(const Json& object, const std::string& key) {
    const Json& value = require_key(object, key);
    if (!value.is_string()) throw ValueError("\"" + key + "\" should be a text");
    return value.get_ref<const std::string&>();
}

void check_option_value(ProductParameter parameter, const MeasurementParameterOption& option) {
    const Json& value = option.value;
    const bool valid = parameter == ProductParameter::frequency
                           ? value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()
                           : value.is_number();
    if (!valid) throw ValueError("Invalid value of the " + to_string(parameter) + " option \"" + option.name + "\"");
}

MeasurementParameter read_parameter(ProductParameter parameter, const Json& options) {
    const Json& list = require_key(options, to_string(parameter));
    if (!list.is_array()) throw ValueError("\"" + to_string(parameter) + "\" should be a list of options");
    MeasurementParameter result{parameter, {}};
    for (const Json& item : list) {
        MeasurementParameterOption option{require_string(item, "name"), require_key(item, "value"),
                                          require_string(item, "label_ru"), require_string(item, "label_en")};
        check_option_value(parameter, option);
        result.options.push_back(std::move(option));
    }
    return result;
}

bool frequency_matches(const Json& value, const MeasurementSettings& settings) {
    return value[0].get<double>() == settings.probe_signal_frequency &&
           value[1].get<double>() == settings.sampling_rate;
}

void warn(const std::string& text) {
    qCWarning(ivoraLog).noquote() << QString::fromStdString(text);
}

}  // namespace

std::string Ivora::default_options_path() {
    return data_path("product/ivora_default_options.json");
}

std::string Ivora::schema_path() {
    return data_path("product/doc/ivora_schema.json");
}

Ivora::Ivora(std::optional<Json> document) {
    if (!document) document = read_json_file(default_options_path());
    if (const auto report = schema_from_file(schema_path()).validate(*document))
        throw InvalidJson("Validation error: " + *report);

    const Json& plot = require_key(*document, "plot_parameters");
    _plot_parameters = {require_string(plot, "ref_color"), require_string(plot, "test_color")};
    const Json& options = require_key(*document, "options");
    for (ProductParameter parameter : all_parameters) mparams.emplace(parameter, read_parameter(parameter, options));
}

const std::vector<MeasurementParameterOption>& Ivora::_options(Parameter parameter) const {
    return mparams.at(parameter).options;
}

ProductBase::Options Ivora::settings_to_options(const MeasurementSettings& settings) const {
    Options result;
    // The last matching option wins; an empty name counts as no match.
    auto find = [&](Parameter parameter, const std::function<bool(const Json&)>& matches, const std::string& unknown) {
        std::string found;
        for (const MeasurementParameterOption& option : _options(parameter)) {
            if (matches(option.value)) found = option.name;
        }
        if (found.empty()) {
            warn(unknown);
        } else {
            result[parameter] = found;
        }
    };
    find(
        Parameter::frequency, [&](const Json& value) { return frequency_matches(value, settings); },
        "Unknown device frequency and sampling rate " + std::to_string(settings.probe_signal_frequency) + " " +
            std::to_string(settings.sampling_rate));
    find(
        Parameter::sensitive,
        [&](const Json& value) { return _is_close(value.get<double>(), settings.internal_resistance); },
        "Unknown device internal resistance " + format_number(settings.internal_resistance));
    find(
        Parameter::voltage, [&](const Json& value) { return _is_close(value.get<double>(), settings.max_voltage); },
        "Unknown device max voltage " + format_number(settings.max_voltage));
    return result;
}

MeasurementSettings& Ivora::options_to_settings(const Options& options, MeasurementSettings& settings) const {
    for (Parameter parameter : all_parameters) {
        const auto requested = options.find(parameter);
        if (requested == options.end()) continue;
        for (const MeasurementParameterOption& option : _options(parameter)) {
            if (option.name != requested->second) continue;
            const Json& value = option.value;
            switch (parameter) {
                case Parameter::frequency:
                    // Whole numbers, truncated like every settings record.
                    settings.probe_signal_frequency = static_cast<int>(value[0].get<double>());
                    settings.sampling_rate = static_cast<int>(value[1].get<double>());
                    break;
                case Parameter::voltage:
                    settings.max_voltage = value.get<double>();
                    break;
                case Parameter::sensitive:
                    settings.internal_resistance = value.get<double>();
                    break;
            }
        }
    }
    return settings;
}

namespace {

// The row and column of the tables for these settings, when both are known.
template <typename Close>
std::optional<std::pair<std::size_t, std::size_t>> table_cell(const MeasurementSettings& settings, Close is_close) {
    for (std::size_t v = 0; v < table_voltages.size(); ++v) {
        for (std::size_t r = 0; r < table_resistances.size(); ++r) {
            if (is_close(settings.max_voltage, table_voltages[v]) &&
                is_close(settings.internal_resistance, table_resistances[r]))
                return std::make_pair(v, r);
        }
    }
    return std::nullopt;
}

}  // namespace

ProductBase::Pair Ivora::adjust_plot_scale(const MeasurementSettings& settings) const {
    if (const auto cell = table_cell(settings, _is_close)) return plot_scales[cell->first][cell->second];
    const Pair general = ProductBase::adjust_plot_scale(settings);
    return {general.first, general.second * 1000.0};
}

ProductBase::Pair Ivora::adjust_plot_borders(const MeasurementSettings& settings) const {
    Pair borders{0.0, 0.0};
    for (std::size_t v = 0; v < table_voltages.size(); ++v) {
        if (_is_close(table_voltages[v], settings.max_voltage)) borders.first = voltage_borders[v];
    }
    for (std::size_t r = 0; r < table_resistances.size(); ++r) {
        if (_is_close(table_resistances[r], settings.internal_resistance)) borders.second = current_borders[r];
    }
    return borders;
}

ProductBase::Pair Ivora::adjust_noise_amplitude(const MeasurementSettings& settings) const {
    if (const auto cell = table_cell(settings, _is_close)) return noise_amplitudes[cell->first][cell->second];
    return ProductBase::adjust_noise_amplitude(settings);
}

}  // namespace ivora
