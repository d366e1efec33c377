// Binding of the Kelt device library: loading it once per process with its
// logging callback, the mapping of its result codes to our error kinds, and
// KeltDeviceHandle, the one way the program talks to a device.
#pragma once

#include "kelt/kelt_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ivora {

// Loads the library for this operating system from the staging folder's
// "measurers" directory and registers the logging callback; OsError when it
// cannot be loaded, RuntimeError "unexpected OS" on an unknown system.
// Loading again is a no-op.
void load_kelt_library();
bool kelt_library_is_loaded();
// Removes the logging callback; the library itself stays loaded.
void unload_kelt_library_callback();

// Owns the loaded library for the life of main(): construct it first thing,
// before the command line is read.
class KeltLibraryScope {
public:
    KeltLibraryScope() { load_kelt_library(); }
    ~KeltLibraryScope() { unload_kelt_library_callback(); }
    KeltLibraryScope(const KeltLibraryScope&) = delete;
    KeltLibraryScope& operator=(const KeltLibraryScope&) = delete;
};

// Relative path of the library file for an operating system name as
// QSysInfo::kernelType() gives it and a pointer size in bytes.
std::string kelt_library_relative_path(const std::string& os_name, int pointer_size);

// 0 returns, every other code raises the error kind of the library's table,
// with a text that names the call and the code: "get_status failed: -1 (error
// or time-out)".
void check_kelt_result(std::int32_t code, const std::string& call);
// What a result code means, as the texts above give it.
std::string kelt_result_meaning(std::int32_t code);

// Forwards one library message to the program's logger by level
// (1 error, 2 warning, 3 info, 4 debug; others dropped).
void kelt_log(int level, const std::string& message);

class KeltDeviceHandle {
public:
    // `uri` holds the address as UTF-8 bytes.
    explicit KeltDeviceHandle(std::string uri, bool defer_open = false);
    ~KeltDeviceHandle();  // closes an open device, ignoring a failing close
    KeltDeviceHandle(const KeltDeviceHandle&) = delete;
    KeltDeviceHandle& operator=(const KeltDeviceHandle&) = delete;

    const std::string& uri() const { return _uri; }
    bool is_open() const { return _dev.has_value(); }

    // False, without a library call, when already open.
    bool open();
    // False when not open; otherwise the handle is forgotten even when the close fails.
    bool close();

    static std::string lib_version();
    static void reset_locks();
    static void fix_usbser_sys();

    kelt::GetIdentityInformationResponse get_identity_information();
    kelt::StartAutocalibrationResponse start_autocalibration();
    kelt::GetStatusResponse get_status();
    kelt::CheckMeasurementStatusResponse check_measurement_status();
    kelt::GetDeviceRankResponse get_device_rank();
    kelt::MeasurementSettingsResponse get_measurement_settings();
    kelt::CalibrationSettingsResponse get_calibration_settings();
    void start_measurement();

    kelt::GetMeasurementResponse get_measurement(std::uint16_t frame_number);
    kelt::GetMeasurementRawResponse get_measurement_raw(std::uint16_t frame);
    void set_measurement_settings(const kelt::MeasurementSettingsRequest& request);
    // The record's fields in order; byte fields longer than the record's raise ValueError.
    void set_measurement_settings(double sampling_rate, double probe_signal_frequency, std::uint64_t number_points,
                                  std::uint64_t number_charge_points, double max_voltage,
                                  const std::vector<std::uint8_t>& reserved0, std::uint64_t current_sensor_mode,
                                  std::uint64_t output_mode, const std::vector<std::uint8_t>& reserved1);
    void set_calibration_settings(const kelt::CalibrationSettingsRequest& request);

    std::string get_profile();
    void set_profile(const std::string& text);

private:
    std::int32_t _device() const;  // RuntimeError on a closed handle

    std::string _uri;
    std::optional<std::int32_t> _dev;
};

}  // namespace ivora
