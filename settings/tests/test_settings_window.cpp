// Settings dialog (buttons, threshold validator, form checks) and the
// parameter panel under the plot.
#include "settings/low_settings_panel.h"
#include "settings/settings_window.h"

#include "core/errors.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <vector>

namespace ivora {
namespace {

class RecordingHandlers : public SettingsWindowHandlers {
public:
    std::vector<std::string> calls;

    void _on_auto_calibration() override { calls.push_back("calibration"); }
    void _on_threshold_dec() override { calls.push_back("dec"); }
    void _on_threshold_inc() override { calls.push_back("inc"); }
    void _on_open_settings() override { calls.push_back("open"); }
    void _save_settings_to_file() override { calls.push_back("save"); }
    void _load_settings() override { calls.push_back("apply"); }
};

class SettingsWindowTest : public ::testing::Test {
protected:
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }

    QWidget main_window;
    RecordingHandlers handlers;
    SettingsWindow window{&main_window, handlers};
};

TEST_F(SettingsWindowTest, ButtonsLeadToTheMainWindowHandlers) {
    const std::pair<const char*, const char*> cases[] = {
        {"auto_calibration_push_button", "calibration"}, {"score_treshold_button_minus", "dec"},
        {"score_treshold_button_plus", "inc"},           {"load_settings_push_button", "open"},
        {"save_settings_push_button", "save"},           {"apply_settings_push_button", "apply"},
    };
    for (const auto& [name, handler] : cases) {
        handlers.calls.clear();
        QTest::mouseClick(button(name), Qt::LeftButton);
        EXPECT_EQ(handlers.calls, std::vector<std::string>{handler}) << name;
    }
}

TEST_F(SettingsWindowTest, CancelClosesWithoutCallingAnything) {
    window.open();
    ASSERT_TRUE(window.isVisible());
    QTest::mouseClick(button("cancel_push_button"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(handlers.calls.empty());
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
    RecordingHandlers handlers;
    try {
        SettingsWindow window(nullptr, handlers);
        ADD_FAILURE() << "the form lacks every button";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Form 'gui/settings.ui' lacks the QPushButton 'auto_calibration_push_button'");
    }
    QFile::remove(stage.filePath("gui/settings.ui"));
    EXPECT_THROW(SettingsWindow(nullptr, handlers), RuntimeError);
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
