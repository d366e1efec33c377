// Fuzzing the frame decoder of the serial protocol the stand-in device
// library and the simulator share. Bytes arrive in pieces of the sizes the
// first byte picks; every frame found must encode and decode back to itself.
#include "kelt_wire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace wire = ivora::kelt_wire;

namespace {

void check_round_trip(const wire::Frame& frame) {
    const std::vector<std::uint8_t> bytes = wire::encode(frame);
    wire::FrameDecoder decoder;
    decoder.feed(bytes.data(), bytes.size());
    const std::optional<wire::Frame> again = decoder.next();
    if (!again || again->sequence != frame.sequence || again->command != frame.command ||
        again->payload != frame.payload || decoder.next()) {
        std::fprintf(stderr, "FINDING: a decoded frame does not survive encoding\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    wire::FrameDecoder decoder;
    for (std::size_t at = 1; at < size; at += piece) {
        decoder.feed(data + at, std::min(piece, size - at));
        while (const std::optional<wire::Frame> frame = decoder.next()) check_round_trip(*frame);
    }
    return 0;
}
