// Fuzzing the design importers: any text given to the KiCad board, IPC-D-356
// and placement readers is read into a design (then made a plan) or refused
// with one of our errors, never a crash, a hang or a foreign exception.
#include "core/errors.h"
#include "design/importers.h"
#include "design/plan.h"

#include <cstdint>
#include <functional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::function<ivora::design::Design(std::string_view)> readers[] = {
        ivora::design::read_kicad_board, ivora::design::read_ipc356, ivora::design::read_placement};
    for (const auto& read : readers) {
        try {
            const ivora::design::Design design = read(text);
            (void)ivora::design::build_plan(design, {}, {});
        } catch (const ivora::Error&) {
        }
    }
    return 0;
}
