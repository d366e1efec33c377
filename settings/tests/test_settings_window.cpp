// Settings dialog (buttons, threshold validator, form checks) and the
// parameter panel under the plot.
#include "settings/low_settings_panel.h"
#include "settings/settings_window.h"

#include "core/errors.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <vector>

namespace ivora {
namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }

    QWidget main_window;
    SettingsWindow window{&main_window};
};

TEST_F(SettingsWindowTest, ButtonsEmitTheirCommands) {
    QSignalSpy calibrate(&window, &SettingsWindow::calibrate_requested);
    QSignalSpy load(&window, &SettingsWindow::load_requested);
    QSignalSpy save(&window, &SettingsWindow::save_requested);
    QSignalSpy apply(&window, &SettingsWindow::apply_requested);
    const std::pair<const char*, QSignalSpy*> cases[] = {
        {"auto_calibration_push_button", &calibrate},
        {"load_settings_push_button", &load},
        {"save_settings_push_button", &save},
        {"apply_settings_push_button", &apply},
    };
    for (const auto& [name, spy] : cases) {
        QTest::mouseClick(button(name), Qt::LeftButton);
        for (const auto& [other, other_spy] : cases) EXPECT_EQ(other_spy->count(), other == name ? 1 : 0) << name;
        spy->clear();
    }
}

TEST_F(SettingsWindowTest, CancelClosesWithoutACommand) {
    QSignalSpy apply(&window, &SettingsWindow::apply_requested);
    window.open();
    ASSERT_TRUE(window.isVisible());
    QTest::mouseClick(button("cancel_push_button"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(apply.count(), 0);
}

TEST_F(SettingsWindowTest, FieldsShownComeBackEdited) {
    SettingsFields fields;
    fields.threshold = 0.35;
    fields.fail_threshold = 0.8;
    fields.key_bindings.set_keys(KeyBindings::Command::record, {QKeySequence(Qt::Key_F9)});
    fields.auto_mode = {6, 0.2, 1.5, 0.3, 0.25, 7.5};
    window.show_fields(fields);
    EXPECT_EQ(window.fail_threshold_value_lineEdit()->text(), "80%");
    SettingsFields edited = window.edited_fields();
    EXPECT_DOUBLE_EQ(edited.threshold, 0.35);
    EXPECT_EQ(edited.fail_threshold, 0.8);
    EXPECT_EQ(edited.key_bindings, fields.key_bindings);
    EXPECT_EQ(edited.auto_mode.steady_turns, 6);
    EXPECT_DOUBLE_EQ(edited.auto_mode.min_steady_time, 0.3);
    EXPECT_DOUBLE_EQ(edited.auto_mode.min_lift_time, 0.25);
    EXPECT_DOUBLE_EQ(edited.auto_mode.write_open_hold_time, 7.5);
    fields.fail_threshold.reset();
    window.show_fields(fields);
    EXPECT_TRUE(window.fail_threshold_value_lineEdit()->text().isEmpty()) << "the default shows as an empty field";
    EXPECT_FALSE(window.edited_fields().fail_threshold);
    // The three choices of picking each pin's settings: with the auto mode, always, never.
    for (const std::optional<bool> pick :
         {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
        fields.pick_settings_per_pin = pick;
        window.show_fields(fields);
        EXPECT_EQ(window.edited_fields().pick_settings_per_pin, pick);
    }
}

TEST_F(SettingsWindowTest, KeyFieldRefusesAKeyAnotherCommandHolds) {
    window.set_key_holder([](const QKeySequence& key) {
        return key == QKeySequence(Qt::CTRL + Qt::Key_S) ? QString("Сохранить") : QString();
    });
    QSignalSpy refused(&window, &SettingsWindow::key_refused);
    QKeySequenceEdit* field = window.key_field(KeyBindings::Command::record, 0);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    emit field->editingFinished();
    EXPECT_TRUE(field->keySequence().isEmpty());
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0)[1].toString(), "Сохранить");
    field->setKeySequence(QKeySequence(Qt::Key_F9));
    emit field->editingFinished();
    EXPECT_EQ(field->keySequence(), QKeySequence(Qt::Key_F9)) << "a free key stays";
    EXPECT_EQ(refused.count(), 1);
}

TEST_F(SettingsWindowTest, ThresholdFieldTakesWholePercentagesUpTo100) {
    const std::pair<const char*, const char*> typed[] = {
        {"5%", "5%"}, {"05", "05"},  {"999", "99"}, {"100%", "100%"}, {"101", "10"},
        {"%5", "5"},  {"5%%", "5%"}, {"-5", "5"},   {"1.5", "15"},
    };
    for (QLineEdit* field : {window.score_treshold_value_lineEdit(), window.fail_threshold_value_lineEdit()}) {
        for (const auto& [keys, shown] : typed) {
            field->clear();
            QTest::keyClicks(field, keys);
            EXPECT_EQ(field->text(), shown) << keys;
        }
    }
    QLineEdit* field = window.score_treshold_value_lineEdit();
    // Text set by the program is shown as it is.
    field->setText("150%");
    EXPECT_EQ(field->text(), "150%");
}

TEST(ThresholdText, ReadAndWrittenAsWholePercentages) {
    const std::pair<const char*, double> read[] = {{"5%", 0.05}, {"05", 0.05}, {"", 0.0}, {"100%", 1.0}, {"150%", 1.5}};
    for (const auto& [text, value] : read) EXPECT_DOUBLE_EQ(threshold_from_text(text), value) << text;
    EXPECT_THROW(threshold_from_text("abc"), ValueError);
    EXPECT_FALSE(optional_threshold_from_text(""));  // the fail threshold's default
    EXPECT_EQ(optional_threshold_from_text("0%"), 0.0);

    const std::pair<double, const char*> written[] = {
        {0.5, "50%"}, {0.125, "12%"}, {0.025, "2%"}, {0.7, "70%"}, {1.5, "150%"}};
    for (const auto& [value, text] : written) EXPECT_EQ(threshold_to_text(value), text) << value;
}

TEST(SettingsWindowForm, MissingObjectIsNamed) {
    QTemporaryDir stage;
    QDir(stage.path()).mkpath("gui");
    QFile form(stage.filePath("gui/settings.ui"));
    ASSERT_TRUE(form.open(QFile::WriteOnly));
    form.write("<ui version=\"4.0\"><class>t</class><widget class=\"QWidget\" name=\"SettingsForm\"/></ui>");
    form.close();

    const QString working_directory = QDir::currentPath();
    QDir::setCurrent(stage.path());
    try {
        SettingsWindow window;
        ADD_FAILURE() << "the form lacks every button";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Form file gui/settings.ui has no QPushButton named \"auto_calibration_push_button\"");
    }
    QFile::remove(stage.filePath("gui/settings.ui"));
    EXPECT_THROW(SettingsWindow{}, RuntimeError);
    QDir::setCurrent(working_directory);
}

class PanelTest : public ::testing::Test {
protected:
    QString text(const char* name) const { return panel.label(QString::fromUtf8(name))->text(); }

    QWidget window;
    LowSettingsPanel panel{&window};
};

TEST_F(PanelTest, ShowsOneSettingsRecord) {
    panel.set_all_parameters({100, 5.0, 1.5, 0.6, "Средняя", "12%"});
    EXPECT_EQ(text("Напряжение"), QString::fromUtf8("  Напряжение: 0.6 В / дел."));
    EXPECT_EQ(text("Ампл. проб. сигнала"), QString::fromUtf8("Ампл. проб. сигнала: 5.0 B"));
    EXPECT_EQ(text("Частота"), QString::fromUtf8("Частота: 100 Гц"));
    EXPECT_EQ(text("Ток"), QString::fromUtf8("  Ток: 1.5 мА / дел."));
    EXPECT_EQ(text("Чувствительность"), QString::fromUtf8("Чувствительность: Средняя"));
    EXPECT_EQ(text("Различие"), QString::fromUtf8("Различие: 12%"));
    // The amplitude unit is the Latin B, the per-division unit the Cyrillic В.
    EXPECT_TRUE(text("Ампл. проб. сигнала").endsWith(" B"));
    EXPECT_TRUE(text("Напряжение").contains(QChar(0x0412)));
}

// Texts that grow once the panel is shown (the settings arrive later) keep
// their room: neighbouring texts never run together.
TEST_F(PanelTest, TextsThatGrowKeepTheirRoom) {
    window.setLayout(panel.grid_param());
    panel.set_all_parameters({100, 5.0, 2.0, 1.0, "-", "-"});
    window.show();
    QCoreApplication::processEvents();
    panel.set_all_parameters({100000, 12.0, 2.0, 1.0, "Низкая (475 Ом)", "100%"});
    QCoreApplication::processEvents();
    for (const char* name : {"Напряжение", "Ампл. проб. сигнала", "Частота", "Ток", "Чувствительность", "Различие"}) {
        const QLabel* label = panel.label(QString::fromUtf8(name));
        EXPECT_GE(label->parentWidget()->width(), label->sizeHint().width()) << name;
    }
}

TEST(PanelFrequency, ReadsAsTheOptionButtons) {
    const std::pair<int, const char*> cases[] = {
        {10, "10 Гц"}, {999, "999 Гц"}, {1000, "1 кГц"}, {2500, "2.5 кГц"}, {100000, "100 кГц"}, {1000000, "1 МГц"},
    };
    for (const auto& [hertz, text] : cases) EXPECT_EQ(frequency_text(hertz), QString::fromUtf8(text)) << hertz;
}

TEST_F(PanelTest, IsABlackStripOfSixEmptyFieldsOnTwoRows) {
    QGridLayout* grid = panel.grid_param();
    ASSERT_EQ(grid->rowCount(), 2);
    ASSERT_EQ(grid->columnCount(), 3);
    const char* order[] = {"Напряжение", "Ампл. проб. сигнала", "Частота", "Ток", "Чувствительность", "Различие"};
    for (int cell = 0; cell < 6; ++cell) {
        auto* bar = qobject_cast<QToolBar*>(grid->itemAtPosition(cell / 3, cell % 3)->widget());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->height(), 30);
        EXPECT_EQ(bar->styleSheet(), "background:black; color:white;spacing:10;");
        const QLabel* label = panel.label(QString::fromUtf8(order[cell]));
        EXPECT_EQ(label->parentWidget(), bar) << order[cell];
        EXPECT_TRUE(label->text().isEmpty());
    }
}

}  // namespace
}  // namespace ivora
