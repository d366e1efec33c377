// The bench's settings file without a window: a saved file brings the bench
// back after changes, the rule that applies a loaded file whole only under its
// own threshold, refused files, a device lost while applying, and the parts
// with settings of their own.
#include "session/bench_settings.h"
#include "session/pin_writer.h"

#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "scripted_measurer.h"
#include "session/auto_probe.h"
#include "session/bench_session.h"
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace ivora::test_support {
namespace {

// Keeps an operator name in the file, as the test history does.
class OperatorPart : public SettingsPart {
public:
    void store_in(Settings& settings) override { settings.operator_name = name; }
    void take_from(const Settings& settings) override { name = settings.operator_name; }
    QString name;
};

class BenchSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        measurer->set_name("test");
        session = std::make_unique<BenchSession>(
            std::make_unique<MeasurementSystem>(std::vector<std::shared_ptr<IVMeasurerBase>>{measurer}),
            std::make_unique<Ivora>(), std::make_unique<IVCComparator>());
        session->start();
        probe =
            std::make_unique<AutoProbe>(*session, std::make_unique<IVCComparator>(), auto_probe_parameters(Settings()));
        settings = std::make_unique<BenchSettings>(*session);
        settings->attach_auto_probe(*probe);
        settings->add_part(part);
    }

    QString write_file(double threshold, WorkMode mode = WorkMode::write) {
        Settings file;
        file.set_measurement_settings(MeasurementSettings(100000, 4750, 3.3, 1000));
        file.score_threshold = threshold;
        file.work_mode = mode;
        file.hide_curve_a = true;
        file.operator_name = "Иванов";
        const QString path = directory.filePath("file.ini");
        file.export_(nullptr, path);
        return path;
    }

    QTemporaryDir directory;
    std::shared_ptr<ScriptedMeasurer> measurer = std::make_shared<ScriptedMeasurer>();
    std::unique_ptr<BenchSession> session;
    std::unique_ptr<AutoProbe> probe;
    OperatorPart part;
    std::unique_ptr<BenchSettings> settings;
};

TEST_F(BenchSettingsTest, SavedFileBringsTheBenchBackAfterChanges) {
    const MeasurementSettings saved(10000, 47500, 12, 100);
    session->loop().apply_settings(saved);
    session->set_work_mode(WorkMode::test);
    session->loop().set_sound_enabled(true);
    settings->set_curve_hidden(1, true);
    probe->set_enabled(true);
    part.name = "Петров";
    SettingsFields edited = settings->fields_in_use();
    edited.threshold = 0.65;
    edited.fail_threshold = 0.9;
    edited.key_bindings.set_keys(KeyBindings::Command::record, {QKeySequence(Qt::Key_F9)});
    edited.auto_mode = {6, 0.2, 1.5, 0.3, 0.25, 7.5};
    edited.pick_settings_per_pin = false;
    const QString path = directory.filePath("bench.ini");
    settings->save_file(path, edited);
    EXPECT_DOUBLE_EQ(session->threshold(), 0.5) << "saving applies nothing";

    session->loop().apply_settings(IVMeasurerVirtual::default_settings());
    session->set_work_mode(WorkMode::compare);
    session->loop().set_sound_enabled(false);
    settings->set_curve_hidden(1, false);
    probe->set_enabled(false);
    part.name.clear();

    const SettingsFields loaded = settings->load_file(path);
    EXPECT_DOUBLE_EQ(loaded.threshold, 0.65);
    EXPECT_EQ(loaded.fail_threshold, 0.9);
    EXPECT_EQ(loaded.key_bindings, edited.key_bindings);
    EXPECT_EQ(loaded.auto_mode.steady_turns, 6);
    EXPECT_EQ(loaded.pick_settings_per_pin, false);
    EXPECT_EQ(session->work_mode(), WorkMode::compare) << "loading applies nothing";
    settings->apply(loaded);
    EXPECT_EQ(measurer->settings, saved);
    EXPECT_EQ(session->work_mode(), WorkMode::test);
    EXPECT_TRUE(session->loop().sound_enabled());
    EXPECT_TRUE(settings->curve_hidden(1));
    EXPECT_FALSE(settings->curve_hidden(0));
    EXPECT_DOUBLE_EQ(session->threshold(), 0.65);
    EXPECT_DOUBLE_EQ(session->fail_threshold(), 0.9);
    EXPECT_EQ(settings->key_bindings(), edited.key_bindings);
    EXPECT_TRUE(probe->enabled());
    EXPECT_EQ(probe->parameters().steady_turns, 6);
    EXPECT_DOUBLE_EQ(probe->parameters().open_hold_time, 1.5);
    EXPECT_DOUBLE_EQ(probe->parameters().min_steady_time, 0.3);
    EXPECT_DOUBLE_EQ(probe->parameters().min_lift_time, 0.25);
    EXPECT_DOUBLE_EQ(probe->parameters().write_open_hold_time, 7.5);
    // Chosen off: the auto mode switched on again does not pick.
    EXPECT_EQ(session->pin_writer().choice(), false);
    EXPECT_FALSE(session->pin_writer().picks_settings());
    EXPECT_EQ(part.name, "Петров");
}

TEST_F(BenchSettingsTest, LoadedFileAppliesWholeOnlyUnderItsOwnThreshold) {
    struct Case {
        double in_file;
        double in_field;
        bool whole;
    };
    const Case cases[] = {{0.35, 0.40, false}, {0.35, 0.35, true}, {0.07, 0.07, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in_file);
        session->set_work_mode(WorkMode::compare);
        settings->set_curve_hidden(0, false);
        SettingsFields fields = settings->load_file(write_file(c.in_file));
        fields.threshold = c.in_field;
        settings->apply(fields);
        EXPECT_EQ(session->work_mode(), c.whole ? WorkMode::write : WorkMode::compare);
        EXPECT_EQ(settings->curve_hidden(0), c.whole);
        EXPECT_DOUBLE_EQ(session->threshold(), c.whole ? c.in_file : c.in_field);
    }
}

TEST_F(BenchSettingsTest, OpeningTheDialogForgetsALoadedFile) {
    settings->load_file(write_file(0.35));
    SettingsFields fields = settings->fields_in_use();
    EXPECT_DOUBLE_EQ(fields.threshold, 0.5);
    fields.threshold = 0.35;
    settings->apply(fields);
    EXPECT_EQ(session->work_mode(), WorkMode::compare) << "only the fields are applied";
    EXPECT_DOUBLE_EQ(session->threshold(), 0.35);
}

TEST_F(BenchSettingsTest, RefusedFileLeavesTheLoadedOneInPlace) {
    const QString good = write_file(0.35);
    settings->load_file(good);
    const QString bad = directory.filePath("bad.ini");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[%General]\nfrequency=1234, 99\nscore_threshold=0.50\nwork_mode=Compare\n");
    file.close();
    EXPECT_ANY_THROW(settings->load_file(bad));
    EXPECT_ANY_THROW(settings->load_file(directory.filePath("missing.ini")));
    SettingsFields fields = settings->fields_in_use();
    settings->load_file(good);
    EXPECT_ANY_THROW(settings->load_file(bad));
    fields.threshold = 0.35;
    settings->apply(fields);
    EXPECT_EQ(session->work_mode(), WorkMode::write) << "the good file applies";
}

TEST_F(BenchSettingsTest, LostDeviceFailsTheApplyAfterTheRestIsApplied) {
    SettingsFields fields = settings->load_file(write_file(0.35));
    measurer->broken = true;
    measurer->reconnect_result = false;
    EXPECT_ANY_THROW(settings->apply(fields));
    EXPECT_EQ(measurer->settings, IVMeasurerVirtual::default_settings());
    EXPECT_EQ(session->work_mode(), WorkMode::write);
    EXPECT_TRUE(settings->curve_hidden(0));
    EXPECT_DOUBLE_EQ(session->threshold(), 0.35);
    EXPECT_EQ(part.name, "Иванов");
    EXPECT_ANY_THROW(settings->save_file(directory.filePath("lost.ini"), fields));
    EXPECT_FALSE(QFile::exists(directory.filePath("lost.ini")));
}

}  // namespace
}  // namespace ivora::test_support
