// The application-wide failure policy: a failure escaping an event handler is
// recorded, every window closes, the loop ends, and the error window shows it.
#include "app/startup.h"
#include "window_fixture.h"

#include "core/errors.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace ivora {
namespace {

TEST(FailurePolicy, EscapingFailureIsRecordedAndClosesEveryWindow) {
    QMainWindow first, second;
    first.show();
    second.show();
    QTimer::singleShot(0, [] { throw ValueError("Settings are different for measurers"); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });  // only if the failure never arrives
    EXPECT_EQ(qApp->exec(), 1);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    const std::optional<QString> failure = take_recorded_failure();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("ValueError: Settings are different for measurers")) << failure->toStdString();
    EXPECT_TRUE(failure->contains("Traceback")) << failure->toStdString();
    EXPECT_FALSE(take_recorded_failure());
}

TEST(FailurePolicy, LaterFailureReplacesEarlierOne) {
    exception_hook("first");
    exception_hook("second");
    EXPECT_EQ(take_recorded_failure(), QString("second"));
}

TEST(FailurePolicy, ErrorWindowShowsTextsAndItsButtonQuits) {
    ErrorWindow window("Validation error: bad", "ValueError: trace");
    EXPECT_EQ(window.windowTitle(), "Ошибка") << "in the interface's language";
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) texts << label->text();
    EXPECT_EQ(texts, QStringList({"Validation error: bad", "ValueError: trace"}));
    auto* button = window.findChild<QPushButton*>("ok_button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "OK");
    window.show();
    // The message first, the trace folded until the operator asks for it.
    auto* trace = window.findChild<QWidget*>("trace_area");
    auto* details = window.findChild<QPushButton*>("details_button");
    ASSERT_TRUE(trace && details);
    EXPECT_FALSE(trace->isVisible());
    details->click();
    EXPECT_TRUE(trace->isVisible());
    details->click();
    EXPECT_FALSE(trace->isVisible());
    QTimer::singleShot(0, button, &QPushButton::click);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(qApp->exec(), 0);
}

class WindowFailure : public test_support::WindowTest {};

TEST_F(WindowFailure, NonDeviceErrorInTheLoopReachesTheHandlerAndStopsTheLoop) {
    auto measurer = std::make_shared<test_support::ScriptedMeasurer>();
    build({measurer});
    measurer->unreadable = true;
    measurer->finish();
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(qApp->exec(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->board_window().isVisible());
    const std::optional<QString> failure = take_recorded_failure();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("ValueError: Cache is empty")) << failure->toStdString();
    const int queries = measurer->readiness_queries;
    test_support::run_for(100);
    EXPECT_EQ(measurer->readiness_queries, queries) << "the loop's timer chain ends with the failure";
}

}  // namespace
}  // namespace ivora

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ivora::IvoraApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
