// The recorder's promise: no result lost and none doubled, with the shared
// server away for a while, across a restart of the program, and with the
// local file as the history.
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history_fixtures.h"
#include "postgres_environment.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ivora;
using namespace ivora::history;
using ivora::history::testing::sample_pin;
using ivora::history::testing::sample_run;

namespace {

constexpr int retry_ms = 100;

bool settles_at(const HistoryRecorder& recorder, int waiting) {
    return QTest::qWaitFor([&] { return recorder.waiting() == waiting; }, 20000);
}

HistoryLocation new_database(const char* name) {
    return parse_history_location(PostgresEnvironment::server()->create_database(name));
}

TEST(HistoryRecorder, ServerAwayAndBackLosesAndDoublesNothing) {
    IVORA_REQUIRE_POSTGRES();
    ScratchPostgres& server = *PostgresEnvironment::server();
    const HistoryLocation location = new_database("outage");
    QTemporaryDir folder;
    const RunRecord run = sample_run("run-outage");
    HistoryRecorder recorder(location, folder.filePath("queue.sqlite"), retry_ms);
    QSignalSpy counts(&recorder, &HistoryRecorder::waiting_changed);
    recorder.record_run(run);
    for (int pin = 0; pin < 5; ++pin) recorder.record_pin(run, sample_pin(pin, Verdict::pass));
    ASSERT_TRUE(settles_at(recorder, 0));

    server.stop();
    for (int pin = 5; pin < 10; ++pin) recorder.record_pin(run, sample_pin(pin, Verdict::fail));
    recorder.record_pin(run, sample_pin(2, Verdict::suspect));  // recorded again while away
    ASSERT_TRUE(settles_at(recorder, 6));
    QTest::qWait(5 * retry_ms);  // several resends fail meanwhile
    EXPECT_EQ(recorder.waiting(), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counts.isEmpty() && counts.last().at(0).toInt() == 6; }, 5000));

    server.start();
    ASSERT_TRUE(settles_at(recorder, 0));
    HistoryStore store(location);
    const std::vector<PinResult> pins = store.pin_results("run-outage");
    ASSERT_EQ(pins.size(), 10u);
    for (int pin = 0; pin < 10; ++pin) EXPECT_EQ(pins[pin].pin_index, pin);
    EXPECT_EQ(pins[2].verdict, Verdict::suspect);
    EXPECT_EQ(pins[7].verdict, Verdict::fail);
    EXPECT_EQ(store.runs({}).size(), 1u);
}

TEST(HistoryRecorder, QueueLeftByAnEarlierSessionIsSentOnStart) {
    IVORA_REQUIRE_POSTGRES();
    ScratchPostgres& server = *PostgresEnvironment::server();
    const HistoryLocation location = new_database("restart");
    QTemporaryDir folder;
    const RunRecord run = sample_run("run-restart");
    server.stop();
    {
        HistoryRecorder recorder(location, folder.filePath("queue.sqlite"), retry_ms);
        for (int pin = 0; pin < 3; ++pin) recorder.record_pin(run, sample_pin(pin, Verdict::fail));
    }  // closed with nothing sent: the results stay in the queue file
    server.start();
    HistoryRecorder recorder(location, folder.filePath("queue.sqlite"), retry_ms);
    ASSERT_TRUE(settles_at(recorder, 0));
    EXPECT_EQ(HistoryStore(location).pin_results("run-restart").size(), 3u);
}

TEST(HistoryRecorder, LocalFileIsWrittenWithoutQueue) {
    QTemporaryDir folder;
    const HistoryLocation location = parse_history_location(folder.filePath("history.sqlite"));
    const RunRecord run = sample_run("run-local");
    {
        HistoryRecorder recorder(location, folder.filePath("queue.sqlite"), retry_ms);
        for (int pin = 0; pin < 4; ++pin) recorder.record_pin(run, sample_pin(pin, Verdict::pass));
    }  // closing waits for every handed-over result
    EXPECT_EQ(HistoryStore(location).pin_results("run-local").size(), 4u);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("queue.sqlite")));
}

TEST(HistoryRecorder, UnwritableLocalFileIsReported) {
    QTemporaryDir folder;
    const HistoryLocation location = parse_history_location(folder.filePath("missing/folder/history.sqlite"));
    HistoryRecorder recorder(location, folder.filePath("queue.sqlite"), retry_ms);
    QSignalSpy failures(&recorder, &HistoryRecorder::write_failed);
    recorder.record_pin(sample_run("run-lost"), sample_pin(0, Verdict::pass));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, 5000));
    EXPECT_TRUE(failures.first().at(0).toString().contains("cannot open"))
        << failures.first().at(0).toString().toStdString();
}

}  // namespace
