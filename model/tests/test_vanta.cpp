// Conversion of legacy Vanta documents, on small fixtures of both variants.
#include "core/errors.h"
#include "fixtures.h"
#include "model/vanta.h"

#include <gtest/gtest.h>

using namespace ivora;

namespace {

Json normal_fixture() {
    return read_json_file(fixture_path("vanta_normal.json"));
}

}  // namespace

TEST(ConvertVanta, PinsGetReferenceFirstAndForcedReferences) {
    const Json source = normal_fixture();
    const Json forced = convert_vanta(source, "1.1.1", true);
    const Json& pins = forced["elements"][0]["pins"];

    // Reference curve first, flagged; the pin's own curve after it, unflagged; both dynamic.
    const Json& first = pins[0]["iv_curves"];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(dump_json(first[0], -1),
              R"({"measurement_settings": {"max_voltage": 5.0, "probe_signal_frequency": 100, )"
              R"("internal_resistance": 4750.0, "sampling_rate": 100000}, "is_reference": true, "is_dynamic": true, )"
              R"("currents": [0.001, -0.001], "voltages": [1.0, -1.0]})");
    EXPECT_FALSE(first[1].contains("is_reference"));
    EXPECT_EQ(first[1]["is_dynamic"], true);
    EXPECT_EQ(first[1]["measurement_settings"]["internal_resistance"], 0.0);  // flags 7

    // An empty reference object is no reference: the pin's curve becomes it when forced.
    ASSERT_EQ(pins[1]["iv_curves"].size(), 1u);
    EXPECT_EQ(pins[1]["iv_curves"][0]["is_reference"], true);
    EXPECT_EQ(pins[1]["iv_curves"][0]["measurement_settings"]["precharge_delay"], 0.5);
    for (const char* removed : {"reference_ivc", "ivc", "score", "cluster_id", "is_dynamic"})
        EXPECT_FALSE(pins[0].contains(removed)) << removed;
    EXPECT_EQ(pins[0]["comment"], "\u0432\u0445\u043e\u0434");

    const Json plain = convert_vanta(source, "1.1.1", false);
    const Json& lone = plain["elements"][1]["pins"][0]["iv_curves"];
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_FALSE(lone[0].contains("is_reference"));
    EXPECT_FALSE(lone[0].contains("is_dynamic"));  // "is_dynamic": false leaves no key
    EXPECT_EQ(lone[0]["measurement_settings"]["internal_resistance"], 47500.0);
}

TEST(ConvertVanta, ElementsAndDocument) {
    const Json source = normal_fixture();
    const Json converted = convert_vanta(source, "1.1.1");
    const Json& manual = converted["elements"][0];
    const Json& automatic = converted["elements"][1];
    EXPECT_FALSE(manual.contains("set_automatically"));
    EXPECT_EQ(automatic["set_automatically"], true);
    for (const char* removed : {"is_manual", "side_indexes", "probability", "manual_name", "w_pins", "h_pins", "width",
                                "height", "bounding_zone"})
        EXPECT_FALSE(manual.contains(removed)) << removed;
    EXPECT_EQ(automatic["bounding_zone"].size(), 3u);
    EXPECT_EQ(manual["name"], "R1");
    EXPECT_EQ(converted["image_size"], source["image_size"]);
    EXPECT_EQ(converted["version"], "1.1.1");
    EXPECT_EQ(source, normal_fixture());  // the source is left alone

    Json versioned = source;
    versioned["version"] = "0.9";
    EXPECT_EQ(convert_vanta(versioned, "1.1.1")["version"], "0.9");
}

TEST(ConvertVanta, MissingRequiredKeysAreKeyErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"/elements", "'elements'"},
        {"/elements/0/pins", "'pins'"},
        {"/elements/0/is_manual", "'is_manual'"},
        {"/elements/0/pins/0/ivc", "'ivc'"},
        {"/elements/0/pins/0/ivc/measure_settings", "'measure_settings'"},
        {"/elements/0/pins/0/ivc/current", "'current'"},
        {"/elements/0/pins/0/ivc/voltage", "'voltage'"},
        {"/elements/0/pins/0/ivc/measure_settings/flags", "'flags'"},
        {"/elements/0/pins/0/ivc/measure_settings/desc_frequency", "'desc_frequency'"},
    };
    for (const auto& [pointer, message] : cases) {
        Json source = normal_fixture();
        const Json::json_pointer path(pointer);
        source[path.parent_pointer()].erase(path.back());
        try {
            convert_vanta(source, "1.1.1");
            ADD_FAILURE() << pointer;
        } catch (const KeyError& error) {
            EXPECT_STREQ(error.what(), message) << pointer;
        }
    }
}

TEST(ConvertVanta2, RenamesThroughObjectsOnlyThenConverts) {
    Json source = read_json_file(fixture_path("vanta_alternative.json"));
    const Json converted = convert_vanta_2(source, "1.1.1", true);

    // The source itself is renamed, inner objects included; a moved value wins.
    EXPECT_EQ(dump_json(source["meta"], -1), R"({"inner": {"n_charge_points": 5}, "n_points": 1000})");
    // Arrays are not entered: the settings inside elements keep the old names until converted.
    EXPECT_TRUE(source["elements"][0]["pins"][0]["ivc"]["measure_settings"].contains("number_points"));
    const Json& settings = converted["elements"][0]["pins"][0]["iv_curves"][0]["measurement_settings"];
    EXPECT_EQ(dump_json(settings, -1),
              R"({"max_voltage": 5.0, "probe_signal_frequency": 100, "internal_resistance": 4750.0, )"
              R"("sampling_rate": 100000})");
    EXPECT_EQ(converted["meta"], source["meta"]);
}
