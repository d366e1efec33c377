// Settings INI file: round trip, value forms, the exact file text, bad files.
#include "settings/settings.h"

#include "core/errors.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace ivora {
namespace {

class SettingsFile : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    QString write_file(const QString& name, const QByteArray& text) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QFile::WriteOnly));
        file.write(text);
        return path(name);
    }

    static QByteArray read_file(const QString& file_path) {
        QFile file(file_path);
        EXPECT_TRUE(file.open(QFile::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir;
};

template <typename Kind, typename Operation>
void expect_error(Operation operation, const std::string& message) {
    try {
        operation();
        FAIL() << "no error, expected: " << message;
    } catch (const Kind& error) {
        EXPECT_EQ(error.what(), message);
    }
}

TEST_F(SettingsFile, ExampleIsWrittenLineForLine) {
    Settings settings;
    settings.set_measurement_settings(MeasurementSettings(10000, 475.0, 5.0, 100));
    settings.export_(nullptr, path("example.ini"));
    EXPECT_EQ(read_file(path("example.ini")),
              "[%General]\n"
              "auto_mode=false\n"
              "frequency=100, 10000\n"
              "hide_curve_a=false\n"
              "hide_curve_b=false\n"
              "internal_resistance=475.00\n"
              "key_next_pin=\"Right; PgDown\"\n"
              "key_previous_pin=\"Left; PgUp\"\n"
              "key_record=\"Space; Return; Enter\"\n"
              "max_voltage=5.00\n"
              "min_lift_time=0.15\n"
              "min_steady_time=0.15\n"
              "open_hold_time=3.00\n"
              "score_threshold=0.50\n"
              "sound_enabled=false\n"
              "steadiness_threshold=0.05\n"
              "steady_turns=4\n"
              "work_mode=Compare\n"
              "write_open_hold_time=5.00\n");
}

TEST_F(SettingsFile, WrittenSettingsReadBackEqual) {
    const MeasurementSettings measurement(20000, 4750.0, 1.2, 1000);
    for (const WorkMode mode : {WorkMode::compare, WorkMode::write, WorkMode::test}) {
        Settings written;
        written.set_measurement_settings(measurement);
        written.score_threshold = 0.35;
        written.fail_threshold = 0.8;
        written.sound_enabled = true;
        written.hide_curve_b = true;
        written.work_mode = mode;
        written.auto_mode = true;
        written.steady_turns = 7;
        written.steadiness_threshold = 0.08;
        written.open_hold_time = 1.25;
        written.min_steady_time = 0.3;
        written.min_lift_time = 0.25;
        written.write_open_hold_time = 7.5;
        written.pick_settings_per_pin = mode == WorkMode::write;
        written.key_bindings.set_keys(KeyBindings::Command::record, {QKeySequence(Qt::Key_F9)});
        written.key_bindings.set_keys(KeyBindings::Command::next_pin, {QKeySequence(Qt::Key_Space)});
        const QString file = path(QString("round_trip_%1.ini").arg(to_string(mode)));
        written.export_(nullptr, file);

        Settings read;
        read.import_(nullptr, file);
        EXPECT_EQ(read.measurement_settings(), measurement);
        EXPECT_DOUBLE_EQ(read.score_threshold, 0.35);
        EXPECT_EQ(read.fail_threshold, 0.8);
        EXPECT_TRUE(read.sound_enabled);
        EXPECT_FALSE(read.hide_curve_a);
        EXPECT_TRUE(read.hide_curve_b);
        EXPECT_EQ(read.work_mode, mode);
        EXPECT_TRUE(read.auto_mode);
        EXPECT_EQ(read.steady_turns, 7);
        EXPECT_DOUBLE_EQ(read.steadiness_threshold, 0.08);
        EXPECT_DOUBLE_EQ(read.open_hold_time, 1.25);
        EXPECT_DOUBLE_EQ(read.min_steady_time, 0.3);
        EXPECT_DOUBLE_EQ(read.min_lift_time, 0.25);
        EXPECT_DOUBLE_EQ(read.write_open_hold_time, 7.5);
        EXPECT_EQ(read.pick_settings_per_pin, mode == WorkMode::write);
        EXPECT_EQ(read.key_bindings, written.key_bindings);
        EXPECT_EQ(read.key_bindings.keys(KeyBindings::Command::next_pin), QList<QKeySequence>{Qt::Key_Space});
        EXPECT_EQ(read.settings(), nullptr) << "import_ must not bind the file";
    }
}

TEST(SettingsValues, TwoDecimalsRoundFromTheExactValue) {
    const std::pair<double, const char*> cases[] = {
        {0.125, "0.12"}, {0.5, "0.50"}, {0.375, "0.38"}, {475.0, "475.00"}, {47500.0, "47500.00"}, {0.0, "0.00"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(float_to_str(value), text) << value;
}

TEST(SettingsValues, AFileLeavingMeasurementSettingsOutKeepsThePresentOnes) {
    const MeasurementSettings present(100000, 475.0, 5.0, 100);
    Settings partial;
    partial.max_voltage = 12.0;
    EXPECT_EQ(partial.measurement_settings_over(present), MeasurementSettings(100000, 475.0, 12.0, 100));
    partial.frequency = std::make_pair(10, 10000);
    partial.internal_resistance = 47500.0;
    EXPECT_EQ(partial.measurement_settings_over(present), MeasurementSettings(10000, 47500.0, 12.0, 10));
    EXPECT_EQ(Settings().measurement_settings_over(present), present);
}

TEST_F(SettingsFile, FlagsAreTrueOnlyForTheWordTrue) {
    const std::pair<const char*, bool> cases[] = {
        {"TRUE", true}, {"True", true}, {"true", true}, {"1", false}, {"yes", false}, {"false", false},
    };
    int index = 0;
    for (const auto& [text, expected] : cases) {
        const QString file = write_file(QString("flag_%1.ini").arg(index++),
                                        QByteArray("[%General]\nscore_threshold=0.50\nsound_enabled=") + text + "\n");
        Settings settings;
        settings.import_(nullptr, file);
        EXPECT_EQ(settings.sound_enabled, expected) << text;
    }
    EXPECT_TRUE(to_bool(QVariant(true)));
    EXPECT_FALSE(to_bool(QVariant(0)));
}

TEST_F(SettingsFile, MissingOptionalKeysTakeTheirDefaults) {
    Settings settings;
    settings.max_voltage = 3.3;
    settings.sound_enabled = true;
    settings.work_mode = WorkMode::test;
    settings.fail_threshold = 0.9;
    settings.auto_mode = true;
    settings.steady_turns = 9;
    settings.open_hold_time = 0.1;
    settings.min_steady_time = 1.0;
    settings.write_open_hold_time = 1.0;
    settings.pick_settings_per_pin = false;
    settings.operator_name = "Петров";
    settings.set_history_url("postgresql://bench@db.shop/history");
    settings.import_(nullptr, write_file("minimal.ini", "[%General]\nscore_threshold=0.25\n"));
    const Settings defaults;
    EXPECT_EQ(settings.auto_mode, defaults.auto_mode);
    EXPECT_EQ(settings.steady_turns, defaults.steady_turns);
    EXPECT_DOUBLE_EQ(settings.steadiness_threshold, defaults.steadiness_threshold);
    EXPECT_DOUBLE_EQ(settings.open_hold_time, defaults.open_hold_time);
    // Files older than the auto mode's times.
    EXPECT_DOUBLE_EQ(settings.min_steady_time, defaults.min_steady_time);
    EXPECT_DOUBLE_EQ(settings.write_open_hold_time, defaults.write_open_hold_time);
    EXPECT_FALSE(settings.pick_settings_per_pin.has_value());  // follows the auto mode
    EXPECT_EQ(settings.key_bindings, defaults.key_bindings);   // files older than the bench keys
    EXPECT_FALSE(settings.max_voltage.has_value());
    EXPECT_FALSE(settings.fail_threshold.has_value());  // files older than the fail threshold
    EXPECT_FALSE(settings.frequency.has_value());
    EXPECT_FALSE(settings.sound_enabled);
    EXPECT_EQ(settings.work_mode, WorkMode::compare);
    EXPECT_DOUBLE_EQ(settings.score_threshold, 0.25);
    EXPECT_THROW(settings.measurement_settings(), ValueError);
    EXPECT_TRUE(settings.operator_name.isEmpty());
    EXPECT_TRUE(settings.history_url().isEmpty());
}

TEST_F(SettingsFile, HistoryKeysRoundTripAndNeverKeepAPassword) {
    Settings written;
    written.operator_name = "Иванова";
    EXPECT_TRUE(written.set_history_url(" postgresql://bench:s3cret@db.shop:5433/history "));
    written.export_(nullptr, path("history.ini"));
    const QByteArray text = read_file(path("history.ini"));
    EXPECT_FALSE(text.contains("s3cret"));

    Settings read;
    read.import_(nullptr, path("history.ini"));
    EXPECT_EQ(read.operator_name, "Иванова");
    EXPECT_EQ(read.history_url(), "postgresql://bench@db.shop:5433/history");

    // A password typed into the file by hand does not survive a save.
    read.import_(nullptr, write_file("by_hand.ini",
                                     "[%General]\nscore_threshold=0.5\n"
                                     "history_url=postgresql://u:pw@h/db\n"));
    EXPECT_EQ(read.history_url(), "postgresql://u@h/db");

    EXPECT_FALSE(read.set_history_url("/var/lib/bench/history.sqlite"));
    EXPECT_EQ(read.history_url(), "/var/lib/bench/history.sqlite");
    EXPECT_THROW(read.set_history_url("ftp://h/db"), ValueError);
}

TEST_F(SettingsFile, SteadyTurnsAreAWholeNumberOfTwoOrMore) {
    int index = 0;
    for (const char* text : {"1", "0", "-3", "2.5", "four"}) {
        const QString file = write_file(QString("turns_%1.ini").arg(index++),
                                        QByteArray("[%General]\nscore_threshold=0.50\nsteady_turns=") + text + "\n");
        Settings settings;
        EXPECT_THROW(settings.import_(nullptr, file), ValueError) << text;
    }
}

TEST_F(SettingsFile, MissingFileIsNamed) {
    const QString missing = path("missing.ini");
    Settings settings;
    expect_error<LookupError>([&] { settings.import_(nullptr, missing); },
                              "Settings file not found: " + missing.toStdString());
    expect_error<LookupError>([&] { settings.read(nullptr, missing); },
                              "Settings file not found: " + missing.toStdString());
    EXPECT_FALSE(QFile::exists(missing));
}

// A file far larger than any settings file is refused before it is read,
// however it is opened; one just within the limit is read.
TEST_F(SettingsFile, FilesAboveOneMegabyteAreRefusedUnread) {
    const QByteArray head("[%General]\nscore_threshold=0.75\n");
    const QByteArray filler = "; " + QByteArray(98, 'x') + "\n";
    QByteArray text = head;
    while (text.size() + filler.size() <= (1 << 20)) text += filler;
    const QString within = write_file("within.ini", text);
    Settings settings;
    settings.import_(nullptr, within);
    EXPECT_DOUBLE_EQ(settings.score_threshold, 0.75);

    const QString above = write_file("above.ini", text + "x=1\n" + filler);
    const std::string message =
        "Файл настроек " + above.toStdString() + " больше 1 МБ: это не файл настроек программы.";
    Settings other;
    expect_error<SettingsFileError>([&] { other.import_(nullptr, above); }, message);
    expect_error<SettingsFileError>([&] { other.read(nullptr, above); }, message);
    QSettings store(above, QSettings::IniFormat);
    expect_error<SettingsFileError>([&] { other.import_(&store); }, message);
    EXPECT_NE(other.score_threshold, 0.75);
}

TEST_F(SettingsFile, MissingThresholdKeepsTheKeysReadBeforeIt) {
    const QString file = write_file("no_threshold.ini", "[%General]\nfrequency=1000, 100000\nmax_voltage=12.00\n");
    Settings settings;
    expect_error<RuntimeError>([&] { settings.import_(nullptr, file); },
                               "Parameter \"score_threshold\" missed in config file: '" + file.toStdString() + "'");
    EXPECT_EQ(settings.frequency, std::make_pair(1000, 100000));
    EXPECT_EQ(settings.max_voltage, 12.0);
}

TEST_F(SettingsFile, BadValuesAreRefusedWithTheirKey) {
    const std::pair<const char*, const char*> cases[] = {
        {"frequency=100\n", "frequency"},
        {"frequency=100, 10000, 5\n", "frequency"},
        {"frequency=100, fast\n", "frequency"},
        {"max_voltage=high\n", "max_voltage"},
    };
    int index = 0;
    for (const auto& [line, key] : cases) {
        const QString file =
            write_file(QString("bad_%1.ini").arg(index++), QByteArray("[%General]\nscore_threshold=0.50\n") + line);
        Settings settings;
        try {
            settings.import_(nullptr, file);
            ADD_FAILURE() << line;
        } catch (const ValueError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("Parameter \"") + key + "\""), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(SettingsFile, UnknownWorkModeIsALookupFailure) {
    const QString file = write_file("mode.ini", "[%General]\nscore_threshold=0.50\nwork_mode=compare\n");
    Settings settings;
    EXPECT_THROW(settings.import_(nullptr, file), LookupError);
}

TEST_F(SettingsFile, StoreErrorsComeAfterTheFieldsAreRead) {
    const QString malformed = write_file("malformed.ini", "[%General]\nscore_threshold=0.75\nsound_enabled\n");
    Settings settings;
    QSignalSpy changed(&settings, &SettingsHandler::changed);
    expect_error<SettingsFileError>([&] { settings.import_(nullptr, malformed); },
                                    "Can't import settings from \"" + malformed.toStdString() + "\": Format error");
    EXPECT_DOUBLE_EQ(settings.score_threshold, 0.75);
    EXPECT_EQ(changed.count(), 2);

    // A store on a directory keeps its unsaved keys but fails on its file.
    QTemporaryDir directory;
    QSettings store(directory.path(), QSettings::IniFormat);
    store.setValue("General/score_threshold", "0.50");
    expect_error<RuntimeError>([&] { settings.read(&store); },
                               "Can't read settings from \"" + directory.path().toStdString() + "\": Access error");
}

TEST_F(SettingsFile, WriteFailuresAreReported) {
    QTemporaryDir directory;
    Settings settings;
    expect_error<SettingsFileError>(
        [&] { settings.export_(nullptr, directory.path()); },
        "Can't export settings to \"" + directory.path().toStdString() + "\": Is a directory");
    // The device guard must not take a failed save for a lost device.
    DeviceErrorsHandler guard;
    EXPECT_THROW(guard.run([&] { settings.export_(nullptr, directory.path()); }), SettingsFileError);
    EXPECT_TRUE(guard.all_ok());

    Settings bound;
    expect_error<SettingsFileError>(
        [&] { bound.write(nullptr, directory.path()); },
        "Can't write settings to \"" + directory.path().toStdString() + "\": Is a directory");
}

TEST(SettingsSources, NoSourceIsRefused) {
    Settings settings;
    expect_error<ValueError>([&] { settings.import_(); }, "Settings file not given");
    expect_error<ValueError>([&] { settings.export_(); }, "Settings file not given");
    expect_error<ValueError>([&] { settings.read(); }, "Settings file not given");

    SettingsHandler handler;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "ivora-test", "unused");
    expect_error<NotImplementedError>([&] { handler.export_(&store); }, "Write not implemented");
}

TEST_F(SettingsFile, BoundFileIsWrittenAndReadAgain) {
    const QString file = path("bound.ini");
    Settings settings;
    settings.score_threshold = 0.2;
    settings.write(nullptr, file);
    EXPECT_EQ(settings.settings_path(), file);

    Settings other;
    other.score_threshold = 0.9;
    other.work_mode = WorkMode::write;
    other.export_(nullptr, file);
    QSignalSpy changed(&settings, &SettingsHandler::changed);
    settings.sync();
    EXPECT_DOUBLE_EQ(settings.score_threshold, 0.9);
    EXPECT_EQ(settings.work_mode, WorkMode::write);
    EXPECT_EQ(changed.count(), 2);

    settings.set_settings_path({});
    EXPECT_EQ(settings.settings(), nullptr);
    settings.set_settings_path(file);
    EXPECT_EQ(settings.settings_path(), file);
}

TEST(SettingsEditorScope, ChangedOnlyWhenTheLastScopeCloses) {
    Settings settings;
    QSignalSpy changed(&settings, &SettingsHandler::changed);
    {
        SettingsEditor outer(settings);
        { SettingsEditor inner(settings); }
        EXPECT_EQ(changed.count(), 0);
    }
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace ivora
