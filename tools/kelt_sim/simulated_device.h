// The measurer that kelt-sim plays: identity, settings, measurements of a
// chosen load with noise, calibration, and faults switched on by options.
#pragma once

#include "kelt/kelt_records.h"
#include "kelt_wire.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ivora::kelt_sim {

enum class Load { resistor, capacitor, diode, open, short_circuit };
std::optional<Load> load_from_name(const std::string& name);

// What a command does once its fault is due.
enum class FaultMode { refuse, unimplemented, error, silent, drop };

struct Fault {
    FaultMode mode;
    int after = 0;  // answered calls of the command before the fault starts
};

// Parses "COMMAND=MODE" or "COMMAND=MODE@N"; COMMAND "any" stands for every command.
std::optional<std::pair<std::string, Fault>> parse_fault(const std::string& text);

struct DeviceIdentity {
    std::string manufacturer = "Corvane";
    std::string product = "Kelt IV Measurer";
    std::string controller = "KeltSim10";
    std::vector<int> hardware{1, 0, 0};
    std::vector<int> firmware{1, 2, 7};
    std::uint32_t serial_number = 1;
    std::uint32_t rank = kelt::GetDeviceRankResponse::RANK_PRIMARY;
};

// The answer to one request; nothing when the device keeps silent.
struct Reply {
    bool silent = false;
    bool drop_line = false;
    std::vector<std::uint8_t> payload;  // status byte, then the record
};

class SimulatedDevice {
public:
    SimulatedDevice(DeviceIdentity identity, Load load, double value, double noise, unsigned seed);

    void add_fault(const std::string& command, Fault fault) { _faults[command] = fault; }
    void clear_faults() { _faults.clear(); }
    Reply handle(const kelt_wire::Frame& request);

private:
    using Clock = std::chrono::steady_clock;

    std::optional<Reply> _fault_reply(std::uint8_t command);
    Reply _answer(std::uint8_t command, const std::vector<std::uint8_t>& payload);
    Reply _set_settings(const std::vector<std::uint8_t>& payload);
    Reply _get_frame(const std::vector<std::uint8_t>& payload);
    bool _measurement_complete() const;
    void _measure();
    double _noise(double scale);

    DeviceIdentity _identity;
    Load _load;
    double _value;
    double _noise_level;
    std::mt19937 _random;
    std::map<std::string, Fault> _faults;
    std::map<std::string, int> _answered;
    kelt::MeasurementSettingsRequest _settings{};
    kelt::CalibrationSettingsRequest _calibration{};
    std::string _profile;
    std::optional<Clock::time_point> _ready_at;
    std::vector<float> _voltages;  // volt
    std::vector<float> _currents;  // milliampere
};

}  // namespace ivora::kelt_sim
