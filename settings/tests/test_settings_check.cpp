// Settings files with values the product does not offer are refused, naming the key and the allowed values.
#include "settings/settings_check.h"

#include "product/ivora.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace ivora {
namespace {

// The settings of an INI file whose [General] group holds `lines`.
std::unique_ptr<Settings> imported(const QTemporaryDir& dir, const QByteArray& lines) {
    const QString path = dir.filePath("bench.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QFile::WriteOnly | QFile::Truncate));
    file.write("[%General]\n" + lines + "work_mode=Compare\n");
    file.close();
    auto settings = std::make_unique<Settings>();
    settings->import_(nullptr, path);
    return settings;
}

TEST(SettingsCheck, ValuesOutsideTheOptionsAreRefusedWithTheAllowedOnes) {
    const Ivora product;
    QTemporaryDir dir;
    struct Case {
        const char* lines;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"frequency=1000, 100000\nmax_voltage=3.3\ninternal_resistance=47500\nscore_threshold=0.35\n", {}},
        {"max_voltage=3.305\nscore_threshold=0\n", {}},  // within the tolerance of the option
        {"score_threshold=nan\n", {"score_threshold = nan is out of range; allowed: 0 to 1"}},
        {"score_threshold=1.01\n", {"score_threshold = 1.01 is out of range; allowed: 0 to 1"}},
        {"frequency=0, 0\nscore_threshold=0.5\n",
         {"frequency = 0, 0 is not offered; allowed: 10, 1000; 100, 10000; 1000, 100000; 10000, 1000000; "
          "100000, 2000000"}},
        {"frequency=100, 0\nscore_threshold=0.5\n",
         {"frequency = 100, 0 is not offered; allowed: 10, 1000; 100, 10000; 1000, 100000; "
          "10000, 1000000; 100000, 2000000"}},
        {"max_voltage=-5\ninternal_resistance=1e308\nscore_threshold=1\n",
         {"max_voltage = -5.0 is not offered; allowed: 1.2, 3.3, 5.0, 12.0",
          "internal_resistance = 1e+308 is not offered; allowed: 475.0, 4750.0, 47500.0"}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Settings> settings = imported(dir, c.lines);
        EXPECT_EQ(settings_value_problems(*settings, product), c.problems) << c.lines;
        if (c.problems.empty()) {
            EXPECT_NO_THROW(check_settings_values(*settings, product)) << c.lines;
            continue;
        }
        try {
            check_settings_values(*settings, product);
            ADD_FAILURE() << "accepted: " << c.lines;
        } catch (const SettingsValueError& error) {
            EXPECT_NE(std::string(error.what()).find(c.problems.back()), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace ivora
