// The measurer that kelt-sim plays: identity, settings, measurements of a
// chosen load (or of scripted touches) with noise, calibration, and faults
// switched on by options.
#pragma once

#include "kelt/kelt_records.h"
#include "kelt_wire.h"
#include "touch_script.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ivora::kelt_sim {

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
    // Plays `script` from the first measurement on, in place of the fixed load.
    // Each touch bounces: its first few measurements see the probe in partial
    // contact (a random series resistance) or open, with more noise.
    void set_script(std::vector<TouchStep> script) { _script = std::move(script); }
    // Every measurement takes this much longer, as on a slower device.
    void set_extra_time(double seconds) { _extra_seconds = seconds; }
    Reply handle(const kelt_wire::Frame& request);

private:
    using Clock = std::chrono::steady_clock;

    // What the probe touches during one measurement.
    struct Contact {
        Load load;
        double value;
        double series_resistance = 0;  // of a partial contact
        double noise_factor = 1;
    };

    std::optional<Reply> _fault_reply(std::uint8_t command);
    Reply _answer(std::uint8_t command, const std::vector<std::uint8_t>& payload);
    Reply _set_settings(const std::vector<std::uint8_t>& payload);
    Reply _get_frame(const std::vector<std::uint8_t>& payload);
    bool _measurement_complete() const;
    Contact _contact();
    void _measure();
    double _unit_noise();  // uniform in [-1, 1]

    DeviceIdentity _identity;
    Load _load;
    double _value;
    double _noise_level;
    std::mt19937 _random;
    std::map<std::string, Fault> _faults;
    std::vector<TouchStep> _script;
    std::optional<Clock::time_point> _script_start;
    std::optional<std::size_t> _touch;  // the step of the touch under way
    int _bounce_count = 0;              // measurements that bounce, of the touch under way
    int _bounces_left = 0;
    std::map<std::string, int> _answered;
    kelt::MeasurementSettingsRequest _settings{};
    kelt::CalibrationSettingsRequest _calibration{};
    std::string _profile;
    std::optional<Clock::time_point> _ready_at;
    double _extra_seconds = 0;
    std::vector<float> _voltages;  // volt
    std::vector<float> _currents;  // milliampere
};

}  // namespace ivora::kelt_sim
