// Framing, checksum and command names of the stand-in's serial protocol.
#include "kelt_wire.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ivora::kelt_wire {

namespace {

const std::array<std::pair<std::uint8_t, const char*>, 15> command_names{{
    {PING, "ping"},
    {GET_IDENTITY, "get_identity_information"},
    {GET_RANK, "get_device_rank"},
    {GET_STATUS, "get_status"},
    {START_MEASUREMENT, "start_measurement"},
    {CHECK_MEASUREMENT, "check_measurement_status"},
    {GET_FRAME, "get_measurement"},
    {GET_RAW_FRAME, "get_measurement_raw"},
    {GET_SETTINGS, "get_measurement_settings"},
    {SET_SETTINGS, "set_measurement_settings"},
    {GET_CALIBRATION, "get_calibration_settings"},
    {SET_CALIBRATION, "set_calibration_settings"},
    {AUTOCALIBRATE, "start_autocalibration"},
    {GET_PROFILE, "get_profile"},
    {SET_PROFILE, "set_profile"},
}};

std::uint16_t read_u16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

std::string command_name(std::uint8_t command) {
    for (const auto& [code, name] : command_names) {
        if (code == command) return name;
    }
    return "command_" + std::to_string(command);
}

std::optional<std::uint8_t> command_from_name(const std::string& name) {
    for (const auto& [code, known] : command_names) {
        if (name == known) return code;
    }
    return std::nullopt;
}

std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
    for (std::size_t i = 0; i < size; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit) {
            crc =
                (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

std::vector<std::uint8_t> encode(const Frame& frame) {
    const auto length = static_cast<std::uint16_t>(frame.payload.size());
    std::vector<std::uint8_t> bytes(HEADER_SIZE + frame.payload.size());
    bytes[0] = SYNC;
    bytes[1] = static_cast<std::uint8_t>(length & 0xFF);
    bytes[2] = static_cast<std::uint8_t>(length >> 8);
    bytes[3] = frame.sequence;
    bytes[4] = frame.command;
    std::copy(frame.payload.begin(), frame.payload.end(), bytes.begin() + HEADER_SIZE);
    const std::uint16_t crc = crc16(bytes.data() + 3, bytes.size() - 3);
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

void FrameDecoder::feed(const std::uint8_t* data, std::size_t size) {
    _buffer.insert(_buffer.end(), data, data + size);
}

std::optional<Frame> FrameDecoder::next() {
    while (!_buffer.empty()) {
        if (_buffer[0] != SYNC) {
            _buffer.erase(_buffer.begin());
            continue;
        }
        if (_buffer.size() < HEADER_SIZE) return std::nullopt;
        const std::size_t length = read_u16(&_buffer[1]);
        if (length > MAX_PAYLOAD) {
            _buffer.erase(_buffer.begin());
            continue;
        }
        const std::size_t total = HEADER_SIZE + length + TRAILER_SIZE;
        if (_buffer.size() < total) return std::nullopt;
        const std::uint16_t expected = read_u16(&_buffer[HEADER_SIZE + length]);
        if (crc16(&_buffer[3], length + 2) != expected) {
            _buffer.erase(_buffer.begin());
            continue;
        }
        Frame frame{_buffer[3], _buffer[4],
                    std::vector<std::uint8_t>(_buffer.begin() + HEADER_SIZE, _buffer.begin() + HEADER_SIZE + length)};
        _buffer.erase(_buffer.begin(), _buffer.begin() + total);
        return frame;
    }
    return std::nullopt;
}

}  // namespace ivora::kelt_wire
