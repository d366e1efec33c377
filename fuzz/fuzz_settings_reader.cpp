// Fuzzing the settings file reader and the check of its values: any text
// either reads or is refused with one of our errors, and what is accepted
// writes out in a form that reads back unchanged (the file keeps two
// decimals, so the first write may round).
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
           a.sound_enabled == b.sound_enabled && a.hide_curve_a == b.hide_curve_a && a.hide_curve_b == b.hide_curve_b &&
           a.work_mode == b.work_mode;
}

void round_trip(ivora::Settings& from, ivora::Settings& to, const char* name) {
    const QString path = work_dir->filePath(name);
    QFile::remove(path);
    from.export_(nullptr, path);
    to.import_(nullptr, path);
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
    ivora::Settings written;
    round_trip(settings, written, "first.ini");
    ivora::Settings rewritten;
    round_trip(written, rewritten, "second.ini");
    if (!same(written, rewritten)) {
        std::fprintf(stderr, "FINDING: written settings change when written and read again\n");
        std::abort();
    }
    return 0;
}
