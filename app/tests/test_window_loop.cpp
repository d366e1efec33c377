// The main window's measurement loop driven for real, offscreen: live curves
// and score, option buttons and the settings change protocol, the disconnected
// state with reconnection, and the curve controls.
#include "window_fixture.h"

#include "feedback/score_wrapper.h"
#include "settings/low_settings_panel.h"

#include <QRadioButton>
#include <QRegularExpression>

namespace ivora::test_support {
namespace {

using Parameter = Ivora::Parameter;

class WindowLoop : public WindowTest {};

TEST_F(WindowLoop, TwoVirtualMeasurersShowLiveCurvesAndScore) {
    auto test = std::make_shared<IVMeasurerVirtual>();
    test->nominal = 1000;
    build({test, std::make_shared<IVMeasurerVirtual>()});
    ASSERT_TRUE(run_until([&] { return window->test_curve()->get_curve() && window->reference_curve()->get_curve(); }));
    // A closed loop: one point more than the curve has.
    EXPECT_EQ(window->test_curve()->dataSize(), IVMeasurerVirtual::normal_num_points + 1);
    EXPECT_EQ(window->reference_curve()->dataSize(), IVMeasurerVirtual::normal_num_points + 1);
    // 1 kOhm against 100 Ohm differ clearly: a percentage in the bad colour.
    EXPECT_EQ(score_colour(), QColor(ScoreWrapper::bad_color)) << score_label()->text().toStdString();
    EXPECT_TRUE(score_label()->text().contains(QRegularExpression("^\\d+%$"))) << score_label()->text().toStdString();
    EXPECT_EQ(window->windowTitle(), version_title());
    EXPECT_TRUE(action("freeze_curve_b_action")->isEnabled());
}

TEST_F(WindowLoop, OptionButtonsCarryLabelsAndShowMeasurerSettings) {
    build({std::make_shared<IVMeasurerVirtual>()});
    const Ivora product;
    const auto checked = product.settings_to_options(IVMeasurerVirtual::default_settings());
    for (const auto& [parameter, description] : product.mparams) {
        for (const auto& option : description.options) {
            QRadioButton* button = window->option_button(parameter, option.name);
            ASSERT_NE(button, nullptr) << option.name;
            EXPECT_EQ(button->text(), QString::fromStdString(option.label_ru));
            const auto expected = checked.find(parameter);
            EXPECT_EQ(button->isChecked(), expected != checked.end() && expected->second == option.name) << option.name;
        }
    }
    // The plot is scaled for the measurer's settings (5 V, 475 Ohm).
    EXPECT_EQ(plot()->get_scale(), std::make_pair(6.0, 15.0));
}

TEST_F(WindowLoop, EnglishInterfaceLabelsOptionsInEnglish) {
    set_application_language(Language::en);
    build({scripted()});
    set_application_language(Language::ru);
    const Ivora product;
    for (const auto& [parameter, description] : product.mparams) {
        for (const auto& option : description.options)
            EXPECT_EQ(window->option_button(parameter, option.name)->text(), QString::fromStdString(option.label_en));
    }
}

TEST_F(WindowLoop, OneMeasurerLeavesCurveBEmptyAndShowsDash) {
    auto measurer = scripted();
    build({measurer});
    finish_and_wait({measurer.get()});
    finish_and_wait({measurer.get()});
    EXPECT_EQ(shown_number(window->test_curve()), 2);
    EXPECT_FALSE(window->reference_curve()->get_curve());
    EXPECT_EQ(score_colour(), QColor(ScoreWrapper::good_color));
    EXPECT_TRUE(score_label()->text() == "-") << score_label()->text().toStdString();
    EXPECT_FALSE(action("freeze_curve_b_action")->isEnabled());
    EXPECT_FALSE(action("hide_curve_b_action")->isEnabled());
}

TEST_F(WindowLoop, OptionClickDropsOneMeasurementThenRescales) {
    auto measurer = scripted();
    build({measurer});
    finish_and_wait({measurer.get()});
    ASSERT_EQ(shown_number(window->test_curve()), 1);
    const Ivora product;
    const std::string twelve_volts =
        product.settings_to_options(MeasurementSettings(10000, 475, 12, 100)).at(Parameter::voltage);
    window->option_button(Parameter::voltage, twelve_volts)->click();
    EXPECT_EQ(measurer->settings.max_voltage, 12.0);

    finish_and_wait({measurer.get()});
    EXPECT_EQ(shown_number(window->test_curve()), 1) << "the first measurement after the change is dropped";
    EXPECT_EQ(plot()->get_scale(), std::make_pair(6.0, 15.0));

    finish_and_wait({measurer.get()});
    EXPECT_EQ(shown_number(window->test_curve()), 3);
    EXPECT_EQ(plot()->get_scale(), std::make_pair(14.0, 28.0));
    EXPECT_EQ(plot()->get_min_borders(), std::make_pair(4.0, 5.0));
}

TEST_F(WindowLoop, SettingsMatchingNoOptionLeaveButtonsUnchecked) {
    auto measurer = scripted();
    measurer->settings.probe_signal_frequency = 12345;
    build({measurer});
    const Ivora product;
    for (const auto& option : product.mparams.at(Parameter::frequency).options) {
        EXPECT_FALSE(window->option_button(Parameter::frequency, option.name)->isChecked()) << option.name;
    }
}

TEST_F(WindowLoop, LostMeasurerDisconnectsAndComesBackWithCheckedOptions) {
    auto measurer = std::make_shared<IVMeasurerVirtualBad>("", "", false, 0.0);
    build({measurer});
    ASSERT_TRUE(run_until([&] { return window->test_curve()->get_curve().has_value(); }));
    const Ivora product;
    const std::string twelve_volts =
        product.settings_to_options(MeasurementSettings(10000, 475, 12, 100)).at(Parameter::voltage);
    window->option_button(Parameter::voltage, twelve_volts)->click();

    measurer->fail_chance = 1.0;
    ASSERT_TRUE(run_until([&] { return plot()->center_text().has_value(); }));
    const QStringList lines = plot()->center_text()->split('\n');
    EXPECT_EQ(lines.first(), "НЕТ ПОДКЛЮЧЕНИЯ");
    EXPECT_EQ(lines.size(), 2) << "the reason of the loss stands under the title";
    EXPECT_FALSE(window->connected());
    EXPECT_FALSE(window->test_curve()->get_curve());
    EXPECT_TRUE(score_label()->text() == "-");

    measurer->fail_chance = 0.0;  // plugged in again; reopening resets the device's settings
    ASSERT_TRUE(run_until([&] { return window->connected(); }, 10000));
    EXPECT_FALSE(plot()->center_text());
    EXPECT_EQ(measurer->get_settings().max_voltage, 12.0);
    ASSERT_TRUE(run_until([&] { return window->test_curve()->get_curve().has_value(); }));
}

TEST_F(WindowLoop, MeasurerMissingAtStartOpensDisconnectedAndReconnects) {
    auto measurer = scripted();
    measurer->broken = true;
    measurer->reconnect_result = false;
    build({measurer});
    ASSERT_TRUE(run_until([&] { return plot()->center_text().has_value(); }));
    EXPECT_EQ(*plot()->center_text(), "НЕТ ПОДКЛЮЧЕНИЯ\nDevice is not connected") << "the reason under the words";
    EXPECT_EQ(window->parameter_panel().label("Различие")->text().trimmed(), "Различие: -");
    measurer->reconnect_result = true;
    ASSERT_TRUE(run_until([&] { return window->connected(); }));
    finish_and_wait({measurer.get()});
    EXPECT_EQ(shown_number(window->test_curve()), 0) << "the first measurement after reconnecting is dropped";
    finish_and_wait({measurer.get()});
    EXPECT_EQ(shown_number(window->test_curve()), 2);
}

TEST_F(WindowLoop, HiddenCurveIsNotDrawnButStillScored) {
    auto test = scripted(), ref = scripted();
    build({test, ref});
    finish_and_wait({test.get(), ref.get()});
    const QString alike_score = score_label()->text();
    action("hide_curve_a_action")->setChecked(true);
    test->reads = 499;  // the next test curve, 50 mA, differs clearly from the reference
    finish_and_wait({test.get(), ref.get()});
    EXPECT_FALSE(window->test_curve()->get_curve());
    EXPECT_EQ(shown_number(window->reference_curve()), 2);
    EXPECT_NE(score_label()->text().toStdString(), alike_score.toStdString()) << "the hidden curve is still scored";
    action("hide_curve_a_action")->setChecked(false);
    finish_and_wait({test.get(), ref.get()});
    EXPECT_EQ(shown_number(window->test_curve()), 501);
}

TEST_F(WindowLoop, FrozenMeasurerIsNeitherWaitedForNorRead) {
    auto test = scripted(), ref = scripted();
    build({test, ref});
    finish_and_wait({test.get(), ref.get()});
    action("freeze_curve_b_action")->setChecked(true);
    const int ref_queries = ref->readiness_queries;
    finish_and_wait({test.get()});
    finish_and_wait({test.get()});
    EXPECT_EQ(ref->readiness_queries, ref_queries);
    EXPECT_EQ(ref->reads, 1);
    EXPECT_EQ(shown_number(window->reference_curve()), 1) << "the frozen curve stays on screen";
    EXPECT_EQ(shown_number(window->test_curve()), 3);

    action("freeze_curve_a_action")->setChecked(true);  // all frozen: redrawn on every turn
    const int test_reads = test->reads;
    run_for(100);
    EXPECT_EQ(test->reads, test_reads);
    EXPECT_TRUE(score_label()->text().contains(QRegularExpression("^\\d+%$")));
}

TEST_F(WindowLoop, CursorModesExcludeEachOther) {
    build({scripted()});
    action("add_cursor_action")->setChecked(true);
    EXPECT_TRUE(plot()->get_state_adding_cursor());
    action("remove_cursor_action")->setChecked(true);
    EXPECT_FALSE(action("add_cursor_action")->isChecked());
    EXPECT_FALSE(plot()->get_state_adding_cursor());
    EXPECT_TRUE(plot()->get_state_removing_cursor());
}

TEST_F(WindowLoop, CalibrationReachesEveryMeasurer) {
    auto test = scripted(), ref = scripted();
    build({test, ref});
    click_settings_button("auto_calibration_push_button");
    EXPECT_EQ(test->calibrations, 1);
    EXPECT_EQ(ref->calibrations, 1);
}

}  // namespace
}  // namespace ivora::test_support
