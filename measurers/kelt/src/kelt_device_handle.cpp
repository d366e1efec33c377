// Loading of the device library and the calls of KeltDeviceHandle.
#include "kelt/kelt_device_handle.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/platform_library.h"
#include "kelt/kelt_c_api.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ivora {

namespace {

// Every entry point, resolved once when the library is loaded.
struct KeltLibrary {
    decltype(&kelt_open_device) open_device = nullptr;
    decltype(&kelt_close_device) close_device = nullptr;
    decltype(&kelt_libversion) libversion = nullptr;
    decltype(&kelt_set_logging_callback) set_logging_callback = nullptr;
    decltype(&kelt_reset_locks) reset_locks = nullptr;
    decltype(&kelt_fix_usbser_sys) fix_usbser_sys = nullptr;
    decltype(&kelt_get_identity_information) get_identity_information = nullptr;
    decltype(&kelt_get_device_rank) get_device_rank = nullptr;
    decltype(&kelt_get_status) get_status = nullptr;
    decltype(&kelt_start_measurement) start_measurement = nullptr;
    decltype(&kelt_check_measurement_status) check_measurement_status = nullptr;
    decltype(&kelt_get_measurement) get_measurement = nullptr;
    decltype(&kelt_get_measurement_raw) get_measurement_raw = nullptr;
    decltype(&kelt_get_measurement_settings) get_measurement_settings = nullptr;
    decltype(&kelt_set_measurement_settings) set_measurement_settings = nullptr;
    decltype(&kelt_get_calibration_settings) get_calibration_settings = nullptr;
    decltype(&kelt_set_calibration_settings) set_calibration_settings = nullptr;
    decltype(&kelt_start_autocalibration) start_autocalibration = nullptr;
    decltype(&kelt_get_profile) get_profile = nullptr;
    decltype(&kelt_set_profile) set_profile = nullptr;
};

std::unique_ptr<PlatformLibrary> loaded_library;
KeltLibrary library_calls;

const KeltLibrary& library() {
    if (!loaded_library) throw RuntimeError("The Kelt device library is not loaded");
    return library_calls;
}

template <typename Function>
void resolve(const PlatformLibrary& file, const char* name, Function& target) {
    target = file.find<Function>(name);
    if (!target) {
        throw OsError("The device library " + file.file_name() + " has no function " + name);
    }
}

void resolve_all(const PlatformLibrary& file, KeltLibrary& calls) {
    resolve(file, "kelt_open_device", calls.open_device);
    resolve(file, "kelt_close_device", calls.close_device);
    resolve(file, "kelt_libversion", calls.libversion);
    resolve(file, "kelt_set_logging_callback", calls.set_logging_callback);
    resolve(file, "kelt_reset_locks", calls.reset_locks);
    resolve(file, "kelt_fix_usbser_sys", calls.fix_usbser_sys);
    resolve(file, "kelt_get_identity_information", calls.get_identity_information);
    resolve(file, "kelt_get_device_rank", calls.get_device_rank);
    resolve(file, "kelt_get_status", calls.get_status);
    resolve(file, "kelt_start_measurement", calls.start_measurement);
    resolve(file, "kelt_check_measurement_status", calls.check_measurement_status);
    resolve(file, "kelt_get_measurement", calls.get_measurement);
    resolve(file, "kelt_get_measurement_raw", calls.get_measurement_raw);
    resolve(file, "kelt_get_measurement_settings", calls.get_measurement_settings);
    resolve(file, "kelt_set_measurement_settings", calls.set_measurement_settings);
    resolve(file, "kelt_get_calibration_settings", calls.get_calibration_settings);
    resolve(file, "kelt_set_calibration_settings", calls.set_calibration_settings);
    resolve(file, "kelt_start_autocalibration", calls.start_autocalibration);
    resolve(file, "kelt_get_profile", calls.get_profile);
    resolve(file, "kelt_set_profile", calls.set_profile);
}

void logging_callback(int level, const wchar_t* message, void*) {
    kelt_log(level, message ? QString::fromWCharArray(message).toStdString() : std::string());
}

// Profile texts live in buffers the library asks for; the binding keeps the
// last one until it has copied the text.
std::vector<char> profile_buffer;

char* allocate_profile(std::size_t size) {
    profile_buffer.assign(size + 1, '\0');
    return profile_buffer.data();
}

template <std::size_t N>
void assign_bytes(std::uint8_t (&field)[N], const std::vector<std::uint8_t>& bytes, const char* name) {
    if (bytes.size() > N) {
        throw ValueError(std::string("Field ") + name + " holds at most " + std::to_string(N) + " bytes, got " +
                         std::to_string(bytes.size()));
    }
    std::fill(std::begin(field), std::end(field), 0);
    std::copy(bytes.begin(), bytes.end(), field);
}

}  // namespace

std::string kelt_library_relative_path(const std::string& os_name, int pointer_size) {
    if (os_name == "windows" || os_name == "winnt") {
        return pointer_size == 4 ? "kelt-win32/kelt.dll" : "kelt-win64/kelt.dll";
    }
    if (os_name == "darwin") return "kelt-darwin/libkelt.dylib";
    if (os_name == "freebsd" || os_name.find("linux") != std::string::npos) return "kelt-debian/libkelt.so";
    throw RuntimeError("unexpected OS");
}

void load_kelt_library() {
    if (loaded_library) return;
    const std::string path = platform_library_path("measurers", kelt_library_relative_path);
    // QLibrary's own message for a missing file lists name variants it tried, not the path.
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        throw OsError("The Kelt device library is missing: " + path);
    }
    std::unique_ptr<PlatformLibrary> file;
    try {
        file = std::make_unique<PlatformLibrary>(path);
    } catch (const OsError& error) {
        throw OsError("Cannot load the Kelt device library " + path + ": " + error.what());
    }
    KeltLibrary calls;
    resolve_all(*file, calls);
    library_calls = calls;
    loaded_library = std::move(file);
    library_calls.set_logging_callback(&logging_callback, nullptr);
}

bool kelt_library_is_loaded() {
    return loaded_library != nullptr;
}

void unload_kelt_library_callback() {
    if (loaded_library) library_calls.set_logging_callback(nullptr, nullptr);
}

std::string kelt_result_meaning(std::int32_t code) {
    switch (code) {
        case kelt::RESULT_OK:
            return "ok";
        case kelt::RESULT_ERROR:
            return "error or time-out";
        case kelt::RESULT_NOT_IMPLEMENTED:
            return "not implemented";
        case kelt::RESULT_VALUE_ERROR:
            return "value refused";
        case kelt::RESULT_NO_DEVICE:
            return "no device";
        default:
            return "unknown result code";
    }
}

void check_kelt_result(std::int32_t code, const std::string& call) {
    if (code == kelt::RESULT_OK) return;
    const std::string text = call + " failed: " + std::to_string(code) + " (" + kelt_result_meaning(code) + ")";
    switch (code) {
        case kelt::RESULT_NOT_IMPLEMENTED:
            throw NotImplementedError(text);
        case kelt::RESULT_VALUE_ERROR:
            throw ValueError(text);
        default:
            throw RuntimeError(text);
    }
}

void kelt_log(int level, const std::string& message) {
    const QString text = QString::fromStdString(message);
    switch (level) {
        case 1:
            qCCritical(ivoraLog).noquote() << text;
            break;
        case 2:
            qCWarning(ivoraLog).noquote() << text;
            break;
        case 3:
            qCInfo(ivoraLog).noquote() << text;
            break;
        case 4:
            qCDebug(ivoraLog).noquote() << text;
            break;
        default:
            break;
    }
}

KeltDeviceHandle::KeltDeviceHandle(std::string uri, bool defer_open) : _uri(std::move(uri)) {
    if (!defer_open) open();
}

KeltDeviceHandle::~KeltDeviceHandle() {
    try {
        close();
    } catch (const Error&) {
        // The device is gone either way; nothing useful can be done here.
    }
}

bool KeltDeviceHandle::open() {
    if (_dev) return false;
    const std::int32_t dev = library().open_device(_uri.c_str());
    if (dev == kelt::NO_DEVICE_HANDLE) throw RuntimeError("open_device failed for " + _uri + ": no device handle");
    _dev = dev;
    return true;
}

bool KeltDeviceHandle::close() {
    if (!_dev) return false;
    std::int32_t dev = *_dev;
    _dev.reset();
    check_kelt_result(library().close_device(&dev), "close_device");
    return true;
}

std::int32_t KeltDeviceHandle::_device() const {
    if (!_dev) throw RuntimeError("Device is not opened");
    return *_dev;
}

std::string KeltDeviceHandle::lib_version() {
    char buffer[9] = "00.00.00";
    check_kelt_result(library().libversion(buffer), "libversion");
    buffer[8] = '\0';
    return std::string(buffer);
}

void KeltDeviceHandle::reset_locks() {
    check_kelt_result(library().reset_locks(), "reset_locks");
}

void KeltDeviceHandle::fix_usbser_sys() {
    check_kelt_result(library().fix_usbser_sys(), "fix_usbser_sys");
}

namespace {

// One library call that fills a zeroed response record.
template <typename Response, typename Call>
Response call_with_response(std::int32_t dev, Call call, const char* name) {
    Response response;
    std::memset(&response, 0, sizeof response);
    check_kelt_result(call(dev, &response), name);
    return response;
}

}  // namespace

kelt::GetIdentityInformationResponse KeltDeviceHandle::get_identity_information() {
    const std::int32_t dev = _device();
    return call_with_response<kelt::GetIdentityInformationResponse>(dev, library().get_identity_information,
                                                                    "get_identity_information");
}

kelt::StartAutocalibrationResponse KeltDeviceHandle::start_autocalibration() {
    const std::int32_t dev = _device();
    return call_with_response<kelt::StartAutocalibrationResponse>(dev, library().start_autocalibration,
                                                                  "start_autocalibration");
}

kelt::GetStatusResponse KeltDeviceHandle::get_status() {
    const std::int32_t dev = _device();
    return call_with_response<kelt::GetStatusResponse>(dev, library().get_status, "get_status");
}

kelt::CheckMeasurementStatusResponse KeltDeviceHandle::check_measurement_status() {
    const std::int32_t dev = _device();
    return call_with_response<kelt::CheckMeasurementStatusResponse>(dev, library().check_measurement_status,
                                                                    "check_measurement_status");
}

kelt::GetDeviceRankResponse KeltDeviceHandle::get_device_rank() {
    const std::int32_t dev = _device();
    return call_with_response<kelt::GetDeviceRankResponse>(dev, library().get_device_rank, "get_device_rank");
}

kelt::MeasurementSettingsResponse KeltDeviceHandle::get_measurement_settings() {
    const std::int32_t dev = _device();
    return call_with_response<kelt::MeasurementSettingsResponse>(dev, library().get_measurement_settings,
                                                                 "get_measurement_settings");
}

kelt::CalibrationSettingsResponse KeltDeviceHandle::get_calibration_settings() {
    const std::int32_t dev = _device();
    return call_with_response<kelt::CalibrationSettingsResponse>(dev, library().get_calibration_settings,
                                                                 "get_calibration_settings");
}

void KeltDeviceHandle::start_measurement() {
    const std::int32_t dev = _device();
    check_kelt_result(library().start_measurement(dev), "start_measurement");
}

kelt::GetMeasurementResponse KeltDeviceHandle::get_measurement(std::uint16_t frame_number) {
    const std::int32_t dev = _device();
    const kelt::GetMeasurementRequest request{frame_number};
    return call_with_response<kelt::GetMeasurementResponse>(
        dev,
        [&](std::int32_t d, kelt::GetMeasurementResponse* response) {
            return library().get_measurement(d, &request, response);
        },
        "get_measurement");
}

kelt::GetMeasurementRawResponse KeltDeviceHandle::get_measurement_raw(std::uint16_t frame) {
    const std::int32_t dev = _device();
    const kelt::GetMeasurementRawRequest request{frame};
    return call_with_response<kelt::GetMeasurementRawResponse>(
        dev,
        [&](std::int32_t d, kelt::GetMeasurementRawResponse* response) {
            return library().get_measurement_raw(d, &request, response);
        },
        "get_measurement_raw");
}

void KeltDeviceHandle::set_measurement_settings(const kelt::MeasurementSettingsRequest& request) {
    const std::int32_t dev = _device();
    check_kelt_result(library().set_measurement_settings(dev, &request), "set_measurement_settings");
}

void KeltDeviceHandle::set_measurement_settings(double sampling_rate, double probe_signal_frequency,
                                                std::uint64_t number_points, std::uint64_t number_charge_points,
                                                double max_voltage, const std::vector<std::uint8_t>& reserved0,
                                                std::uint64_t current_sensor_mode, std::uint64_t output_mode,
                                                const std::vector<std::uint8_t>& reserved1) {
    kelt::MeasurementSettingsRequest request;
    std::memset(&request, 0, sizeof request);
    // Whole numbers wider than their field keep their low bits, as in C.
    request.sampling_rate = static_cast<float>(sampling_rate);
    request.probe_signal_frequency = static_cast<float>(probe_signal_frequency);
    request.number_points = static_cast<std::uint32_t>(number_points);
    request.number_charge_points = static_cast<std::uint32_t>(number_charge_points);
    request.max_voltage = static_cast<float>(max_voltage);
    assign_bytes(request.reserved0, reserved0, "reserved0");
    request.current_sensor_mode = static_cast<std::uint32_t>(current_sensor_mode);
    request.output_mode = static_cast<std::uint8_t>(output_mode);
    assign_bytes(request.reserved1, reserved1, "reserved1");
    set_measurement_settings(request);
}

void KeltDeviceHandle::set_calibration_settings(const kelt::CalibrationSettingsRequest& request) {
    const std::int32_t dev = _device();
    check_kelt_result(library().set_calibration_settings(dev, &request), "set_calibration_settings");
}

std::string KeltDeviceHandle::get_profile() {
    const std::int32_t dev = _device();
    char* text = nullptr;
    profile_buffer.clear();
    const std::int32_t code = library().get_profile(dev, &text, &allocate_profile);
    std::string profile = text ? std::string(text) : std::string();
    profile_buffer.clear();
    check_kelt_result(code, "get_profile");
    return profile;
}

void KeltDeviceHandle::set_profile(const std::string& text) {
    const std::int32_t dev = _device();
    check_kelt_result(library().set_profile(dev, text.data(), static_cast<int>(text.size())), "set_profile");
}

}  // namespace ivora
