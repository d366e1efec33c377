// The serial protocol between our stand-in device library and the device
// simulator. A frame is
//   0xA5, payload length (u16 little-endian), sequence number (u8), command (u8),
//   payload, CRC-16/CCITT of sequence, command and payload (u16 little-endian).
// A response echoes the sequence number, sets bit 7 of the command and starts
// its payload with a status byte; the rest is the response record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ivora::kelt_wire {

constexpr std::uint8_t SYNC = 0xA5;
constexpr std::uint8_t RESPONSE_FLAG = 0x80;
constexpr std::size_t HEADER_SIZE = 5;  // sync, length, sequence, command
constexpr std::size_t TRAILER_SIZE = 2;
constexpr std::size_t MAX_PAYLOAD = 4096;

enum Command : std::uint8_t {
    PING = 0x00,
    GET_IDENTITY = 0x01,
    GET_RANK = 0x02,
    GET_STATUS = 0x03,
    START_MEASUREMENT = 0x04,
    CHECK_MEASUREMENT = 0x05,
    GET_FRAME = 0x06,
    GET_RAW_FRAME = 0x07,
    GET_SETTINGS = 0x08,
    SET_SETTINGS = 0x09,
    GET_CALIBRATION = 0x0A,
    SET_CALIBRATION = 0x0B,
    AUTOCALIBRATE = 0x0C,
    GET_PROFILE = 0x0D,
    SET_PROFILE = 0x0E,
};

// First payload byte of every response.
enum Status : std::uint8_t {
    STATUS_OK = 0,
    STATUS_REFUSED = 1,          // a value the device does not accept
    STATUS_NOT_IMPLEMENTED = 2,  // a command the device does not know
    STATUS_FAILED = 3,
};

// Command names as the simulator's options and log spell them.
std::string command_name(std::uint8_t command);
std::optional<std::uint8_t> command_from_name(const std::string& name);

struct Frame {
    std::uint8_t sequence = 0;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> payload;
};

std::uint16_t crc16(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0xFFFF);
std::vector<std::uint8_t> encode(const Frame& frame);

// Collects bytes as they arrive and cuts them into frames. Bytes that do not
// start a valid frame (noise, a torn frame) are skipped one by one, so the
// decoder finds the next frame after any garbage.
class FrameDecoder {
public:
    void feed(const std::uint8_t* data, std::size_t size);
    std::optional<Frame> next();
    void clear() { _buffer.clear(); }

private:
    std::vector<std::uint8_t> _buffer;
};

}  // namespace ivora::kelt_wire
