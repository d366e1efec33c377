// The history dock's questions over a small hand-made history in SQLite.
#include "history/run_browser.h"

#include "history/failure_map.h"
#include "history_fixtures.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace ivora;
using namespace ivora::history;
using namespace ivora::history::testing;

namespace {

class HandMadeHistory : public ::testing::Test {
protected:
    HandMadeHistory() : location(parse_history_location(dir.filePath("history.sqlite"))) {
        HistoryStore store(location);
        // Three runs of board type "hash-a" (pin 1 fails in two, pin 2 in one)
        // and one of another type that must not show.
        const Verdict verdicts[3][3] = {{Verdict::pass, Verdict::fail, Verdict::pass},
                                        {Verdict::pass, Verdict::fail, Verdict::fail},
                                        {Verdict::suspect, Verdict::pass, Verdict::pass}};
        for (int run = 0; run < 3; ++run) {
            const RunRecord record = sample_run(QString("run-%1").arg(run), QString("SN-%1").arg(run), "hash-a", run);
            for (int pin = 0; pin < 3; ++pin) store.write_pin(record, sample_pin(pin, verdicts[run][pin]));
        }
        store.write_pin(sample_run("other", "SN-9", "hash-b", 9), sample_pin(0, Verdict::fail));
    }

    QTemporaryDir dir;
    HistoryLocation location;
    // Pin 3 is never recorded.
    const Board board{{Element({Pin(1, 1), Pin(2, 2)}), Element({Pin(3, 3), Pin(4, 4)})}};
};

TEST_F(HandMadeHistory, RecentRunsOfTheBoardTypeNewestFirstWithCounts) {
    RunBrowser browser(location);
    const std::vector<RunSummary> runs = browser.recent_runs("hash-a");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].run.serial_number, "SN-2");
    EXPECT_EQ(runs[2].run.serial_number, "SN-0");
    EXPECT_EQ(runs[0].suspect, 1);
    EXPECT_EQ(runs[0].passed, 2);
    EXPECT_EQ(runs[1].failed, 2);
    EXPECT_EQ(browser.results("run-1").size(), 3u);
    EXPECT_TRUE(browser.recent_runs("hash-c").empty());
}

TEST_F(HandMadeHistory, FailureMapCountsOnlyTheSelectedRuns) {
    RunBrowser browser(location);
    const auto all = failure_styles(board, browser.failure_counts({"run-0", "run-1", "run-2"}));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].colour, failure_colour({0, 1, 3}));  // a suspect is no failure
    EXPECT_EQ(all[1].failures.failed, 2);
    EXPECT_EQ(all[1].failures.tested, 3);
    EXPECT_EQ(all[1].colour, failure_colour({2, 0, 3}));
    EXPECT_EQ(all[3].colour, failure_colour({}));
    EXPECT_EQ(all[3].failures.tested, 0);

    const auto two = failure_styles(board, browser.failure_counts({"run-1", "run-2"}));
    EXPECT_EQ(two[1].failures.failed, 1);
    EXPECT_EQ(two[2].failures.failed, 1);
    EXPECT_EQ(two[2].colour, failure_colour({1, 0, 2}));
    // Deeper where a pin fails more often.
    EXPECT_LT(all[1].colour.lightness(), failure_colour({1, 0, 3}).lightness());

    for (const PinFailureStyle& style : failure_styles(board, browser.failure_counts({}))) {
        EXPECT_EQ(style.colour, failure_colour({}));
    }
}

TEST(RunBrowserFailures, UnreadableHistoryIsAHistoryError) {
    RunBrowser browser(parse_history_location("/no/such/folder/history.sqlite"));
    EXPECT_THROW(browser.recent_runs("hash-a"), HistoryUnreachable);
    EXPECT_THROW(browser.recent_runs("hash-a"), HistoryUnreachable);  // tried again, not left broken
}

}  // namespace
