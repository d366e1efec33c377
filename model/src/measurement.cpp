// Measurement records and their JSON forms.
#include "model/measurement.h"

#include "core/errors.h"
#include "core/number_format.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace ivora {

namespace {

// Values outside the integer range (or NaN) cannot be truncated meaningfully;
// hostile files carry them, so they are refused rather than converted.
int truncate_to_int(double value, const char* field) {
    const double truncated = std::trunc(value);
    if (!(truncated >= std::numeric_limits<int>::min() && truncated <= std::numeric_limits<int>::max()))
        throw ValueError(std::string(field) + " is out of range: " + format_number(value));
    return static_cast<int>(truncated);
}

Json optional_json(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
}
Json optional_json(const std::optional<bool>& value) {
    return value ? Json(*value) : Json(nullptr);
}
Json optional_json(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

template <typename T>
std::optional<T> optional_from_json(const Json& object, const std::string& key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    try {
        return it->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw ValueError("'" + key + "' has a wrong type: " + it->dump());
    }
}

Json numbers_to_json(const std::vector<double>& values) {
    Json array = Json::array();
    for (double value : values) array.push_back(value);
    return array;
}

}  // namespace

Json& JsonConvertible::remove_unused(Json& source) {
    for (auto it = source.begin(); it != source.end();) {
        if (it->is_null())
            it = source.erase(it);
        else
            ++it;
    }
    return source;
}

std::vector<double> numbers_from_json(const Json& value, const std::string& what) {
    if (!value.is_array()) throw ValueError("'" + what + "' should be an array of numbers");
    std::vector<double> numbers;
    numbers.reserve(value.size());
    for (const Json& item : value) {
        if (!item.is_number()) throw ValueError("'" + what + "' should hold numbers only, got " + item.dump());
        numbers.push_back(item.get<double>());
    }
    return numbers;
}

MeasurementSettings::MeasurementSettings(double sampling_rate_, double internal_resistance_, double max_voltage_,
                                         double probe_signal_frequency_, std::optional<double> precharge_delay_)
    : sampling_rate(truncate_to_int(sampling_rate_, "sampling_rate")),
      internal_resistance(internal_resistance_),
      max_voltage(max_voltage_),
      probe_signal_frequency(truncate_to_int(probe_signal_frequency_, "probe_signal_frequency")),
      precharge_delay(precharge_delay_) {}

Json MeasurementSettings::to_json() const {
    Json json = {{"sampling_rate", sampling_rate},
                 {"internal_resistance", internal_resistance},
                 {"max_voltage", max_voltage},
                 {"probe_signal_frequency", probe_signal_frequency},
                 {"precharge_delay", optional_json(precharge_delay)}};
    return remove_unused(json);
}

MeasurementSettings MeasurementSettings::create_from_json(const Json& json) {
    return MeasurementSettings(require_number(json, "sampling_rate"), require_number(json, "internal_resistance"),
                               require_number(json, "max_voltage"), require_number(json, "probe_signal_frequency"),
                               optional_from_json<double>(json, "precharge_delay"));
}

bool MeasurementSettings::operator==(const MeasurementSettings& other) const {
    return std::tie(sampling_rate, internal_resistance, max_voltage, probe_signal_frequency, precharge_delay) ==
           std::tie(other.sampling_rate, other.internal_resistance, other.max_voltage, other.probe_signal_frequency,
                    other.precharge_delay);
}

IVCurve::IVCurve(std::vector<double> currents_, std::vector<double> voltages_)
    : currents(std::move(currents_)), voltages(std::move(voltages_)) {
    const std::string indent(32, ' ');
    if (currents.size() != voltages.size()) {
        throw ValueError("Currents and voltages array lengths should be equal.\n" + indent + "Got len(currents) = " +
                         std::to_string(currents.size()) + ". len(voltages) = " + std::to_string(voltages.size()));
    }
    if (currents.size() < 2) {
        throw ValueError("IV curve should contain at lease 2 points\n" + indent + "for correct operation, got " +
                         std::to_string(currents.size()));
    }
}

Json IVCurve::to_json() const {
    Json json = {{"currents", numbers_to_json(currents)}, {"voltages", numbers_to_json(voltages)}};
    return remove_unused(json);
}

IVCurve IVCurve::create_from_json(const Json& json) {
    return IVCurve(numbers_from_json(require_key(json, "currents"), "currents"),
                   numbers_from_json(require_key(json, "voltages"), "voltages"));
}

bool IVCurve::operator==(const IVCurve& other) const {
    return currents == other.currents && voltages == other.voltages;
}

Measurement::Measurement(MeasurementSettings settings_, IVCurve ivc_, std::optional<std::string> comment_,
                         std::optional<bool> is_dynamic_, std::optional<bool> is_reference_)
    : settings(std::move(settings_)),
      ivc(std::move(ivc_)),
      comment(std::move(comment_)),
      is_dynamic(is_dynamic_),
      is_reference(is_reference_) {}

Json Measurement::to_json() const {
    Json json = {{"measurement_settings", settings.to_json()}, {"voltages", numbers_to_json(ivc.voltages)},
                 {"currents", numbers_to_json(ivc.currents)},  {"comment", optional_json(comment)},
                 {"is_dynamic", optional_json(is_dynamic)},    {"is_reference", optional_json(is_reference)},
                 {"recorded_at", optional_json(recorded_at)},  {"recorded_with", optional_json(recorded_with)}};
    return remove_unused(json);
}

Measurement Measurement::create_from_json(const Json& json) {
    MeasurementSettings settings = MeasurementSettings::create_from_json(require_key(json, "measurement_settings"));
    std::vector<double> voltages = numbers_from_json(require_key(json, "voltages"), "voltages");
    std::vector<double> currents = numbers_from_json(require_key(json, "currents"), "currents");
    Measurement measurement(std::move(settings), IVCurve(std::move(currents), std::move(voltages)),
                            optional_from_json<std::string>(json, "comment"),
                            optional_from_json<bool>(json, "is_dynamic"),
                            optional_from_json<bool>(json, "is_reference"));
    measurement.recorded_at = optional_from_json<std::string>(json, "recorded_at");
    measurement.recorded_with = optional_from_json<std::string>(json, "recorded_with");
    return measurement;
}

bool Measurement::operator==(const Measurement& other) const {
    return std::tie(settings, ivc, comment, is_dynamic, is_reference, recorded_at, recorded_with) ==
           std::tie(other.settings, other.ivc, other.comment, other.is_dynamic, other.is_reference, other.recorded_at,
                    other.recorded_with);
}

}  // namespace ivora
