// The safe opening check: version masks, the configuration reader and the
// chain of checks against the simulator.
#include "core/errors.h"
#include "kelt/safe_open.h"
#include "kelt_simulator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace ivora;
using ivora::test_support::KeltSimulator;

namespace {

const QString good_config = "[Global]\nName = KeltSim10\n\n[01.00.00]\nold = 0.9.0\ncurrent: 1.2.7\n";

struct LogLine {
    int level;
    std::string text;
};

struct Recorder {
    std::vector<LogLine> lines;
    SafeOpenLog log() {
        return [this](int level, const std::string& text) { lines.push_back({level, text}); };
    }
};

}  // namespace

TEST(FirmwareMask, MatchesSingleVersionsAndInclusiveRanges) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases{
        {"1.2.7", "1.2.7", true},   {"1.2.7", "1.0.0-1.5.0", true},  {"1.2.7", "1.2.7-1.2.7", true},
        {"1.2.7", "1.2.8", false},  {"1.2.7", "1.3-2.0", false},     {"1.2.7", "1.0.0 - 1.5.0", false},
        {"2.0.0", "2.0", true},     {"1.2.7", "1.0-2.0-3.0", false}, {"1.2.7", "garbage", false},
        {"1.2.7", "", false},       {"1.2.0", "1.2b1-1.2", true},    {"1.2.0", "1.2a1-1.2b9", false},
        {"1.2.7", "1.2.7-", false}, {"10.0.0", "9.0-10.0", true},
    };
    for (const auto& [firmware, mask, expected] : cases) {
        EXPECT_EQ(firmware_matches_mask(firmware, mask), expected) << firmware << " in " << mask;
    }
}

TEST(DeviceConfig, ReadsSectionsExactlyAndKeysWithoutCase) {
    const DeviceConfig config = DeviceConfig::parse(
        "# comment\n; another\n[Global]\n  NAME :  Kelt One  \n[01.00.00]\nB = 2.0\na=1.0\n[global]\nname = x\n");
    EXPECT_EQ(config.value("Global", "name"), "Kelt One");
    EXPECT_EQ(config.value("global", "Name"), "x") << "section names are exact";
    EXPECT_FALSE(config.value("GLOBAL", "Name"));
    const auto& section = config.section("01.00.00");
    ASSERT_EQ(section.size(), 2u);
    EXPECT_EQ(section[0], (std::pair<std::string, std::string>{"b", "2.0"})) << "keys keep file order";
}

TEST(DeviceConfig, RejectsWhatIsNoIniText) {
    for (const std::string text :
         {"[A]\nplain words\n", "key = 1\n", "[A]\n[A]\n", "[A]\nk = 1\nK: 2\n", "[A]\n= value\n"}) {
        EXPECT_THROW(DeviceConfig::parse(text), ValueError) << text;
    }
}

// One rule for invisible and malformed bytes, in reading and in looking up:
// what is read can be looked up under the name it was read with.
TEST(DeviceConfig, ByteOrderMarksControlBytesAndRepeatedKeysFollowOneRule) {
    struct Case {
        std::string text;
        std::string key;                   // looked up in section A
        std::optional<std::string> value;  // what the lookup finds
        bool refused;                      // parse raises ValueError
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<Case> cases{
        {bom + "[A]\nName = x\n", "name", "x", false},
        {bom + "[A]\nName = x\n", bom + "name", std::nullopt, false},
        {"[A]\nName = x\n", "na\x01me", std::nullopt, false},
        {"[A]\nName = \tKelt\tOne\t\r\n", "NAME", "Kelt\tOne", false},
        {"[A]\nИМЯ = 1\n", "имя", "1", false},
        {bom + bom + "[A]\nName = x\n", "", std::nullopt, true},
        {"[A]\n" + bom + "Name = x\n", "", std::nullopt, true},
        {"[A]\nNa" + bom + "me = x\n", "", std::nullopt, true},
        {"[A]\nName = x" + bom + "\n", "", std::nullopt, true},
        {"[A]\nNa\x02me = x\n", "", std::nullopt, true},
        {std::string("[A]\nName = x\0y\n", 15), "", std::nullopt, true},
        {"[A\x7F]\nName = x\n", "", std::nullopt, true},
        {"# \x1B[31m\n[A]\n", "", std::nullopt, true},
        {"[A]\nName = \xD5\xD5\xFF\n", "", std::nullopt, true},
        {"[A]\nName = \xC0\xAF\n", "", std::nullopt, true},
        {"[A]\nИМЯ = 1\nимя = 2\n", "", std::nullopt, true},
        {"[A]\nName = 1\n[B]\nname = 2\n", "name", "1", false},
    };
    for (const Case& c : cases) {
        if (c.refused) {
            EXPECT_THROW(DeviceConfig::parse(c.text), ValueError) << c.text;
            continue;
        }
        const DeviceConfig config = DeviceConfig::parse(c.text);
        EXPECT_EQ(config.value("A", c.key), c.value) << c.text;
        for (const auto& [key, value] : config.section("A")) {
            EXPECT_EQ(config.value("A", key), value) << "key " << key << " reads back";
        }
    }
}

TEST(SafeOpen, PassingDeviceComesBackOpenWithItsMasksInFileOrder) {
    KeltSimulator simulator({"--controller", "Abc", "--firmware", "1.2.7"});
    Recorder recorder;
    QString config = good_config;
    config.replace("KeltSim10", "ABC");
    SafeOpenResult result = open_device_safe(simulator.url(), simulator.write_config(config), recorder.log());
    EXPECT_TRUE(result.status);
    EXPECT_TRUE(result.handle->is_open());
    EXPECT_EQ(result.controller_name, "Abc") << "trailing zero bytes are dropped and case does not count";
    EXPECT_EQ(result.lib_version, "01.00.00");
    EXPECT_EQ(result.firmware_version, "1.2.7");
    EXPECT_EQ(result.firmware_masks, (std::vector<std::string>{"0.9.0", "1.2.7"}));
    EXPECT_TRUE(recorder.lines.empty());
}

TEST(SafeOpen, MismatchesNameTheFourValues) {
    KeltSimulator simulator({"--controller", "Other", "--firmware", "1.3.0"});
    const std::string config = simulator.write_config(good_config);
    try {
        open_device_safe(simulator.url(), config, {});
        FAIL();
    } catch (const BadControllerName& error) {
        EXPECT_EQ(error.found().controller_name, "Other");
        EXPECT_TRUE(error.found().firmware_masks.empty()) << "the name is checked before the masks are read";
        EXPECT_STREQ(error.what(),
                     "Unexpected controller name: controller name \"Other\", library version "
                     "\"01.00.00\", firmware version \"1.3.0\", firmware masks []");
    }
    simulator.kill();
    simulator.start({"--firmware", "1.3.0"});
    try {
        open_device_safe(simulator.url(), config, {});
        FAIL();
    } catch (const BadFirmwareVersion& error) {
        EXPECT_EQ(error.found().firmware_masks, (std::vector<std::string>{"0.9.0", "1.2.7"}));
    }
}

TEST(SafeOpen, FailuresAreLoggedRaisedAndCloseTheDevice) {
    KeltSimulator simulator;
    struct Case {
        QString config;  // empty: no file at all
        std::string kind;
        std::string message;
    };
    const std::vector<Case> cases{
        {"", "ConfigNotFound", ""},
        {"[Global]\nName = KeltSim10\n[02.00.00]\nx = 1.2.7\n", "BadConfig",
         "Library version 01.00.00 not found in config"},
        {"[Global]\n[01.00.00]\nx = 1.2.7\n", "BadConfig", "Section Global parameter Name not found"},
    };
    for (const Case& c : cases) {
        const std::string path =
            c.config.isEmpty() ? simulator.write_config("") + ".missing" : simulator.write_config(c.config);
        Recorder recorder;
        try {
            open_device_safe(simulator.url(), path, recorder.log());
            ADD_FAILURE() << c.kind;
        } catch (const SafeOpenError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            const std::string expected = c.message.empty() ? "Device configuration file not found: " + path : c.message;
            EXPECT_EQ(error.what(), expected);
            ASSERT_EQ(recorder.lines.size(), 1u);
            EXPECT_EQ(recorder.lines[0].level, 2);
            EXPECT_EQ(recorder.lines[0].text,
                      "Try to open device on port " + simulator.url() + ": " + c.kind + ": " + expected);
        }
        EXPECT_EQ(simulator.descriptors_held_by_this_process(), 0) << "the failed check closed the device";
    }
}

TEST(SafeOpen, UnreadableIdentityIsAGinfError) {
    KeltSimulator simulator({"--fail", "get_identity_information=unimplemented"});
    try {
        open_device_safe(simulator.url(), simulator.write_config(good_config), {});
        FAIL();
    } catch (const GINFError& error) {
        EXPECT_STREQ(error.what(),
                     "get_identity_information failed: -2 (not implemented) occurred while reading identity "
                     "information (GINF not implemented?)");
    }
}

TEST(SafeOpen, ForcingLogsAndHandsBackTheOpenDevice) {
    KeltSimulator simulator;
    Recorder recorder;
    SafeOpenResult result =
        open_device_safe(simulator.url(), simulator.write_config("") + ".missing", recorder.log(), true);
    EXPECT_FALSE(result.status);
    EXPECT_TRUE(result.handle->is_open());
    EXPECT_FALSE(result.controller_name || result.lib_version || result.firmware_version);
    EXPECT_TRUE(result.firmware_masks.empty());
    EXPECT_EQ(simulator.descriptors_held_by_this_process(), 1);
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[1].level, 1);
    EXPECT_EQ(recorder.lines[1].text,
              "Error occurred, but device will be opened because force_open flag is set to True");
}

TEST(SafeOpen, AbsentDeviceFailsEvenWhenForced) {
    EXPECT_THROW(open_device_safe("com:///nonexistent/ttyKELT", "cur.ini", {}, true), OpenDeviceError);
}
