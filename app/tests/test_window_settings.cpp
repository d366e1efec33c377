// The settings side of the main window: threshold field and its buttons,
// settings files loaded, saved and applied, the parameter panel, the
// optimal-settings search, screenshots, the about box and tool-bar styles.
#include "window_fixture.h"

#include "app/bench_status_bar.h"
#include "app/tool_commands.h"

#include "core/number_format.h"
#include "core/program_paths.h"
#include "fake_dialogs.h"
#include "feedback/score_wrapper.h"
#include "settings/low_settings_panel.h"
#include "settings/settings.h"
#include "settings/settings_window.h"

#include <QDateTime>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace ivora::test_support {
namespace {

using Parameter = Ivora::Parameter;

class WindowSettings : public WindowTest {
protected:
    void SetUp() override {
        measurer = scripted();
        build({measurer});
    }

    QLineEdit* threshold_field() const { return window->settings_window().score_treshold_value_lineEdit(); }
    double applied_threshold() const {
        // The settings window shows the applied threshold whenever it opens.
        window->findChild<QAction*>("settings_mode_action")->trigger();
        const double value = threshold_from_text(threshold_field()->text());
        window->settings_window().reject();
        return value;
    }

    QString write_settings_file(double threshold, const char* name = "saved.ini") {
        Settings settings;
        settings.set_measurement_settings(MeasurementSettings(100000, 4750, 3.3, 1000));
        settings.score_threshold = threshold;
        settings.work_mode = WorkMode::write;
        settings.hide_curve_a = true;
        settings.hide_curve_b = false;
        settings.sound_enabled = true;
        const QString path = directory.filePath(name);
        settings.export_(nullptr, path);
        return path;
    }

    FakeDialogs fake;
    QTemporaryDir directory;
    std::shared_ptr<ScriptedMeasurer> measurer;
};

TEST_F(WindowSettings, ThresholdButtonsEditTheFieldAndApplyAppliesIt) {
    EXPECT_EQ(threshold_field()->text(), "50%");
    struct Case {
        QString start;
        int presses;  // positive: plus, negative: minus
        QString end;
    };
    const std::vector<Case> cases = {{"55%", 3, "70%"}, {"100%", 1, "100%"}, {"0%", -1, "0%"}, {"7", -1, "2%"}};
    for (const Case& c : cases) {
        threshold_field()->setText(c.start);
        for (int i = 0; i < std::abs(c.presses); ++i)
            click_settings_button(c.presses > 0 ? "score_treshold_button_plus" : "score_treshold_button_minus");
        EXPECT_EQ(threshold_field()->text(), c.end) << c.start.toStdString();
    }
    threshold_field()->setText("70%");
    EXPECT_DOUBLE_EQ(applied_threshold(), 0.5) << "nothing is applied before the apply button";
    threshold_field()->setText("70%");
    click_settings_button("apply_settings_push_button");
    EXPECT_DOUBLE_EQ(applied_threshold(), 0.7);
    threshold_field()->clear();
    click_settings_button("apply_settings_push_button");
    EXPECT_DOUBLE_EQ(applied_threshold(), 0.0);
}

TEST_F(WindowSettings, LoadedFileAppliesOnlyWithItsOwnThreshold) {
    const QString path = write_settings_file(0.35);
    fake.file_names = {path};
    click_settings_button("load_settings_push_button");
    EXPECT_EQ(threshold_field()->text(), "35%");
    EXPECT_EQ(fake.file_dialogs.back().caption, "Открыть файл настроек");
    threshold_field()->setText("40%");
    click_settings_button("apply_settings_push_button");
    EXPECT_DOUBLE_EQ(applied_threshold(), 0.4);
    EXPECT_EQ(window->work_mode(), WorkMode::compare);
    EXPECT_EQ(measurer->settings, IVMeasurerVirtual::default_settings());
    EXPECT_FALSE(action("hide_curve_a_action")->isChecked());

    fake.file_names = {path};
    click_settings_button("load_settings_push_button");
    click_settings_button("apply_settings_push_button");
    EXPECT_EQ(window->work_mode(), WorkMode::write);
    EXPECT_TRUE(action("writing_mode_action")->isChecked());
    EXPECT_EQ(measurer->settings, MeasurementSettings(100000, 4750, 3.3, 1000));
    EXPECT_TRUE(window->option_button(Parameter::sensitive, "middle")->isChecked());
    EXPECT_TRUE(action("hide_curve_a_action")->isChecked());
    EXPECT_TRUE(action("sound_enabled_action")->isChecked());
    // The hide flag took effect as a click would.
    finish_and_wait({measurer.get()});
    finish_and_wait({measurer.get()});
    EXPECT_FALSE(window->test_curve()->get_curve());
    EXPECT_DOUBLE_EQ(applied_threshold(), 0.35);
}

TEST_F(WindowSettings, OpeningTheWindowForgetsALoadedFile) {
    fake.file_names = {write_settings_file(0.35)};
    click_settings_button("load_settings_push_button");
    action("settings_mode_action")->trigger();
    threshold_field()->setText("35%");
    click_settings_button("apply_settings_push_button");
    EXPECT_EQ(window->work_mode(), WorkMode::compare) << "only the threshold is applied";
    EXPECT_DOUBLE_EQ(applied_threshold(), 0.35);
}

TEST_F(WindowSettings, SavedSettingsComeBackAfterChanges) {
    const Ivora product;
    const auto options_of = [&](const MeasurementSettings& settings) { return product.settings_to_options(settings); };
    const MeasurementSettings saved(10000, 47500, 12, 100);
    action("writing_mode_action")->trigger();
    for (const auto& [parameter, name] : options_of(saved)) window->option_button(parameter, name)->click();
    action("hide_curve_b_action")->setChecked(true);
    action("sound_enabled_action")->setChecked(true);
    threshold_field()->setText("65%");
    fake.file_names = {directory.filePath("bench.ini")};
    click_settings_button("save_settings_push_button");

    action("comparing_mode_action")->trigger();
    for (const auto& [parameter, name] : options_of(IVMeasurerVirtual::default_settings()))
        window->option_button(parameter, name)->click();
    action("hide_curve_b_action")->setChecked(false);
    action("sound_enabled_action")->setChecked(false);

    fake.file_names = {directory.filePath("bench.ini")};
    click_settings_button("load_settings_push_button");
    click_settings_button("apply_settings_push_button");
    EXPECT_EQ(window->work_mode(), WorkMode::write);
    EXPECT_EQ(measurer->settings, saved);
    for (const auto& [parameter, name] : options_of(saved))
        EXPECT_TRUE(window->option_button(parameter, name)->isChecked()) << name;
    EXPECT_TRUE(action("hide_curve_b_action")->isChecked());
    EXPECT_TRUE(action("sound_enabled_action")->isChecked());
    EXPECT_DOUBLE_EQ(applied_threshold(), 0.65);
}

TEST_F(WindowSettings, FileWithoutSomeSettingsKeepsThePresentOnes) {
    const QString path = directory.filePath("partial.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[%General]\nfrequency=1000, 100000\nscore_threshold=0.50\nwork_mode=Compare\n");
    file.close();
    fake.file_names = {path};
    click_settings_button("load_settings_push_button");
    click_settings_button("apply_settings_push_button");
    EXPECT_EQ(measurer->settings, MeasurementSettings(100000, 475, 5, 1000));
}

TEST_F(WindowSettings, SavedFileGetsIniAppendedAndHoldsTheWindowState) {
    action("testing_mode_action")->trigger();
    action("hide_curve_b_action")->setChecked(true);
    threshold_field()->setText("65%");
    fake.file_names = {directory.filePath("bench")};
    click_settings_button("save_settings_push_button");
    ASSERT_TRUE(QFile::exists(directory.filePath("bench.ini")));
    Settings read;
    read.import_(nullptr, directory.filePath("bench.ini"));
    EXPECT_EQ(read.work_mode, WorkMode::test);
    EXPECT_DOUBLE_EQ(read.score_threshold, 0.65);
    EXPECT_TRUE(read.hide_curve_b);
    EXPECT_FALSE(read.hide_curve_a);
    EXPECT_EQ(read.measurement_settings(), measurer->settings);
}

TEST_F(WindowSettings, DeviceErrorWhileSavingWritesNothingAndDisconnects) {
    measurer->broken = true;
    measurer->reconnect_result = false;
    fake.file_names = {directory.filePath("lost.ini")};
    click_settings_button("save_settings_push_button");
    EXPECT_FALSE(QFile::exists(directory.filePath("lost.ini")));
    EXPECT_FALSE(window->connected());
}

TEST_F(WindowSettings, UnwritableSettingsFileIsReportedAndTheWindowStays) {
    QFile not_a_folder(directory.filePath("plain_file"));
    ASSERT_TRUE(not_a_folder.open(QIODevice::WriteOnly));
    not_a_folder.close();
    fake.file_names = {directory.filePath("plain_file/settings.ini")};
    click_settings_button("save_settings_push_button");
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(fake.shown[0].text, "Не удалось сохранить файл настроек. Выберите другую папку или имя файла.");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->connected());
}

TEST_F(WindowSettings, PanelShowsSettingsAndScoreAfterEveryUpdate) {
    const LowSettingsPanel& panel = window->parameter_panel();
    EXPECT_TRUE(panel.label("Различие")->text().isEmpty());
    finish_and_wait({measurer.get()});
    const auto [voltage_step, current_step] = plot()->get_minor_axis_step();
    EXPECT_EQ(panel.label("Напряжение")->text(),
              "  Напряжение: " + QString::fromStdString(format_number(voltage_step)) + " В / дел.");
    EXPECT_EQ(panel.label("Ток")->text(),
              "  Ток: " + QString::fromStdString(format_number(current_step)) + " мА / дел.");
    EXPECT_EQ(panel.label("Ампл. проб. сигнала")->text(), "Ампл. проб. сигнала: 5.0 B");
    EXPECT_EQ(panel.label("Частота")->text(), "Частота: 100 Гц");
    EXPECT_EQ(panel.label("Чувствительность")->text(),
              "Чувствительность: " + window->option_button(Parameter::sensitive, "low")->text());
    EXPECT_EQ(panel.label("Различие")->text(), "Различие: -");
}

TEST_F(WindowSettings, ScreenshotIsProposedWithDateAndWrittenAsPng) {
    EXPECT_EQ(ToolCommands::screenshot_file_name(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))),
              "ivora_2021-03-05_14-07-09.png");
    fake.file_names = {directory.filePath("shot")};
    action("save_screen_action")->trigger();
    ASSERT_EQ(fake.file_dialogs.size(), 1u);
    EXPECT_EQ(fake.file_dialogs[0].caption, "Сохранить ВАХ");
    EXPECT_TRUE(fake.file_dialogs[0].directory.startsWith(QDir(boards_folder()).filePath("Screenshot/ivora_")));
    const QImage written(directory.filePath("shot.png"));
    EXPECT_EQ(written.size(), window->size());
}

TEST_F(WindowSettings, AboutBoxNamesProductAndSite) {
    action("about_action")->trigger();
    const ShownDialog& box = fake.shown.back();
    EXPECT_EQ(box.title, "Справка");
    EXPECT_EQ(box.text, version_title());
    EXPECT_EQ(box.buttons, QStringList({"Перейти", "ОК"}));
    EXPECT_TRUE(box.informative_text.contains(IVORA_WEBSITE_URL)) << box.informative_text.toStdString();
}

// Texts beside the icons only where every button then fits: the mode buttons
// never move behind an overflow chevron.
TEST_F(WindowSettings, ModeButtonsStayVisibleAtEveryWidth) {
    auto* mode_bar = window->findChild<QToolBar*>("toolBar_mode");
    for (int width : {1366, 1600, 1920, 2560}) {
        window->resize(width, 700);
        QCoreApplication::processEvents();
        for (const char* name : {"comparing_mode_action", "writing_mode_action", "testing_mode_action"}) {
            QWidget* button = mode_bar->widgetForAction(action(name));
            ASSERT_TRUE(button) << name;
            EXPECT_TRUE(button->isVisible()) << name << " at " << width;
        }
        // The window's own tool bars; the docks' bars follow their dock's width.
        for (QToolBar* tool_bar : window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            for (QAction* item : tool_bar->actions()) {
                if (QWidget* button = tool_bar->widgetForAction(item)) {
                    EXPECT_TRUE(button->isVisible()) << item->objectName().toStdString() << " at " << width;
                }
            }
        }
    }
    EXPECT_EQ(mode_bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "room for the mode texts at 2560";
    window->resize(900, 700);
    EXPECT_EQ(mode_bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(action("writing_mode_action")->toolTip(), "Режим записи плана тестирования (Ctrl+2)");
}

// The options' height held the window above a 768-pixel screen: they now
// scroll when they must, their scroll bar beside their texts.
TEST_F(WindowSettings, FitsALowScreenInEveryModeWithTheOptionsScrolling) {
    for (const char* mode : {"comparing_mode_action", "writing_mode_action", "testing_mode_action"}) {
        action(mode)->trigger();
        QCoreApplication::processEvents();
        EXPECT_LE(window->minimumSizeHint().height(), 700) << mode;
    }
    window->resize(1366, 500);
    QCoreApplication::processEvents();
    auto* options = window->findChild<QScrollArea*>("options_scroll_area");
    EXPECT_TRUE(options->verticalScrollBar()->isVisible());
    EXPECT_GE(options->viewport()->width(), options->widget()->minimumSizeHint().width());
    window->resize(1366, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(options->verticalScrollBar()->isVisible());
}

class WindowSearch : public WindowTest {};

TEST_F(WindowSearch, OptimalSettingsAreAppliedAndShownInTheButtons) {
    auto capacitor = std::make_shared<IVMeasurerVirtual>();
    capacitor->model = "capacitor";
    capacitor->nominal = 1e-6;
    build({capacitor});
    action("search_optimal_action")->trigger();
    ASSERT_TRUE(run_until([&] { return !session->loop().searching(); }));
    EXPECT_EQ(window->bench_status_bar().currentMessage(), "Подбор параметров завершён");
    const MeasurementSettings chosen = capacitor->get_settings();
    const auto options = Ivora().settings_to_options(chosen);
    EXPECT_EQ(options.size(), 3u) << "only offered options are chosen";
    for (const auto& [parameter, name] : options)
        EXPECT_TRUE(window->option_button(parameter, name)->isChecked()) << name;
}

TEST_F(WindowSearch, CancelledMidwayLeavesTheSettingsAndButtonsAsTheyWere) {
    auto measurer = scripted();
    build({measurer});
    const MeasurementSettings before = measurer->settings;
    const auto checked = Ivora().settings_to_options(before);
    action("search_optimal_action")->trigger();
    ASSERT_TRUE(run_until([&] { return !(measurer->settings == before); })) << "the first trial is under way";
    QPushButton* cancel = window->bench_status_bar().cancel_search_button();
    EXPECT_TRUE(cancel->isVisible());
    cancel->click();
    EXPECT_FALSE(session->loop().searching());
    EXPECT_EQ(measurer->settings, before);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(window->bench_status_bar().currentMessage(), "Подбор параметров отменён, параметры прежние");
    for (const auto& [parameter, name] : checked)
        EXPECT_TRUE(window->option_button(parameter, name)->isChecked()) << name;
}

}  // namespace
}  // namespace ivora::test_support
