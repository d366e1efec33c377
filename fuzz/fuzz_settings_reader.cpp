// Fuzzing the settings file reader and the check of its values: any text
// either reads or is refused with one of our errors, and what is accepted
// writes out and reads back as the same settings.
#include "product/ivora.h"
#include "settings/settings.h"
#include "settings/settings_check.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* work_dir = nullptr;
const ivora::Ivora* product = nullptr;

bool same(const ivora::Settings& a, const ivora::Settings& b) {
    return a.frequency == b.frequency && a.max_voltage == b.max_voltage &&
           a.internal_resistance == b.internal_resistance && a.score_threshold == b.score_threshold &&
           a.sound_enabled == b.sound_enabled && a.hide_curve_a == b.hide_curve_a &&
           a.hide_curve_b == b.hide_curve_b && a.work_mode == b.work_mode;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    work_dir = new QTemporaryDir();
    product = new ivora::Ivora();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = work_dir->filePath("input.ini");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ivora::Settings settings;
    try {
        settings.import_(nullptr, input);
        ivora::check_settings_values(settings, *product);
    } catch (const ivora::Error&) {
        return 0;  // refused cleanly
    }
    const QString output = work_dir->filePath("output.ini");
    QFile::remove(output);
    settings.export_(nullptr, output);
    ivora::Settings again;
    again.import_(nullptr, output);
    if (!same(settings, again)) {
        std::fprintf(stderr, "FINDING: accepted settings change when written and read back\n");
        std::abort();
    }
    return 0;
}
