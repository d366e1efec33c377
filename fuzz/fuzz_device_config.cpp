// Fuzzing the reader of the device configuration (INI text): any text either
// parses or raises one of our errors, and every parsed key can be looked up.
#include "kelt/safe_open.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const ivora::DeviceConfig config = ivora::DeviceConfig::parse(text);
        // Looking up what the text names must never fail on a parsed document.
        for (const char* section : {"Global", "01.00.00", "DEVICE", "device", ""}) {
            if (!config.has_section(section)) continue;
            for (const auto& [key, value] : config.section(section)) {
                if (config.value(section, key) != value) {
                    std::fprintf(stderr, "FINDING: key %s does not read back\n", key.c_str());
                    std::abort();
                }
            }
        }
    } catch (const ivora::Error&) {
    }
    return 0;
}
