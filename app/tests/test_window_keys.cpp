// The bench keys of the main window: walking pins and saving references with
// synthesized keys from wherever the focus is, text fields keeping the keys
// they need, Esc leaving a field, and a rebound key.
#include "window_fixture.h"

#include "fake_dialogs.h"

#include "measurement/measurement_plan.h"
#include "settings/key_bindings.h"
#include "settings/settings_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

namespace ivora::test_support {
namespace {

using Command = KeyBindings::Command;

class WindowKeys : public WindowTest {
protected:
    void SetUp() override {
        measurer = scripted();
        build({measurer});
        finish_and_wait({measurer.get()});
        QApplication::setActiveWindow(window.get());
        action("writing_mode_action")->trigger();
        while (plan().pin_count() < 10) action("new_point_action")->trigger();
        session->go_pin(0);
    }

    const MeasurementPlan& plan() const { return window->measurement_plan(); }
    QLineEdit* comment_field() const { return window->findChild<QLineEdit*>("line_comment_pin"); }

    // Sends the key to whatever holds the focus, as the keyboard would.
    static void press(QWidget* focus, Qt::Key key) {
        focus->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(focus, key);
    }

    std::shared_ptr<ScriptedMeasurer> measurer;
};

TEST_F(WindowKeys, BenchKeysWorkFromAnyFocusOutsideTextFields) {
    auto* option = window->findChild<QRadioButton*>();
    ASSERT_TRUE(option);
    QWidget* mode_button = window->findChild<QToolBar*>("toolBar_mode")->widgetForAction(action("testing_mode_action"));
    struct Case {
        const char* focus;
        QWidget* widget;
        Qt::Key key;
        int steps;  // +1 forward, -1 back, per press
    };
    const std::vector<Case> cases = {
        {"plot", plot(), Qt::Key_Right, 1},
        {"option button", option, Qt::Key_Right, 1},
        {"tool button", mode_button, Qt::Key_PageDown, 1},
        {"plot", plot(), Qt::Key_Left, -1},
        {"comment field", comment_field(), Qt::Key_PageUp, -1},  // a line edit has no use for PageUp
    };
    for (const Case& c : cases) {
        session->go_pin(0);
        for (int press_count = 1; press_count <= 10; ++press_count) {
            press(c.widget, c.key);
            EXPECT_EQ(plan().get_current_index(), (10 + c.steps * press_count) % 10) << c.focus;
        }
    }
}

TEST_F(WindowKeys, TextFieldsKeepTheirKeysAndEscLeavesThem) {
    session->go_pin(3);
    comment_field()->setText("R5");
    press(comment_field(), Qt::Key_Right);
    press(comment_field(), Qt::Key_Space);
    EXPECT_EQ(plan().get_current_index(), 3) << "Right and Space edit the comment";
    EXPECT_EQ(comment_field()->text(), "R5 ");
    EXPECT_TRUE(plan().get_current_pin().measurements.empty());
    QTest::keyClick(comment_field(), Qt::Key_Return);
    EXPECT_EQ(plan().get_current_pin().comment, "R5 ") << "Return saves the comment";
    EXPECT_TRUE(plan().get_current_pin().measurements.empty()) << "and saves no reference";

    QTest::keyClick(comment_field(), Qt::Key_Escape);
    EXPECT_FALSE(comment_field()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(plan().get_current_index(), 4) << "after Esc the bench keys work again";
}

// Every text field of the window and its docks, found by walking its
// children: Return confirms and never records, Esc puts back the text last
// confirmed and leaves the field for the bench keys.
TEST_F(WindowKeys, EveryTextFieldFollowsOneRule) {
    FakeDialogs fake;  // a pin number refused says so in a message
    int fields = 0;
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        if (field->window() != window.get() || qobject_cast<QAbstractSpinBox*>(field->parentWidget()) ||
            !field->isEnabled())
            continue;
        ++fields;
        const std::string name = field->objectName().toStdString();
        session->go_pin(3);
        field->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClicks(field, "7");
        QTest::keyClick(field, Qt::Key_Return);
        const QString confirmed = field->text();
        for (std::size_t pin = 0; pin < plan().pin_count(); ++pin)
            EXPECT_TRUE(plan().elements[0].pins[pin].measurements.empty()) << name << ": Return recorded";
        QTest::keyClicks(field, "9");
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(field->text(), confirmed) << name;
        EXPECT_FALSE(field->hasFocus()) << name;
    }
    EXPECT_GE(fields, 2);
}

// A choice box, such as the results' filter, keeps Return too: chosen with
// the keys and confirmed, it records nothing; Esc leaves it.
TEST_F(WindowKeys, ReturnInAChoiceBoxNeverRecords) {
    FakeDialogs fake;  // without the rule a record may ask something, which would hang the test
    action("testing_mode_action")->trigger();
    finish_and_wait({measurer.get()});
    QSignalSpy recorded(session.get(), &BenchSession::pin_recorded);
    int boxes = 0;
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (box->window() != window.get() || box->isEditable() || !box->isVisible()) continue;
        ++boxes;
        box->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(recorded.count(), 0) << box->objectName().toStdString();
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(box->hasFocus()) << box->objectName().toStdString();
    }
    EXPECT_GE(boxes, 1);
}

TEST_F(WindowKeys, RecordKeySavesTheReferenceInWriteModeAndCanBeRebound) {
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        session->go_pin(key == Qt::Key_Space ? 1 : 2);
        press(plot(), key);
        EXPECT_FALSE(plan().get_current_pin().measurements.empty()) << key;
    }
    action("testing_mode_action")->trigger();
    session->go_pin(1);
    finish_and_wait({measurer.get()});
    QSignalSpy recorded(session.get(), &BenchSession::pin_recorded);
    press(plot(), Qt::Key_Space);
    ASSERT_EQ(recorded.count(), 1) << "in test mode the same key records the result";
    EXPECT_EQ(recorded.at(0)[0].toInt(), 1);
    EXPECT_EQ(plan().get_current_pin().measurements.size(), 1u) << "and saves no reference";
    action("writing_mode_action")->trigger();

    // A foot pedal sending F9 records; F10 joins Right for the next pin.
    action("settings_mode_action")->trigger();
    SettingsWindow& dialog = window->settings_window();
    EXPECT_EQ(dialog.key_field(Command::record, 0)->keySequence(), QKeySequence(Qt::Key_Space));
    dialog.key_field(Command::record, 0)->setKeySequence(QKeySequence(Qt::Key_F9));
    for (int slot : {1, 2}) dialog.key_field(Command::record, slot)->clear();
    dialog.key_field(Command::next_pin, 1)->setKeySequence(QKeySequence(Qt::Key_F10));
    click_settings_button("apply_settings_push_button");  // "Применить"
    dialog.reject();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window.get());  // what the window manager does when the dialog closes
    EXPECT_EQ(bench_settings->key_bindings().keys(Command::record), QList<QKeySequence>{QKeySequence(Qt::Key_F9)});
    session->go_pin(5);
    press(plot(), Qt::Key_Space);
    EXPECT_TRUE(plan().get_current_pin().measurements.empty()) << "Space is no longer bound";
    press(plot(), Qt::Key_F9);
    EXPECT_FALSE(plan().get_current_pin().measurements.empty());
    press(plot(), Qt::Key_F10);
    EXPECT_EQ(plan().get_current_index(), 6);
    EXPECT_EQ(action("next_point_action")->toolTip(), "Перейти к следующей точке (Right, F10)");
}

}  // namespace
}  // namespace ivora::test_support
