// Tests of the measurer a record names and the channel bounds two records call for.
#include "measurement/channel_context.h"

#include "measurers/iv_measurer_base.h"

#include <gtest/gtest.h>

namespace ivora {
namespace {

IVMeasurerIdentityInformation kelt(std::uint32_t serial, int firmware_minor = 2) {
    return {"Corvane", "Kelt", "K10", {1, 0, 0}, {1, firmware_minor, 7}, "K10", 1, serial};
}

TEST(RecordedWith, NamesModelSerialAndFirmware) {
    EXPECT_EQ(recorded_with_text(kelt(5678)), "Kelt K10, serial 5678, firmware 1.2.7");
    EXPECT_EQ(recorded_with_text(kelt(0)), "Kelt K10, firmware 1.2.7") << "a device without a serial, as before";
    EXPECT_EQ(unit_of("Kelt K10, serial 5678, firmware 1.2.7"), "Kelt K10, serial 5678");
    EXPECT_EQ(unit_of("virtual"), "virtual");
    for (const char* unknown : {"Kelt K10, firmware 1.2.7", "KELT 1234, firmware 2.1", "Kelt K10, serial , firmware 1",
                                "Kelt K10, serial 5", "test", ""}) {
        EXPECT_EQ(unit_of(unknown), std::nullopt) << unknown;
    }
    EXPECT_EQ(shown_recorded_with("Kelt K10, serial 5678, firmware 1.2.7"),
              "Kelt K10, серийный номер 5678, прошивка 1.2.7");
    EXPECT_EQ(shown_recorded_with("virtual"), "виртуальный");
    EXPECT_EQ(shown_recorded_with("test"), "test") << "a measurer's own name stays";
}

TEST(RecordedWith, OneUnitIsOneChannelAnythingElseTwo) {
    const std::string unit = recorded_with_text(kelt(5678));
    const std::string updated = recorded_with_text(kelt(5678, 3));
    const std::string other = recorded_with_text(kelt(9999));
    const std::string older = recorded_with_text(kelt(0));
    const ChannelBounds one = ChannelBounds::one_channel();
    const ChannelBounds two = ChannelBounds::two_units();
    struct Case {
        std::optional<std::string> first, second;
        ChannelChoice choice;
        ChannelBounds expected;
    };
    const std::vector<Case> cases = {
        {unit, unit, ChannelChoice::automatic, one},
        {unit, updated, ChannelChoice::automatic, one},  // the firmware changed, the channels did not
        {std::string("virtual"), std::string("virtual"), ChannelChoice::automatic, one},
        {unit, other, ChannelChoice::automatic, two},
        {older, older, ChannelChoice::automatic, two},  // no serial: which unit is not known
        {unit, std::nullopt, ChannelChoice::automatic, two},
        {std::nullopt, std::nullopt, ChannelChoice::automatic, two},
        {unit, other, ChannelChoice::same, one},
        {unit, unit, ChannelChoice::different, two},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(channels_between(c.first, c.second, c.choice), c.expected)
            << c.first.value_or("none") << " / " << c.second.value_or("none") << " " << int(c.choice);
        EXPECT_EQ(channels_between(c.second, c.first, c.choice), c.expected);
    }
}

}  // namespace
}  // namespace ivora
