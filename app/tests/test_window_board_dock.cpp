// The board dock of the main window: its place remembered between runs, the
// keyboard focus kept on the window while walking pins, and plan edits from
// the window (pins and elements) with undo.
#include "window_fixture.h"

#include "app/board_dock.h"
#include "fake_dialogs.h"
#include "measurement/measurement_plan.h"
#include "model/pin_names.h"

#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace ivora::test_support {
namespace {

class WindowBoardDock : public WindowTest {
protected:
    void SetUp() override { build({scripted()}); }

    const MeasurementPlan& plan() const { return window->measurement_plan(); }
    BoardView& view() const { return *window->board_window().workspace(); }

    void add_pins(int count) {
        action("writing_mode_action")->trigger();
        for (int i = 0; i < count; ++i) emit view().on_right_click(QPointF(20 + 30 * i, 40));
    }

    FakeDialogs fake;
    QTemporaryDir directory;
};

TEST_F(WindowBoardDock, DocksBesideThePlotAndComesBackWhereItWasLeft) {
    EXPECT_EQ(window->dockWidgetArea(&window->board_dock()), Qt::RightDockWidgetArea);
    EXPECT_FALSE(window->board_dock().isFloating());
    QSettings store(directory.filePath("layout.ini"), QSettings::IniFormat);
    window->use_layout_store(&store);  // an empty store changes nothing
    EXPECT_EQ(window->dockWidgetArea(&window->board_dock()), Qt::RightDockWidgetArea);

    window->addDockWidget(Qt::LeftDockWidgetArea, &window->board_dock());
    window->close();
    build({scripted()});
    EXPECT_EQ(window->dockWidgetArea(&window->board_dock()), Qt::RightDockWidgetArea);
    window->use_layout_store(&store);
    EXPECT_EQ(window->dockWidgetArea(&window->board_dock()), Qt::LeftDockWidgetArea);

    window->board_dock().setFloating(true);
    window->close();
    build({scripted()});
    window->use_layout_store(&store);
    EXPECT_TRUE(window->board_dock().isFloating());
}

TEST_F(WindowBoardDock, WalkingPinsKeepsTheFocusOnTheMainWindow) {
    add_pins(10);
    action("testing_mode_action")->trigger();
    session->go_pin(0);
    // The key the bench binds to the next pin.
    action("next_point_action")->setShortcut(Qt::Key_Right);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(dynamic_cast<QLineEdit*>(focused), nullptr) << "the walk starts outside text fields";
    for (int step = 1; step <= 10; ++step) {
        QTest::keyClick(focused, Qt::Key_Right);
        EXPECT_EQ(plan().get_current_index(), step % 10);
        EXPECT_EQ(QApplication::activeWindow(), window.get());
        EXPECT_EQ(QApplication::focusWidget(), focused);
    }
    // A click on the board chooses a pin without taking the focus either.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().mapFromScene(QPointF(80, 40)));
    EXPECT_EQ(plan().get_current_index(), 2);
    EXPECT_EQ(QApplication::focusWidget(), focused);
}

TEST_F(WindowBoardDock, DeletedPinComesBackWithUndoAndTheTitleWithIt) {
    add_pins(3);
    fake.file_names = {directory.filePath("board")};
    action("save_file_action")->trigger();
    const QString saved_title = window->windowTitle();
    const Board saved = plan();
    ASSERT_EQ(saved_title, version_title(" - board.uzf"));

    emit view().point_selected(1);
    action("testing_mode_action")->trigger();
    EXPECT_FALSE(action("delete_point_action")->isEnabled()) << "the plan is edited in write mode only";
    action("writing_mode_action")->trigger();
    action("delete_point_action")->trigger();
    EXPECT_EQ(plan().pin_count(), 2u);
    EXPECT_EQ(view().all_components<GraphicsManualPinItem>().size(), 2u);
    EXPECT_EQ(window->windowTitle(), saved_title + " *");

    action("undo_action")->trigger();
    EXPECT_EQ(static_cast<const Board&>(plan()), saved);
    EXPECT_EQ(view().all_components<GraphicsManualPinItem>().size(), 3u);
    EXPECT_EQ(window->windowTitle(), saved_title);
    EXPECT_EQ(window->current_file_path(), directory.filePath("board.uzf"));
    action("redo_action")->trigger();
    EXPECT_EQ(plan().pin_count(), 2u);
    EXPECT_EQ(action("undo_action")->shortcut(), QKeySequence::Undo);
    EXPECT_EQ(action("redo_action")->shortcut(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z));
}

TEST_F(WindowBoardDock, ElementAndPinNamesShowOnTheMarkers) {
    add_pins(2);
    auto label = [&](int number) { return view().all_components<GraphicsManualPinItem>()[number]->label(); };
    fake.texts = {" U1 ", "VCC"};
    action("rename_element_action")->trigger();
    EXPECT_EQ(fake.shown.back().title, "Имя элемента");
    EXPECT_EQ(label(0), "0 U1.1");
    EXPECT_EQ(label(1), "1 U1.2");
    action("rename_pin_action")->trigger();
    EXPECT_EQ(label(1), "1 U1.VCC");
    action("rename_pin_action")->trigger();  // cancelled: nothing changes
    EXPECT_EQ(plan().get_current_pin().name, "VCC");
    action("undo_action")->trigger();
    EXPECT_EQ(label(1), "1 U1.2");
}

TEST_F(WindowBoardDock, ElementsAreMadeMovedAndDeletedFromTheEditMenuAndItsKeys) {
    add_pins(2);
    QMenu* edit = window->findChild<QMenu*>("edit_menu");
    for (const char* name : {"move_pin_action", "new_element_action", "delete_element_action"})
        EXPECT_TRUE(edit->actions().contains(action(name))) << name;
    auto names = [&] {
        std::vector<std::string> shown;
        for (std::size_t number = 0; number < plan().pin_count(); ++number)
            shown.push_back(pin_display_name(plan(), number));
        return shown;
    };
    using Names = std::vector<std::string>;
    fake.texts = {"R1", "U1"};
    action("rename_element_action")->trigger();
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(plot(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(names(), (Names{"R1.1", "R1.2", "U1.1"}));
    EXPECT_EQ(action("delete_element_action")->text(), "Удалить элемент U1 (точек: 1)");

    session->go_pin(0);
    QMenu* to = action("move_pin_action")->menu();
    emit to->aboutToShow();
    ASSERT_TRUE(to->findChild<QAction*>("move_pin_to_1"));
    to->findChild<QAction*>("move_pin_to_1")->trigger();
    EXPECT_EQ(names(), (Names{"R1.1", "U1.1", "U1.2"}));
    EXPECT_EQ(action("delete_element_action")->text(), "Удалить элемент U1 (точек: 2)")
        << "the moved pin stays current";

    QTest::keyClick(plot(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(names(), (Names{"R1.1"}));
    action("testing_mode_action")->trigger();
    EXPECT_FALSE(action("delete_element_action")->isEnabled()) << "the plan is edited in write mode only";
    action("undo_action")->trigger();
    EXPECT_EQ(names(), (Names{"R1.1", "U1.1", "U1.2"}));
}

}  // namespace
}  // namespace ivora::test_support
