// The serial field of the history dock in the window bringing the next unit:
// the save offer for unsaved results with each of its answers, the same
// serial number again, and the focus back on the plot.
#include "window_fixture.h"

#include "app/history_dock.h"
#include "app/next_unit_prompt.h"
#include "fake_dialogs.h"
#include "history/history_recorder.h"
#include "history/run_browser_thread.h"
#include "model/ufiv.h"
#include "session/bench_unit.h"
#include "session/run_history.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace ivora::test_support {
namespace {

class NextUnit : public WindowTest {
protected:
    void SetUp() override {
        build({measurer});
        unit = std::make_unique<BenchUnit>(*session, history);
        history.follow(*session);
        auto* dock = new HistoryDock(history, browser);
        window->add_history(dock, new HistoryWaitingLabel);
        new NextUnitPrompt(*window, *window->centralWidget(), *session, *unit, *dock);
        finish_and_wait({measurer.get()});
        action("writing_mode_action")->trigger();
        for (int pin = 0; pin < 2; ++pin) {
            action("new_point_action")->trigger();
            action("save_point_action")->trigger();
        }
        session->save_board(directory.filePath("psu"));
        action("testing_mode_action")->trigger();
        finish_and_wait({measurer.get()});  // dropped after the reference's settings
        finish_and_wait({measurer.get()});
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The window's dock and prompt reach the history; they go first.
    void TearDown() override { window.reset(); }

    QLineEdit* serial() const { return window->history_dock()->serial_field(); }

    // Types the serial number as a scanner does: the characters, then Return.
    void scan(const QString& number) const {
        serial()->setFocus();
        QCoreApplication::processEvents();
        serial()->clear();
        QTest::keyClicks(serial(), number);
        QTest::keyClick(serial(), Qt::Key_Return);
    }

    bool has_results() const { return session->test_run().result(0) || session->test_run().result(1); }

    QTemporaryDir directory;
    history::HistoryLocation location = history::parse_history_location(directory.filePath("history.sqlite"));
    history::HistoryRecorder recorder{location, QString()};
    RunHistory history{recorder};
    history::RunBrowserThread browser{location};
    std::unique_ptr<BenchUnit> unit;
    std::shared_ptr<ScriptedMeasurer> measurer = scripted();
    FakeDialogs fake;
};

TEST_F(NextUnit, ANewSerialOffersTheUnsavedResultsAndHandsTheBenchBack) {
    scan("SN-1");
    EXPECT_TRUE(fake.shown.empty()) << "nothing to save yet";
    EXPECT_EQ(unit->serial_number(), "SN-1");
    EXPECT_EQ(QApplication::focusWidget(), window->centralWidget()) << "the bench keys work at once";
    action("record_result_action")->trigger();
    ASSERT_TRUE(has_results());

    scan("SN-1");
    EXPECT_TRUE(fake.shown.empty()) << "the same serial number changes nothing";
    EXPECT_TRUE(has_results());

    fake.answers = {2};  // Отмена
    scan("SN-<b>2");
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown[0].text,
              "Результаты платы «SN-1» не сохранены. Сохранить их перед проверкой платы «SN-<b>2»?");
    EXPECT_EQ(fake.shown[0].buttons, (QStringList{"Сохранить…", "Не сохранять", "Отмена"}));
    EXPECT_EQ(serial()->text(), "SN-1") << "cancelled: the old unit stays";
    EXPECT_TRUE(has_results());

    fake.answers = {0};
    fake.file_names = {directory.filePath("psu_SN-1.uzf")};
    scan("SN-<b>2");
    ASSERT_EQ(fake.file_dialogs.size(), 1u);
    EXPECT_EQ(fake.file_dialogs[0].directory, directory.filePath("psu_SN-1.uzf"));
    EXPECT_EQ(serial()->text(), "SN-<b>2");
    EXPECT_FALSE(has_results());
    EXPECT_EQ(window->windowTitle(), version_title(" - psu.uzf")) << "the plan is as it was saved";
    EXPECT_TRUE(
        test_result(load_board_from_ufiv(directory.filePath("psu_SN-1.uzf").toStdString()).elements[0].pins[0]));
    EXPECT_EQ(QApplication::focusWidget(), window->centralWidget());

    action("record_result_action")->trigger();
    fake.answers = {0};  // the save dialog cancelled: the unit stays
    scan("SN-3");
    EXPECT_EQ(unit->serial_number(), "SN-<b>2");
    fake.answers = {1};
    scan("SN-3");
    EXPECT_EQ(unit->serial_number(), "SN-3");
    EXPECT_FALSE(has_results());
}

TEST_F(NextUnit, EscAndLeavingTheFieldPutTheSerialBack) {
    scan("SN-1");
    serial()->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(serial(), "9");
    QTest::keyClick(serial(), Qt::Key_Escape);
    EXPECT_EQ(serial()->text(), "SN-1");
    EXPECT_FALSE(serial()->hasFocus());

    serial()->setFocus();
    QTest::keyClicks(serial(), "7");
    window->centralWidget()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(serial()->text(), "SN-1") << "not confirmed: the run's serial number again";
    EXPECT_EQ(unit->serial_number(), "SN-1");
}

}  // namespace
}  // namespace ivora::test_support
