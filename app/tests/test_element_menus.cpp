// The element lists of the board's menus: what they offer and what each
// entry does to the plan (the window's element actions are tried in the
// window's own tests).
#include "app/element_menus.h"
#include "fake_dialogs.h"
#include "measurement/measurement_plan.h"
#include "model/pin_names.h"
#include "session/plan_editor.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ivora;

namespace {

class Menus : public ::testing::Test {
protected:
    void SetUp() override { editor.set_plan(&plan); }

    QAction* entry(QMenu& menu, const char* name) const { return menu.findChild<QAction*>(name); }

    std::vector<std::string> names() const {
        std::vector<std::string> shown;
        for (std::size_t number = 0; number < plan.pin_count(); ++number)
            shown.push_back(pin_display_name(plan, number));
        return shown;
    }

    // R1 (two pins) and U1 (one pin).
    MeasurementPlan plan{
        Board({Element({Pin(1, 0), Pin(2, 0)}, std::string("R1")), Element({Pin(3, 0)}, std::string("U1"))}), nullptr};
    PlanEditor editor;
    QWidget window;
    ElementMenus menus{&window, editor, [this]() -> const MeasurementPlan& { return plan; }};
    test_support::FakeDialogs dialogs;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(Menus, ANewPinGoesToTheChosenElementTheCurrentOneFirst) {
    plan.go_pin(2);
    QMenu menu;
    menus.fill_new_pin_menu(menu, QPointF(9, 9));
    ASSERT_GE(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "Новая точка в элементе U1");
    EXPECT_EQ(menu.defaultAction(), menu.actions()[0]);
    entry(menu, "new_pin_to_0")->trigger();
    EXPECT_EQ(names(), (Names{"R1.1", "R1.2", "R1.3", "U1.1"}));
    EXPECT_EQ(plan.get_current_pin().x, 9);

    dialogs.texts.push_back(" C4 ");
    entry(menu, "new_pin_to_new_element")->trigger();
    EXPECT_EQ(names(), (Names{"R1.1", "R1.2", "R1.3", "U1.1", "C4.1"}));
    entry(menu, "new_pin_to_new_element")->trigger();  // cancelled: nothing
    EXPECT_EQ(editor.stack().count(), 2);
}

TEST_F(Menus, APinMovesToAnotherElementOrANewOne) {
    QMenu menu;
    menus.fill_move_menu(menu, 1);
    EXPECT_FALSE(entry(menu, "move_pin_to_0")) << "not to its own element";
    entry(menu, "move_pin_to_1")->trigger();
    EXPECT_EQ(names(), (Names{"R1.1", "U1.1", "U1.2"}));

    QMenu second;
    menus.fill_move_menu(second, 0);
    dialogs.texts.push_back("Q1");
    entry(second, "move_pin_to_new_element")->trigger();
    EXPECT_EQ(names(), (Names{"U1.1", "U1.2", "Q1.1"}));
    EXPECT_EQ(element_display_name(plan, 0), "R1") << "left without pins, still there";
    editor.stack().undo();
    EXPECT_EQ(names(), (Names{"R1.1", "U1.1", "U1.2"}));
}
