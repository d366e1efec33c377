// The lowest records of the board model: measurement settings, IV curves and
// stored measurements, with their JSON forms. Every record of the model is a
// plain value with public fields and converts to and from a JSON object whose
// keys follow a fixed order; absent optional fields are left out.
#pragma once

#include "core/json_io.h"

#include <optional>
#include <string>
#include <vector>

namespace ivora {

class JsonConvertible {
public:
    virtual ~JsonConvertible() = default;
    virtual Json to_json() const = 0;

    // Deletes, in place, every key whose value is null and returns the object.
    static Json& remove_unused(Json& source);

protected:
    JsonConvertible() = default;
    JsonConvertible(const JsonConvertible&) = default;
    JsonConvertible(JsonConvertible&&) = default;
    JsonConvertible& operator=(const JsonConvertible&) = default;
    JsonConvertible& operator=(JsonConvertible&&) = default;
};

// Settings under which a curve is measured.
class MeasurementSettings : public JsonConvertible {
public:
    // The two whole-number fields are truncated toward zero (99.9 -> 99).
    MeasurementSettings(double sampling_rate, double internal_resistance, double max_voltage,
                        double probe_signal_frequency, std::optional<double> precharge_delay = std::nullopt);

    int sampling_rate;                      // samples per second
    double internal_resistance;             // ohm
    double max_voltage;                     // volt, amplitude of the probe signal
    int probe_signal_frequency;             // hertz
    std::optional<double> precharge_delay;  // second

    Json to_json() const override;
    static MeasurementSettings create_from_json(const Json& json);

    bool operator==(const MeasurementSettings& other) const;
    bool operator!=(const MeasurementSettings& other) const { return !(*this == other); }
};

// One measured curve: sample i is the point (voltages[i], currents[i]).
class IVCurve : public JsonConvertible {
public:
    // Both sequences must have one length of at least 2 (ValueError otherwise).
    IVCurve(std::vector<double> currents = {0.0, 0.0}, std::vector<double> voltages = {0.0, 0.0});

    std::vector<double> currents;  // ampere
    std::vector<double> voltages;  // volt

    Json to_json() const override;
    static IVCurve create_from_json(const Json& json);

    bool operator==(const IVCurve& other) const;
    bool operator!=(const IVCurve& other) const { return !(*this == other); }
};

// One stored measurement of a pin.
class Measurement : public JsonConvertible {
public:
    Measurement(MeasurementSettings settings, IVCurve ivc, std::optional<std::string> comment = std::nullopt,
                std::optional<bool> is_dynamic = std::nullopt, std::optional<bool> is_reference = std::nullopt);

    MeasurementSettings settings;
    IVCurve ivc;
    std::optional<std::string> comment;
    std::optional<bool> is_dynamic;
    std::optional<bool> is_reference;
    // A curve recorded in a test run carries when it was recorded (ISO 8601,
    // UTC, key "recorded_at") and with which measurer ("recorded_with": its
    // model, serial number when known and firmware, or "virtual"). Other
    // readers ignore both keys.
    std::optional<std::string> recorded_at;
    std::optional<std::string> recorded_with;

    // Marked as a reference; an unset mark is none.
    bool counts_as_reference() const { return is_reference.value_or(false); }

    Json to_json() const override;
    static Measurement create_from_json(const Json& json);

    bool operator==(const Measurement& other) const;
    bool operator!=(const Measurement& other) const { return !(*this == other); }
};

// Reads an array of numbers; ValueError when the value is not one.
std::vector<double> numbers_from_json(const Json& value, const std::string& what);

}  // namespace ivora
