// The main window's action set walked whole: no key does two things in any
// work mode, every action sits in a menu, the record keys follow the mode,
// redo answers both its keys, and the key editor refuses a key in use.
#include "window_fixture.h"

#include "app/action_set.h"
#include "fake_dialogs.h"
#include "measurement/measurement_plan.h"
#include "session/auto_probe.h"

#include <QApplication>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QTest>

#include <map>

namespace ivora::test_support {
namespace {

class WindowActions : public WindowTest {
protected:
    void SetUp() override {
        build({scripted(), scripted()});
        probe = std::make_unique<AutoProbe>(*session, std::make_unique<IVCComparator>(),
                                            ContactDetectorParameters{4, 0.15, 3.0});
        window->attach_auto_probe(*probe);
        QApplication::setActiveWindow(window.get());
    }

    static QString name_of(const QAction* item) { return item->objectName(); }

    std::unique_ptr<AutoProbe> probe;
};

TEST_F(WindowActions, NoKeyIsHeldByTwoEnabledActionsInAnyMode) {
    for (const char* mode : {"comparing_mode_action", "writing_mode_action", "testing_mode_action"}) {
        action(mode)->trigger();
        std::map<QKeySequence, QString> holders;
        for (QAction* item : window->findChildren<QAction*>()) {
            if (!item->isEnabled() || item->shortcutContext() == Qt::WidgetShortcut) continue;
            for (const QKeySequence& key : item->shortcuts()) {
                const auto [held, fresh] = holders.emplace(key, name_of(item));
                EXPECT_TRUE(fresh) << key.toString().toStdString() << " of " << name_of(item).toStdString() << " and "
                                   << held->second.toStdString() << " in " << mode;
            }
        }
    }
}

TEST_F(WindowActions, EveryActionOfTheSetIsInAMenuAndNamesItsKeys) {
    for (const ActionSet::Entry& entry : ActionSet::entries()) {
        if (!entry.name) continue;
        QAction* item = action(entry.name);
        ASSERT_TRUE(item) << entry.name;
        const QList<QWidget*> shown_in = item->associatedWidgets();
        EXPECT_TRUE(std::any_of(shown_in.begin(), shown_in.end(), [](QWidget* w) { return qobject_cast<QMenu*>(w); }))
            << entry.name << " is in no menu";
        for (const QKeySequence& key : item->shortcuts())
            EXPECT_TRUE(item->toolTip().contains(key.toString(QKeySequence::NativeText))) << entry.name;
    }
}

TEST_F(WindowActions, RecordKeysGoToTheActionOfTheMode) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"writing_mode_action", "save_point_action"},
        {"testing_mode_action", "record_result_action"},
        {"comparing_mode_action", nullptr},
        {"testing_mode_action", "record_result_action"},
    };
    for (const auto& [mode, holder] : cases) {
        action(mode)->trigger();
        for (const char* name : {"save_point_action", "record_result_action"}) {
            const bool holds = holder && std::string(holder) == name;
            EXPECT_EQ(action(name)->shortcuts().contains(QKeySequence(Qt::Key_Space)), holds) << mode << " " << name;
            EXPECT_EQ(action(name)->toolTip().contains("Space"), holds) << mode << " " << name;
        }
    }
}

TEST_F(WindowActions, RedoAnswersCtrlShiftZAndCtrlY) {
    action("writing_mode_action")->trigger();
    const MeasurementPlan& plan = window->measurement_plan();
    for (const QKeySequence& redo :
         {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)}) {
        action("new_point_action")->trigger();
        const std::size_t pins = plan.pin_count();
        QTest::keyClick(plot(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(plan.pin_count(), pins - 1);
        QTest::keySequence(plot(), redo);
        EXPECT_EQ(plan.pin_count(), pins) << redo.toString().toStdString();
    }
}

TEST_F(WindowActions, KeyEditorRefusesAKeyAnotherActionHolds) {
    FakeDialogs fake;
    action("settings_mode_action")->trigger();
    QKeySequenceEdit* field = window->settings_window().key_field(KeyBindings::Command::record, 2);
    field->setKeySequence(QKeySequence(Qt::CTRL + Qt::Key_S));
    emit field->editingFinished();
    EXPECT_TRUE(field->keySequence().isEmpty());
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown[0].text, "Клавиша Ctrl+S уже занята: Сохранить план. Выберите другую клавишу.");
    field->setKeySequence(QKeySequence(Qt::Key_F9));
    emit field->editingFinished();
    EXPECT_EQ(field->keySequence(), QKeySequence(Qt::Key_F9));
    window->settings_window().reject();
}

}  // namespace
}  // namespace ivora::test_support
