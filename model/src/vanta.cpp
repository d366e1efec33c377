// Legacy Vanta documents to board documents, on JSON objects only.
#include "model/vanta.h"

#include "core/errors.h"

namespace ivora {

namespace {

// Emptiness as the legacy files meant it: null, false, zero, "" and empty
// containers all count as "not there".
bool is_truthy(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return false;
        case Json::value_t::boolean:
            return value.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return value.get<double>() != 0.0;
        case Json::value_t::string:
        case Json::value_t::array:
        case Json::value_t::object:
            return !value.empty();
        default:
            return true;
    }
}

Json& require_object_key(Json& object, const std::string& key) {
    if (!object.is_object()) throw KeyError("'" + key + "' (not a JSON object)");
    const auto it = object.find(key);
    if (it == object.end()) throw KeyError("'" + key + "'");
    return *it;
}

Json& require_array_key(Json& object, const std::string& key) {
    Json& value = require_object_key(object, key);
    if (!value.is_array()) throw ValueError("'" + key + "' should be an array");
    return value;
}

void erase_keys(Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) object.erase(key);
}

double internal_resistance_for_flags(const Json& flags) {
    if (!flags.is_number()) return 0.0;
    const double value = flags.get<double>();
    if (value == 3) return 475.0;
    if (value == 2) return 4750.0;
    if (value == 1) return 47500.0;
    return 0.0;
}

Json convert_settings(Json settings) {
    const Json flags = require_object_key(settings, "flags");
    Json sampling_rate = require_object_key(settings, "desc_frequency");
    settings["internal_resistance"] = internal_resistance_for_flags(flags);
    settings.erase("desc_frequency");
    settings["sampling_rate"] = std::move(sampling_rate);
    erase_keys(settings, {"flags", "reserved", "n_charge_points", "n_points", "max_current", "number_points",
                          "number_charge_points"});
    return settings;
}

Json convert_curve(Json& curve, bool reference, bool dynamic) {
    Json measurement = Json::object();
    measurement["measurement_settings"] = convert_settings(require_object_key(curve, "measure_settings"));
    if (reference) measurement["is_reference"] = true;
    if (dynamic) measurement["is_dynamic"] = true;
    measurement["currents"] = require_object_key(curve, "current");
    measurement["voltages"] = require_object_key(curve, "voltage");
    return measurement;
}

void convert_pin(Json& pin, bool force_reference) {
    const auto dynamic_it = pin.find("is_dynamic");
    const bool dynamic = dynamic_it != pin.end() && is_truthy(*dynamic_it);
    const auto reference_it = pin.find("reference_ivc");
    const bool has_reference = reference_it != pin.end() && reference_it->is_object() && !reference_it->empty();
    Json curves = Json::array();
    if (has_reference) curves.push_back(convert_curve(*reference_it, true, dynamic));
    curves.push_back(convert_curve(require_object_key(pin, "ivc"), force_reference && !has_reference, dynamic));
    pin["iv_curves"] = std::move(curves);
    erase_keys(pin, {"score", "reference_ivc", "is_dynamic", "cluster_id", "ivc"});
}

void convert_element(Json& element, bool force_reference) {
    for (Json& pin : require_array_key(element, "pins")) convert_pin(pin, force_reference);
    if (!is_truthy(require_object_key(element, "is_manual"))) element["set_automatically"] = true;
    erase_keys(element,
               {"side_indexes", "probability", "manual_name", "is_manual", "w_pins", "h_pins", "width", "height"});
    const auto zone = element.find("bounding_zone");
    if (zone != element.end() && !is_truthy(*zone)) element.erase(zone);
}

void move_key(Json& object, const char* from, const char* to) {
    const auto it = object.find(from);
    if (it == object.end()) return;
    Json value = std::move(*it);
    object.erase(it);
    object[to] = std::move(value);
}

// Renames the alternative variant's keys in an object and in every object
// reachable through object values; arrays are not entered.
void rename_alternative_keys(Json& object, int depth = 0) {
    if (depth > max_json_depth) throw ValueError("JSON document is nested too deeply");
    for (auto& [key, value] : object.items()) {
        if (value.is_object()) rename_alternative_keys(value, depth + 1);
    }
    move_key(object, "number_points", "n_points");
    move_key(object, "number_charge_points", "n_charge_points");
}

}  // namespace

Json convert_vanta(const Json& source_json, const std::string& version, bool force_reference) {
    Json converted = source_json;
    for (Json& element : require_array_key(converted, "elements")) {
        if (!element.is_object()) throw ValueError("Elements of a Vanta board should be objects");
        convert_element(element, force_reference);
    }
    if (!converted.contains("version")) converted["version"] = version;
    return converted;
}

Json convert_vanta_2(Json& source_json, const std::string& version, bool force_reference) {
    if (source_json.is_object()) rename_alternative_keys(source_json);
    return convert_vanta(source_json, version, force_reference);
}

}  // namespace ivora
