// Product options: the shipped document, matching settings to options and
// back, the plot and noise tables, and documents that fail.
#include "core/errors.h"
#include "core/json_io.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

using namespace ivora;
using Parameter = Ivora::Parameter;

namespace {

// Collects the program's warnings while alive.
class WarningLog {
public:
    WarningLog() {
        _previous = qInstallMessageHandler(&WarningLog::record);
        messages().clear();
    }
    ~WarningLog() { qInstallMessageHandler(_previous); }
    static QStringList& messages() {
        static QStringList list;
        return list;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg) messages() << message;
    }
    QtMessageHandler _previous;
};

Json option(const std::string& name, Json value) {
    return {{"name", name}, {"value", std::move(value)}, {"label_ru", name}, {"label_en", name}};
}

// A valid document with the given option lists.
Json document(Json frequency, Json voltage, Json sensitive) {
    return {
        {"options",
         {{"frequency", std::move(frequency)}, {"voltage", std::move(voltage)}, {"sensitive", std::move(sensitive)}}},
        {"plot_parameters", {{"ref_color", "#FF0000"}, {"test_color", "#00FF00"}}}};
}

Json small_document() {
    return document(
        Json::array({option("a", {100, 10000}), option("b", {100.0, 10000.0}), option("swapped", {10000, 100})}),
        Json::array({option("five", 5.0), option("also_five", 5.0), option("twelve", 12.0)}),
        Json::array({option("high", 47500.0)}));
}

MeasurementSettings settings(double voltage, double resistance, int frequency = 100, int rate = 10000) {
    return MeasurementSettings(rate, resistance, voltage, frequency);
}

}  // namespace

TEST(IvoraProduct, ShippedOptionsCoverExactlyTheKnownValues) {
    const Ivora product;
    const auto all = product.get_all_available_options();
    ASSERT_EQ(all.size(), 3u);
    std::set<double> voltages, resistances;
    for (const auto& option : all.at(Parameter::voltage).options) voltages.insert(option.value.get<double>());
    for (const auto& option : all.at(Parameter::sensitive).options) resistances.insert(option.value.get<double>());
    EXPECT_EQ(voltages, (std::set<double>{1.2, 3.3, 5.0, 12.0}));
    EXPECT_EQ(resistances, (std::set<double>{475.0, 4750.0, 47500.0}));

    for (const auto& [parameter, measurement_parameter] : all) {
        EXPECT_EQ(measurement_parameter.name, parameter);
        for (const auto& option : measurement_parameter.options) {
            EXPECT_FALSE(option.label_ru.empty() || option.label_en.empty()) << option.name;
            EXPECT_NE(option.label_ru, option.label_en) << option.name;
        }
    }
    // Every frequency is allowed by the hardware and gives the virtual measurer enough points.
    for (const auto& option : all.at(Parameter::frequency).options) {
        const double frequency = option.value[0], rate = option.value[1];
        EXPECT_LE(frequency, rate / 5) << option.name;
        EXPECT_GE(rate, 100);
        EXPECT_LE(rate, 2000000);
    }
    EXPECT_EQ(product.plot_parameters().ref_color, "#FF0000");
}

TEST(IvoraProduct, EveryShippedCombinationMapsBackToItsOptionsWithoutWarnings) {
    const Ivora product;
    const auto& all = product.mparams;
    const WarningLog log;
    for (const auto& frequency : all.at(Parameter::frequency).options) {
        for (const auto& voltage : all.at(Parameter::voltage).options) {
            for (const auto& sensitive : all.at(Parameter::sensitive).options) {
                const Ivora::Options chosen{{Parameter::frequency, frequency.name},
                                            {Parameter::voltage, voltage.name},
                                            {Parameter::sensitive, sensitive.name}};
                MeasurementSettings measured = IVMeasurerVirtual::default_settings();
                product.options_to_settings(chosen, measured);
                // Hardware reads voltages back through 32-bit floats.
                measured.max_voltage = static_cast<float>(measured.max_voltage);
                EXPECT_EQ(product.settings_to_options(measured), chosen);
                EXPECT_NE(product.adjust_plot_borders(measured).first, 0.0);
                EXPECT_NE(product.adjust_plot_borders(measured).second, 0.0);
            }
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join("\n").toStdString();
    // The virtual measurer's start settings are one of the combinations.
    EXPECT_EQ(product.settings_to_options(IVMeasurerVirtual::default_settings()).size(), 3u);
}

TEST(IvoraProduct, FrequencyMatchesThePairExactlyAndTheLastMatchWins) {
    const Ivora product(small_document());
    EXPECT_EQ(product.settings_to_options(settings(5.0, 47500.0)).at(Parameter::frequency), "b");
    const WarningLog log;
    EXPECT_EQ(product.settings_to_options(settings(5.0, 47500.0, 10000, 100)).count(Parameter::frequency), 1u);
    const auto none = product.settings_to_options(settings(5.0, 47500.0, 100, 10001));
    EXPECT_EQ(none.count(Parameter::frequency), 0u);
    EXPECT_EQ(log.messages(), QStringList{"Unknown device frequency and sampling rate 100 10001"});
}

TEST(IvoraProduct, ResistanceAndVoltageMatchWithinTheTolerance) {
    const Ivora product(small_document());
    using Name = std::optional<std::string>;
    struct Case {
        double voltage, resistance;
        Name voltage_name, sensitive_name;
        QStringList warnings;
    };
    const Case cases[] = {
        {5.009, 47500.4, "also_five", "high", {}},
        {5.02, 47500.6, {}, {}, {"Unknown device internal resistance 47500.6", "Unknown device max voltage 5.02"}},
        {12.0, 475.0, "twelve", {}, {"Unknown device internal resistance 475.0"}},
    };
    auto entry = [](const Ivora::Options& options, Parameter parameter) -> Name {
        const auto found = options.find(parameter);
        return found == options.end() ? Name{} : found->second;
    };
    for (const Case& c : cases) {
        const WarningLog log;
        const auto found = product.settings_to_options(settings(c.voltage, c.resistance));
        EXPECT_EQ(entry(found, Parameter::voltage), c.voltage_name) << c.voltage;
        EXPECT_EQ(entry(found, Parameter::sensitive), c.sensitive_name) << c.resistance;
        EXPECT_EQ(log.messages(), c.warnings) << c.voltage << " " << c.resistance;
    }
}

TEST(IvoraProduct, OptionsToSettingsChangesOnlyTheNamedFieldsInPlace) {
    const Ivora product(small_document());
    MeasurementSettings record = settings(3.3, 475.0, 1000, 100000);
    MeasurementSettings& returned = product.options_to_settings({{Parameter::voltage, "twelve"}}, record);
    EXPECT_EQ(&returned, &record);
    EXPECT_EQ(record, settings(12.0, 475.0, 1000, 100000));

    product.options_to_settings({{Parameter::frequency, "swapped"}, {Parameter::sensitive, "nothing"}}, record);
    EXPECT_EQ(record, settings(12.0, 475.0, 10000, 100));
}

TEST(IvoraProduct, PlotAndNoiseTables) {
    const Ivora product(small_document());
    struct Case {
        double voltage, resistance;
        Ivora::Pair scale, borders, noise;
    };
    const Case cases[] = {
        {5.0, 475.0, {6.0, 15.0}, {1.5, 5.0}, {0.6, 0.008}},
        {5.0, 4750.0, {6.0, 1.5}, {1.5, 0.5}, {0.3, 0.0005}},
        {1.2000000476837158, 47500.0, {1.5, 0.04}, {0.4, 0.05}, {0.3, 0.00005}},
        {12.0, 4750.0, {14.0, 2.8}, {4.0, 0.5}, {0.6, 0.0005}},
        {7.0, 4750.0, {8.4, 7.0 / 4750 * 1200}, {0.0, 0.5}, {0.35, 0.0005}},
        {7.0, 1000.0, {8.4, 8.4}, {0.0, 0.0}, {0.35, 2.375 / 1000}},
    };
    for (const Case& c : cases) {
        const MeasurementSettings s = settings(c.voltage, c.resistance);
        const auto scale = product.adjust_plot_scale(s);
        const auto borders = product.adjust_plot_borders(s);
        const auto noise = product.adjust_noise_amplitude(s);
        EXPECT_DOUBLE_EQ(scale.first, c.scale.first) << c.voltage << " " << c.resistance;
        EXPECT_DOUBLE_EQ(scale.second, c.scale.second) << c.voltage << " " << c.resistance;
        EXPECT_EQ(borders, c.borders) << c.voltage << " " << c.resistance;
        EXPECT_DOUBLE_EQ(noise.first, c.noise.first) << c.voltage << " " << c.resistance;
        EXPECT_DOUBLE_EQ(noise.second, c.noise.second) << c.voltage << " " << c.resistance;
    }
}

TEST(IvoraProduct, DocumentsThatFailTheSchemaRaiseInvalidJson) {
    Json missing_sensitive = small_document();
    missing_sensitive["options"].erase("sensitive");
    Json text_voltage = small_document();
    text_voltage["options"]["voltage"][0]["value"] = "5 V";
    Json short_pair = small_document();
    short_pair["options"]["frequency"][0]["value"] = {100};
    Json zero_resistance = small_document();
    zero_resistance["options"]["sensitive"][0]["value"] = 0;
    Json bad_color = small_document();
    bad_color["plot_parameters"]["ref_color"] = "red";
    Json huge_frequency = small_document();
    huge_frequency["options"]["frequency"][0]["value"] = {3e9, 1e10};  // beyond whole-number settings
    for (const Json& bad : {missing_sensitive, text_voltage, short_pair, zero_resistance, bad_color, huge_frequency}) {
        try {
            Ivora product(bad);
            FAIL() << dump_json(bad);
        } catch (const InvalidJson& error) {
            EXPECT_EQ(std::string(error.what()).rfind("Validation error: ", 0), 0u) << error.what();
            EXPECT_GT(std::string(error.what()).size(), std::string("Validation error: ").size());
        }
    }
    EXPECT_THROW((Ivora(Json::array())), ValueError);
}

TEST(IvoraProduct, MissingKeysUnderAPermissiveSchemaRaiseKeyError) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("product/doc"));
    QFile schema(folder.filePath("product/doc/ivora_schema.json"));
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    schema.write("{}");
    schema.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());

    Json no_plot = small_document();
    no_plot.erase("plot_parameters");
    Json no_label = small_document();
    no_label["options"]["voltage"][0].erase("label_en");
    Json bad_pair = small_document();
    bad_pair["options"]["frequency"][0]["value"] = "100";
    try {
        Ivora product(no_plot);
        ADD_FAILURE();
    } catch (const KeyError& error) {
        EXPECT_NE(std::string(error.what()).find("plot_parameters"), std::string::npos) << error.what();
    }
    EXPECT_THROW(Ivora{no_label}, KeyError);
    EXPECT_THROW(Ivora{bad_pair}, ValueError);
    // Without the default option file in this folder.
    EXPECT_THROW(Ivora{}, OsError);
    QDir::setCurrent(previous);
}
