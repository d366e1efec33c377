// The main window's layout: its first place on a screen, floating docks
// brought back onto a screen, the results' sizes kept across a restart, an
// older saved state, the tool bars after a maximized start and long
// status-bar messages.
#include "window_fixture.h"

#include "app/bench_status_bar.h"
#include "app/board_dock.h"
#include "app/results_dock.h"
#include "app/tool_bar_layout.h"
#include "app/window_layout.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace ivora::test_support {
namespace {

TEST(WindowPlace, FirstPlaceFillsASmallScreenAndStaysBenchSizedOnABigOne) {
    struct Case {
        QRect available;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 1366, 740}, {16, 32, 1334, 676}},         // a laptop with a panel: one row of tool bars
        {{0, 0, 1024, 600}, {16, 32, 992, 536}},          // the smallest screen served
        {{0, 0, 2560, 1440}, {480, 220, 1600, 1000}},     // a big screen: centred, no wider than a bench needs
        {{1920, 0, 1920, 1080}, {2080, 40, 1600, 1000}},  // the second of two screens
    };
    for (const Case& c : cases) EXPECT_EQ(first_window_geometry(c.available), c.expected) << c.available.width();
}

TEST(WindowPlace, FloatingFrameComesBackOntoAScreenWhole) {
    const QVector<QRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const QRect window(100, 100, 1200, 700);
    struct Case {
        const char* what;
        QRect frame;
        QVector<QRect> screens;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"on a screen: stays", {300, 200, 400, 300}, two, {300, 200, 400, 300}},
        {"on the second screen: stays", {2000, 100, 400, 300}, two, {2000, 100, 400, 300}},
        {"over the right edge: pulled in", {1800, 900, 400, 300}, {{0, 0, 1920, 1080}}, {1520, 780, 400, 300}},
        {"across two screens: into the one with most of it", {1800, 100, 400, 300}, two, {1920, 100, 400, 300}},
        {"on a screen since removed: over the window",
         {2500, 100, 400, 300},
         {{0, 0, 1920, 1080}},
         {500, 300, 400, 300}},
        {"taller than the screen: shrunk", {0, -50, 400, 1200}, {{0, 0, 1920, 1080}}, {0, 0, 400, 1080}},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_on_screens(c.frame, c.screens, window), c.expected) << c.what;
}

class WindowLayoutTest : public WindowTest {
protected:
    void SetUp() override { rebuild(); }

    // A new window over the same store, as at the next start; `meanwhile`
    // runs between the two.
    void rebuild(const std::function<void()>& meanwhile = [] {}) {
        if (window) window->close();
        meanwhile();
        build({scripted()});
        window->resize(1366, 900);
        ASSERT_TRUE(run_until([this] { return window->width() == 1366; }));
        window->use_layout_store(&store);
        run_for(50);
    }
    ResultsDock& results() const { return window->results_dock(); }

    QTemporaryDir directory;
    QSettings store{directory.filePath("window.ini"), QSettings::IniFormat};
};

TEST_F(WindowLayoutTest, ResultsKeepTheirSizesAcrossARestartClosedInAnotherMode) {
    action("testing_mode_action")->trigger();
    run_for(50);
    const int first = results().height();
    EXPECT_GT(first, 8 * results().table_view()->verticalHeader()->defaultSectionSize()) << "a useful number of rows";
    EXPECT_LE(first, window->height() * 2 / 5) << "the plot keeps most of the height";

    window->resizeDocks({&results()}, {first - 60}, Qt::Vertical);
    auto* comment = window->findChild<QDockWidget*>("comment_dock_widget");
    window->resizeDocks({&results(), comment}, {500, 866}, Qt::Horizontal);
    run_for(20);
    const int height = results().height();
    const int width = results().width();
    // Hidden in compare mode: a hidden dock keeps no size of its own.
    action("comparing_mode_action")->trigger();
    run_for(50);
    EXPECT_LT(comment->height(), height) << "the comment alone gives the room back";
    rebuild();
    EXPECT_EQ(window->findChild<WindowLayout*>()->restored_version(), WindowLayout::state_version);
    action("testing_mode_action")->trigger();
    run_for(50);
    EXPECT_NEAR(results().height(), height, 2);
    EXPECT_NEAR(results().width(), width, 4);
}

TEST_F(WindowLayoutTest, AStateSavedWithoutAVersionStillLoads) {
    window->addDockWidget(Qt::LeftDockWidgetArea, &window->board_dock());
    const QByteArray state = window->saveState();
    rebuild([&] {
        // As builds before the version wrote it.
        store.setValue("main_window/state", state);
        store.remove("main_window/results_height");
    });
    EXPECT_EQ(window->findChild<WindowLayout*>()->restored_version(), 0);
    EXPECT_EQ(window->dockWidgetArea(&window->board_dock()), Qt::LeftDockWidgetArea);
    // Without the results' sizes they take their first ones.
    action("testing_mode_action")->trigger();
    run_for(50);
    EXPECT_GT(results().height(), 8 * results().table_view()->verticalHeader()->defaultSectionSize());
}

TEST_F(WindowLayoutTest, AFloatingDockLeftOffTheScreenComesBackOnIt) {
    window->board_dock().setFloating(true);
    run_for(20);
    window->board_dock().move(20000, 20000);  // a screen no longer attached
    run_for(20);
    window->close();
    rebuild();
    ASSERT_TRUE(window->board_dock().isFloating());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(run_until([&] { return screen.contains(window->board_dock().frameGeometry()); }))
        << window->board_dock().frameGeometry().x();
}

TEST_F(WindowLayoutTest, LongMessageIsCutBeforeTheWidgetsBesideItAndDoesNotWidenTheWindow) {
    BenchStatusBar& bar = window->bench_status_bar();
    const int minimum_width = bar.minimumSizeHint().width();
    const QImage without = bar.grab().toImage();
    const QString message = QString("Параметры подобраны: частота 100 Гц, напряжение 5 В. ").repeated(8);
    bar.showMessage(message);
    run_for(20);
    EXPECT_EQ(bar.message_label()->toolTip(), message);
    EXPECT_LE(bar.minimumSizeHint().width(), minimum_width);
    // The widgets beside the message look as they did without it.
    const QImage with = bar.grab().toImage();
    for (QWidget* part : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (part == bar.message_label() || !part->isVisible()) continue;
        const QRect room = part->geometry();
        EXPECT_EQ(with.copy(room), without.copy(room)) << part->metaObject()->className();
    }
    bar.clearMessage();
    EXPECT_TRUE(bar.message_label()->text().isEmpty());
}

TEST(WindowToolBars, AWindowShownAtTheFullWidthItWasGivenHiddenHasItsBarsFittedToIt) {
    // As a window restored maximized: its full width given while hidden, no resize after.
    auto session = make_session({std::make_shared<ScriptedMeasurer>()});
    BenchSettings settings(*session);
    IvoraWindow window(*session, settings);
    window.resize(1920, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    run_for(50);
    const auto layout = [&window] {
        QString text;
        for (QToolBar* bar : window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (window.toolBarArea(bar) != Qt::TopToolBarArea) continue;
            text += window.toolBarBreak(bar) ? "|" : "";
            text += bar->toolButtonStyle() == Qt::ToolButtonIconOnly ? "i" : "T";
        }
        return text;
    };
    const QString shown = layout();
    fit_tool_bars(window, window.width());
    EXPECT_EQ(shown, layout());
    EXPECT_FALSE(shown.contains('|')) << "1920 pixels hold every bar in one row";
}

}  // namespace
}  // namespace ivora::test_support
