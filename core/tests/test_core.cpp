// Number texts, the JSON reader/writer and the cubic spline.
#include "core/cubic_spline.h"
#include "core/errors.h"
#include "core/json_io.h"
#include "core/json_schema.h"
#include "core/number_format.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace ivora;

TEST(NumberFormat, ShortestRoundTripTexts) {
    const std::pair<double, const char*> cases[] = {
        {475.0, "475.0"},
        {0.0001, "0.0001"},
        {1e-05, "1e-05"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {123456.789, "123456.789"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.5e300, "1.5e+300"},
        {5.0 / 575 * 0.05, "0.0004347826086956522"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_number(value), text) << value;
}

TEST(NumberFormat, RoundHalfEven) {
    EXPECT_EQ(round_half_even(12.5), 12.0);
    EXPECT_EQ(round_half_even(37.5), 38.0);
    EXPECT_EQ(round_half_even(-0.5), -0.0);
    EXPECT_EQ(round_half_even(0.51), 1.0);
}

TEST(JsonIo, WritesBoardTextForm) {
    Json document = {{"name", "Плата"},          {"list", {1, 2.5, 100.0}}, {"empty", Json::array()},
                     {"object", Json::object()}, {"flag", false},           {"none", nullptr}};
    EXPECT_EQ(dump_json(document),
              "{\n \"name\": \"\\u041f\\u043b\\u0430\\u0442\\u0430\",\n \"list\": [\n  1,\n  2.5,\n  100.0\n ],\n"
              " \"empty\": [],\n \"object\": {},\n \"flag\": false,\n \"none\": null\n}");
    EXPECT_EQ(dump_json(Json("\xF0\x9F\x98\x80")), "\"\\ud83d\\ude00\"");  // surrogate pair
}

TEST(JsonIo, NonFiniteNumbersRoundTrip) {
    const Json document = {
        {"values",
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1.0}}};
    const std::string text = dump_json(document);
    EXPECT_EQ(text, "{\n \"values\": [\n  NaN,\n  Infinity,\n  -Infinity,\n  1.0\n ]\n}");
    const Json back = parse_json(text);
    EXPECT_TRUE(std::isnan(back["values"][0].get<double>()));
    EXPECT_EQ(back["values"][1].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(back["values"][2].get<double>(), -std::numeric_limits<double>::infinity());
    // Tokens inside strings stay text.
    EXPECT_EQ(parse_json("{\"a\": \"NaN\"}")["a"], "NaN");
}

TEST(JsonIo, RejectsMalformedAndDeepDocuments) {
    EXPECT_THROW(parse_json("{\"a\": }"), ValueError);
    EXPECT_THROW(parse_json("{NaN: 1}"), ValueError);
    EXPECT_THROW(parse_json(std::string(100000, '[') + std::string(100000, ']')), ValueError);
    EXPECT_THROW(read_json_file("/nonexistent/file.json"), OsError);
}

TEST(JsonIo, LargeObjectsKeepTheirOrderAndFindEveryKey) {
    // 200k keys: a reader quadratic in the keys takes minutes here.
    constexpr int count = 200000;
    std::string text = "{";
    for (int k = count - 1; k >= 0; --k)
        text += "\"k" + std::to_string(k) + "\": " + std::to_string(k) + (k ? ", " : "");
    text += ", \"k7\": -7}";  // a repeated key keeps its place and takes the last value
    Json object = parse_json(text);
    ASSERT_EQ(object.size(), std::size_t(count));
    EXPECT_EQ(object.begin().key(), "k" + std::to_string(count - 1));
    EXPECT_EQ(object["k7"], -7);
    for (int k = 0; k < count; k += 997) EXPECT_EQ(object.at("k" + std::to_string(k)), k == 7 ? -7 : k);
    EXPECT_EQ(dump_json(object, -1).substr(0, 29), "{\"k199999\": 199999, \"k199998\"");

    // Removing and adding members keeps every lookup right.
    object.erase("k100");
    object["new"] = 1;
    EXPECT_FALSE(object.contains("k100"));
    EXPECT_EQ(object["k101"], 101);
    EXPECT_EQ(object["new"], 1);
    EXPECT_EQ(object.size(), std::size_t(count));
    const Json copy = object;
    EXPECT_EQ(copy, object);
    EXPECT_EQ(copy.at("k0"), 0);
}

TEST(JsonIo, FilesReadInBlocksParseAsTheirText) {
    QTemporaryDir dir;
    const auto written = [&](const std::string& text) {
        QFile file(dir.filePath("doc.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
        return dir.filePath("doc.json").toStdString();
    };
    // A string with an escaped quote across the first block boundary (1 MB).
    const std::string padding((1 << 20) - 9, ' ');  // the backslash ends the first block
    const Json across = read_json_file(written(padding + R"({"a": "x\"[{y", "b": NaN})"));
    EXPECT_EQ(across["a"], "x\"[{y");
    EXPECT_TRUE(std::isnan(across["b"].get<double>()));
    EXPECT_EQ(read_json_file(written(padding + R"({"n": [1, 2]})"))["n"].size(), 2u);
    EXPECT_THROW(read_json_file(written(padding + R"({"a": })")), ValueError);
    EXPECT_THROW(read_json_file(written(std::string(300, '[') + std::string(300, ']'))), ValueError);
}

TEST(JsonIo, FilesOverTheSizeLimitAreRefusedBeforeReading) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"a\": [1, 2, 3]}");
    file.close();
    EXPECT_EQ(read_json_file(path.toStdString(), 16)["a"].size(), 3u);
    try {
        read_json_file(path.toStdString(), 15);
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_NE(std::string(error.what()).find("more than the limit of 1 MB"), std::string::npos) << error.what();
    }
}

TEST(JsonIo, MissingKeyNamesIt) {
    const Json object = {{"a", 1}};
    try {
        require_key(object, "sampling_rate");
        FAIL();
    } catch (const KeyError& error) {
        EXPECT_NE(std::string(error.what()).find("sampling_rate"), std::string::npos);
    }
}

TEST(JsonSchema, ReportsFailures) {
    const Json schema = parse_json(R"({"type": "object", "required": ["a"], "properties": {"a": {"type": "number"}}})");
    EXPECT_FALSE(validate_json(parse_json(R"({"a": 1})"), schema));
    const auto report = validate_json(parse_json(R"({"a": "x"})"), schema);
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->empty());
}

TEST(CubicSpline, ReproducesCubicPolynomial) {
    auto cubic = [](double x) { return 0.5 * x * x * x - 2.0 * x * x + x - 3.0; };
    std::vector<double> x, y;
    for (int i = 0; i < 9; ++i) {
        x.push_back(i);
        y.push_back(cubic(i));
    }
    const CubicSpline spline(x, y);
    for (double t = 0.0; t <= 8.0; t += 0.37) EXPECT_NEAR(spline(t), cubic(t), 1e-9) << t;
}

TEST(CubicSpline, MatchesIndependentNotAKnotValues) {
    // Reference values from a separate solve of the full piecewise-polynomial system
    // (values, first/second-derivative continuity, third-derivative continuity at
    // the second and second-to-last knot) for sin sampled at 0..5.
    std::vector<double> x, y;
    for (int i = 0; i <= 5; ++i) {
        x.push_back(i);
        y.push_back(std::sin(i));
    }
    const CubicSpline spline(x, y);
    EXPECT_NEAR(spline(0.5), 0.5012303306, 1e-6);
    EXPECT_NEAR(spline(2.5), 0.5966668406, 1e-6);
    EXPECT_NEAR(spline(4.5), -0.9952206303, 1e-6);
}

TEST(CubicSpline, RefusesTooFewOrUnorderedKnots) {
    EXPECT_THROW(CubicSpline({0, 1, 2}, {0, 1, 2}), ValueError);
    EXPECT_THROW(CubicSpline({0, 2, 1, 3}, {0, 1, 2, 3}), ValueError);
}
