// Our stand-in for the closed Kelt device library: the library's C calls,
// carried over the serial port named by the URI ("com://" followed by the
// device path) with the framed protocol of kelt_wire.h. Nothing is faked:
// every call is one request to the device and one answer within a time-out.
// Result codes: -4 when the port is absent or goes away, -1 on protocol
// failures and time-outs, -3 for values the device refuses, -2 for calls the
// device does not implement.
// A port is held exclusively while open: TIOCEXCL keeps other programs from
// opening it and an advisory flock tells them (and us) that it is taken.
// Failures to open are logged once per change of their cause, not per attempt.
#include "kelt/kelt_c_api.h"
#include "kelt_wire.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

namespace wire = ivora::kelt_wire;
using namespace ivora::kelt;
using Clock = std::chrono::steady_clock;

constexpr char LIBRARY_VERSION[] = "01.00.00";
constexpr char URI_PREFIX[] = "com://";
// A device answers within a millisecond or two. A silent one holds the caller
// up this long once when it falls silent and once per reconnection attempt,
// well inside the back-off between attempts.
constexpr std::chrono::milliseconds CALL_TIMEOUT{50};
// Autocalibration runs on the device before it answers.
constexpr std::chrono::milliseconds CALIBRATION_TIMEOUT{5000};

struct Port {
    int fd = -1;
    std::string path;
    std::uint8_t sequence = 0;
    wire::FrameDecoder decoder;
};

std::mutex library_mutex;
std::map<std::int32_t, Port> ports;
std::int32_t next_handle = 0;
// The last reason each path failed to open, so that a device that stays away
// is logged once and not at every reconnection attempt.
std::map<std::string, std::string> open_failures;
kelt_logging_callback_t log_callback = nullptr;
void* log_user_data = nullptr;

// UTF-8 to the platform's wide characters, for the logging callback.
std::wstring widen(const std::string& text) {
    std::wstring result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        std::uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
        result.push_back(static_cast<wchar_t>(code));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return result;
}

void log(int level, const std::string& message) {
    if (log_callback) log_callback(level, widen("kelt: " + message).c_str(), log_user_data);
}

bool configure_raw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) return false;
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &settings) != 0) return false;
    tcflush(fd, TCIOFLUSH);
    return true;
}

enum class Io { ok, gone, timeout };

// Errors that mean the device has left (unplugged, simulator ended).
bool port_is_gone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

Io write_all(Port& port, const std::vector<std::uint8_t>& bytes, Clock::time_point deadline) {
    std::size_t written = 0;
    // Written at once where the port takes it, as it nearly always does a
    // request of a few bytes; waited for only when its buffer is full.
    while (written < bytes.size()) {
        const ssize_t count = write(port.fd, bytes.data() + written, bytes.size() - written);
        if (count >= 0) {
            written += static_cast<std::size_t>(count);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return port_is_gone(errno) ? Io::gone : Io::timeout;
        pollfd waiting{port.fd, POLLOUT, 0};
        const int ready = poll(&waiting, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (waiting.revents & (POLLERR | POLLHUP | POLLNVAL))) return Io::gone;
        if (ready == 0) return Io::timeout;
    }
    return Io::ok;
}

// Reads until the answer to `request` arrives; stale answers to earlier,
// timed-out requests are skipped by their sequence number.
Io read_answer(Port& port, const wire::Frame& request, wire::Frame& answer, Clock::time_point deadline) {
    for (;;) {
        while (auto frame = port.decoder.next()) {
            if (frame->sequence == request.sequence && frame->command == (request.command | wire::RESPONSE_FLAG)) {
                answer = std::move(*frame);
                return Io::ok;
            }
        }
        pollfd waiting{port.fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (waiting.revents & (POLLERR | POLLNVAL))) return Io::gone;
        if (ready == 0) return Io::timeout;
        std::uint8_t chunk[512];
        const ssize_t count = read(port.fd, chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count < 0 || (count == 0 && (waiting.revents & POLLHUP))) return Io::gone;
        port.decoder.feed(chunk, static_cast<std::size_t>(count));
    }
}

void report_open_failure(const std::string& path, const std::string& reason) {
    std::string& last = open_failures[path];
    if (last != reason) log(2, reason);
    last = reason;
}

// Takes the port for this process alone; false (with errno set) when another
// process holds the lock.
bool take_port(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    ioctl(fd, TIOCEXCL);  // refused only for ports that are no terminals; the lock still holds
    return true;
}

// The close's own result.
int release_port(int fd) {
    // The exclusive mode outlives the descriptor while anyone else holds the
    // terminal open (a simulator does), so it is cleared before closing.
    ioctl(fd, TIOCNXCL);
    return ::close(fd);
}

std::int32_t status_code(std::uint8_t status) {
    switch (status) {
        case wire::STATUS_OK:
            return RESULT_OK;
        case wire::STATUS_REFUSED:
            return RESULT_VALUE_ERROR;
        case wire::STATUS_NOT_IMPLEMENTED:
            return RESULT_NOT_IMPLEMENTED;
        default:
            return RESULT_ERROR;
    }
}

// One request and its answer. On success `data` holds the answer after the status byte.
std::int32_t transact(Port& port, std::uint8_t command, const void* payload, std::size_t payload_size,
                      std::vector<std::uint8_t>& data, std::chrono::milliseconds timeout = CALL_TIMEOUT) {
    const auto* bytes = static_cast<const std::uint8_t*>(payload);
    const wire::Frame request{++port.sequence, command, std::vector<std::uint8_t>(bytes, bytes + payload_size)};
    const auto deadline = Clock::now() + timeout;
    wire::Frame answer;
    Io io = write_all(port, wire::encode(request), deadline);
    if (io == Io::ok) io = read_answer(port, request, answer, deadline);
    // Named for the log only, so that a call that went well builds no text.
    const auto call = [&] { return wire::command_name(command) + " on " + port.path; };
    if (io == Io::gone) {
        log(4, call() + ": the device is gone");
        return RESULT_NO_DEVICE;
    }
    if (io == Io::timeout) {
        log(4, call() + ": no answer within " + std::to_string(timeout.count()) + " ms");
        port.decoder.clear();
        return RESULT_ERROR;
    }
    if (answer.payload.empty()) {
        log(2, call() + ": answer without status");
        return RESULT_ERROR;
    }
    const std::int32_t code = status_code(answer.payload[0]);
    if (code != RESULT_OK) log(3, call() + ": device answered with status " + std::to_string(answer.payload[0]));
    data.assign(answer.payload.begin() + 1, answer.payload.end());
    return code;
}

// A call whose answer must be exactly one record.
template <typename Record>
std::int32_t fetch(std::int32_t dev, std::uint8_t command, const void* payload, std::size_t payload_size,
                   Record* response, std::chrono::milliseconds timeout = CALL_TIMEOUT) {
    std::lock_guard<std::mutex> lock(library_mutex);
    const auto found = ports.find(dev);
    if (found == ports.end() || !response) return RESULT_ERROR;
    std::vector<std::uint8_t> data;
    const std::int32_t code = transact(found->second, command, payload, payload_size, data, timeout);
    if (code != RESULT_OK) return code;
    if (data.size() != sizeof(Record)) {
        log(2, wire::command_name(command) + ": answer of " + std::to_string(data.size()) + " bytes, expected " +
                   std::to_string(sizeof(Record)));
        return RESULT_ERROR;
    }
    std::memcpy(response, data.data(), sizeof(Record));
    return RESULT_OK;
}

std::int32_t send(std::int32_t dev, std::uint8_t command, const void* payload, std::size_t payload_size) {
    std::lock_guard<std::mutex> lock(library_mutex);
    const auto found = ports.find(dev);
    if (found == ports.end()) return RESULT_ERROR;
    std::vector<std::uint8_t> data;
    return transact(found->second, command, payload, payload_size, data);
}

}  // namespace

extern "C" {

std::int32_t kelt_open_device(const char* uri) {
    std::lock_guard<std::mutex> lock(library_mutex);
    const std::string text = uri ? uri : "";
    if (text.rfind(URI_PREFIX, 0) != 0) {
        log(2, "unsupported device address \"" + text + "\"");
        return NO_DEVICE_HANDLE;
    }
    Port port;
    port.path = text.substr(std::strlen(URI_PREFIX));
    port.fd = ::open(port.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port.fd < 0) {
        report_open_failure(port.path, "cannot open " + port.path + ": " + std::strerror(errno));
        return NO_DEVICE_HANDLE;
    }
    if (!take_port(port.fd)) {
        report_open_failure(port.path, port.path + " is in use by another program");
        ::close(port.fd);
        return NO_DEVICE_HANDLE;
    }
    std::vector<std::uint8_t> data;
    if (!configure_raw(port.fd) || transact(port, wire::PING, nullptr, 0, data) != RESULT_OK) {
        report_open_failure(port.path, "no Kelt device answers on " + port.path);
        release_port(port.fd);
        return NO_DEVICE_HANDLE;
    }
    if (open_failures.erase(port.path) > 0) log(2, "a Kelt device answers again on " + port.path);
    const std::int32_t handle = next_handle++;
    log(4, "opened " + port.path + " as device " + std::to_string(handle));
    ports.emplace(handle, std::move(port));
    return handle;
}

std::int32_t kelt_close_device(std::int32_t* dev) {
    std::lock_guard<std::mutex> lock(library_mutex);
    if (!dev) return RESULT_ERROR;
    const auto found = ports.find(*dev);
    *dev = NO_DEVICE_HANDLE;
    if (found == ports.end()) return RESULT_ERROR;
    const int result = release_port(found->second.fd);
    ports.erase(found);
    return result == 0 ? RESULT_OK : RESULT_ERROR;
}

std::int32_t kelt_libversion(char* buffer) {
    if (!buffer) return RESULT_ERROR;
    std::memcpy(buffer, LIBRARY_VERSION, sizeof LIBRARY_VERSION);
    return RESULT_OK;
}

std::int32_t kelt_set_logging_callback(kelt_logging_callback_t callback, void* user_data) {
    std::lock_guard<std::mutex> lock(library_mutex);
    log_callback = callback;
    log_user_data = user_data;
    return RESULT_OK;
}

// The locks of ports go with their descriptors; there is nothing to reset.
std::int32_t kelt_reset_locks(void) {
    return RESULT_OK;
}

// Only meaningful for a Windows driver.
std::int32_t kelt_fix_usbser_sys(void) {
    return RESULT_NOT_IMPLEMENTED;
}

std::int32_t kelt_get_identity_information(std::int32_t dev, GetIdentityInformationResponse* response) {
    return fetch(dev, wire::GET_IDENTITY, nullptr, 0, response);
}

std::int32_t kelt_get_device_rank(std::int32_t dev, GetDeviceRankResponse* response) {
    return fetch(dev, wire::GET_RANK, nullptr, 0, response);
}

std::int32_t kelt_get_status(std::int32_t dev, GetStatusResponse* response) {
    return fetch(dev, wire::GET_STATUS, nullptr, 0, response);
}

std::int32_t kelt_start_measurement(std::int32_t dev) {
    return send(dev, wire::START_MEASUREMENT, nullptr, 0);
}

std::int32_t kelt_check_measurement_status(std::int32_t dev, CheckMeasurementStatusResponse* response) {
    return fetch(dev, wire::CHECK_MEASUREMENT, nullptr, 0, response);
}

std::int32_t kelt_get_measurement(std::int32_t dev, const GetMeasurementRequest* request,
                                  GetMeasurementResponse* response) {
    if (!request) return RESULT_ERROR;
    return fetch(dev, wire::GET_FRAME, request, sizeof *request, response);
}

std::int32_t kelt_get_measurement_raw(std::int32_t dev, const GetMeasurementRawRequest* request,
                                      GetMeasurementRawResponse* response) {
    if (!request) return RESULT_ERROR;
    return fetch(dev, wire::GET_RAW_FRAME, request, sizeof *request, response);
}

std::int32_t kelt_get_measurement_settings(std::int32_t dev, MeasurementSettingsResponse* response) {
    return fetch(dev, wire::GET_SETTINGS, nullptr, 0, response);
}

std::int32_t kelt_set_measurement_settings(std::int32_t dev, const MeasurementSettingsRequest* request) {
    if (!request) return RESULT_ERROR;
    return send(dev, wire::SET_SETTINGS, request, sizeof *request);
}

std::int32_t kelt_get_calibration_settings(std::int32_t dev, CalibrationSettingsResponse* response) {
    return fetch(dev, wire::GET_CALIBRATION, nullptr, 0, response);
}

std::int32_t kelt_set_calibration_settings(std::int32_t dev, const CalibrationSettingsRequest* request) {
    if (!request) return RESULT_ERROR;
    return send(dev, wire::SET_CALIBRATION, request, sizeof *request);
}

std::int32_t kelt_start_autocalibration(std::int32_t dev, StartAutocalibrationResponse* response) {
    return fetch(dev, wire::AUTOCALIBRATE, nullptr, 0, response, CALIBRATION_TIMEOUT);
}

std::int32_t kelt_get_profile(std::int32_t dev, char** text, kelt_allocator_t allocator) {
    if (!text || !allocator) return RESULT_ERROR;
    std::lock_guard<std::mutex> lock(library_mutex);
    const auto found = ports.find(dev);
    if (found == ports.end()) return RESULT_ERROR;
    std::vector<std::uint8_t> data;
    const std::int32_t code = transact(found->second, wire::GET_PROFILE, nullptr, 0, data);
    if (code != RESULT_OK) return code;
    char* buffer = allocator(data.size());
    if (!buffer) return RESULT_ERROR;
    std::memcpy(buffer, data.data(), data.size());
    *text = buffer;
    return RESULT_OK;
}

std::int32_t kelt_set_profile(std::int32_t dev, const char* text, int length) {
    if (length < 0 || (length > 0 && !text) || static_cast<std::size_t>(length) > wire::MAX_PAYLOAD) {
        return RESULT_VALUE_ERROR;
    }
    return send(dev, wire::SET_PROFILE, text, static_cast<std::size_t>(length));
}

}  // extern "C"
