// Hands-free probing in the main window: the "Авто" action switches the probe,
// the steadiness bar and the state show only while it is on, and settings
// files carry its switch and parameters both ways.
#include "window_fixture.h"

#include "fake_dialogs.h"
#include "session/auto_probe.h"
#include "settings/settings.h"
#include "views/steadiness_indicator.h"

#include <QLabel>
#include <QTemporaryDir>

namespace ivora::test_support {
namespace {

class WindowAuto : public WindowTest {
protected:
    void SetUp() override {
        build({scripted()});
        probe = std::make_unique<AutoProbe>(*session, std::make_unique<IVCComparator>(),
                                            ContactDetectorParameters{4, 0.15, 3.0});
        bench_settings->attach_auto_probe(*probe);
        window->attach_auto_probe(*probe);
    }

    QLabel* state_label() const { return window->findChild<QLabel*>("contact_state_label"); }

    FakeDialogs fake;
    QTemporaryDir directory;
    std::unique_ptr<AutoProbe> probe;
};

TEST_F(WindowAuto, ActionSwitchesTheProbeAndItsFeedback) {
    QAction* toggle = window->auto_mode_action();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(window->steadiness_indicator()->isVisible());
    EXPECT_FALSE(state_label()->isVisible());

    toggle->trigger();
    EXPECT_TRUE(probe->enabled());
    EXPECT_TRUE(window->steadiness_indicator()->isVisible());
    EXPECT_EQ(state_label()->text(), "Авто: нет контакта");

    probe->set_enabled(false);
    EXPECT_FALSE(toggle->isChecked()) << "the probe switching itself off unchecks the action";
    EXPECT_FALSE(window->steadiness_indicator()->isVisible());
}

TEST_F(WindowAuto, SettingsFilesAndTheDialogCarryTheSwitchAndParameters) {
    Settings written;
    written.set_measurement_settings(IVMeasurerVirtual::default_settings());
    written.auto_mode = true;
    written.steady_turns = 6;
    written.steadiness_threshold = 0.2;
    written.open_hold_time = 1.5;
    written.write_open_hold_time = 8.0;
    const QString loaded_path = directory.filePath("auto.ini");
    written.export_(nullptr, loaded_path);
    fake.file_names = {loaded_path};
    click_settings_button("load_settings_push_button");
    click_settings_button("apply_settings_push_button");
    EXPECT_TRUE(window->auto_mode_action()->isChecked());
    EXPECT_EQ(probe->parameters().steady_turns, 6);
    EXPECT_DOUBLE_EQ(probe->parameters().steadiness_threshold, 0.2);
    EXPECT_DOUBLE_EQ(probe->parameters().open_hold_time, 1.5);
    EXPECT_DOUBLE_EQ(probe->parameters().write_open_hold_time, 8.0);
    EXPECT_DOUBLE_EQ(probe->parameters().min_steady_time, Settings().min_steady_time);

    // The dialog shows the loaded values; what the operator edits there is applied and saved.
    const AutoModeFields shown = window->settings_window().edited_auto_mode_fields();
    EXPECT_EQ(shown.steady_turns, 6);
    EXPECT_DOUBLE_EQ(shown.steadiness_threshold, 0.2);
    EXPECT_DOUBLE_EQ(shown.open_hold_time, 1.5);
    EXPECT_DOUBLE_EQ(shown.write_open_hold_time, 8.0);
    window->settings_window().show_auto_mode_fields({3, 0.1, 2.0, 0.2, 0.3, 4.0});
    click_settings_button("apply_settings_push_button");
    EXPECT_EQ(probe->parameters().steady_turns, 3);
    EXPECT_DOUBLE_EQ(probe->parameters().steadiness_threshold, 0.1);
    EXPECT_DOUBLE_EQ(probe->parameters().open_hold_time, 2.0);
    EXPECT_DOUBLE_EQ(probe->parameters().min_steady_time, 0.2);
    EXPECT_DOUBLE_EQ(probe->parameters().min_lift_time, 0.3);
    EXPECT_DOUBLE_EQ(probe->parameters().write_open_hold_time, 4.0);
    const QString saved_path = directory.filePath("saved.ini");
    fake.file_names = {saved_path};
    click_settings_button("save_settings_push_button");
    Settings saved;
    saved.import_(nullptr, saved_path);
    EXPECT_TRUE(saved.auto_mode);
    EXPECT_EQ(saved.steady_turns, 3);
    EXPECT_DOUBLE_EQ(saved.steadiness_threshold, 0.1);
    EXPECT_DOUBLE_EQ(saved.open_hold_time, 2.0);
    EXPECT_DOUBLE_EQ(saved.min_steady_time, 0.2);
    EXPECT_DOUBLE_EQ(saved.min_lift_time, 0.3);
    EXPECT_DOUBLE_EQ(saved.write_open_hold_time, 4.0);
}

}  // namespace
}  // namespace ivora::test_support
