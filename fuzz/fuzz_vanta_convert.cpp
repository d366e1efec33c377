// Fuzzing the conversion of legacy documents: any JSON text either converts
// to a board or is refused with one of our errors, never a crash or a foreign
// exception.
#include "core/errors.h"
#include "core/json_io.h"
#include "model/board.h"
#include "model/vanta.h"

#include <cstdint>
#include <string>

namespace {

void convert_and_build(const ivora::Json& converted) {
    try {
        (void)ivora::Board::create_from_json(converted);
    } catch (const ivora::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivora::Json document;
    try {
        document = ivora::parse_json(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ivora::Error&) {
        return 0;
    }
    for (const bool reference : {false, true}) {
        try {
            convert_and_build(ivora::convert_vanta(document, "1.1.1", reference));
        } catch (const ivora::Error&) {
        }
        ivora::Json copy = document;
        try {
            convert_and_build(ivora::convert_vanta_2(copy, "1.1.1", reference));
        } catch (const ivora::Error&) {
        }
    }
    return 0;
}
