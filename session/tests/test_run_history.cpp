// The bench's test runs in the history over a SQLite file: what a recorded pin
// carries into the store, and where one run ends and the next begins.
#include "session/run_history.h"

#include "history/history_recorder.h"
#include "history/history_store.h"
#include "measurement/test_run.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cmath>

namespace ivora {
namespace {

const MeasurementSettings settings(10000, 475.0, 5.0, 100);
const QDateTime morning(QDate(2026, 12, 24), QTime(10, 0), Qt::UTC);

IVCurve flat(double current) {
    return IVCurve({current, current}, {1, -1});
}

Board three_pin_board() {
    const Pin pin(1, 1, {Measurement(settings, flat(0.0), std::nullopt, std::nullopt, true)});
    return Board({Element({pin, pin}), Element({pin})});
}

// The score is the first current sample, so a test picks its verdict.
double first_current(const Measurement&, const Measurement& recorded) {
    return recorded.ivc.currents[0];
}

class RunHistoryOverSqlite : public ::testing::Test {
protected:
    RunHistoryOverSqlite() : location(history::parse_history_location(dir.filePath("history.sqlite"))) {}

    // Records pins the way the bench does, then lets the recorder finish writing.
    template <typename Steps>
    void on_bench(Steps steps) {
        history::HistoryRecorder recorder(location, QString());
        int minute = 0;
        RunHistory bench(recorder, [&minute] { return morning.addSecs(60 * minute++); });
        bench.set_operator_name(" Иванова ");
        bench.set_bench({"Corvane K10", "1.2.7"});
        bench.set_board(board, "/boards/psu.uzf");
        steps(bench);
    }

    void record(RunHistory& bench, std::size_t index, double score) {
        run.record(index, flat(score), settings, morning.addSecs(5), "test");
        bench.record_pin(run, index);
    }

    QTemporaryDir dir;
    history::HistoryLocation location;
    Board board = three_pin_board();
    TestRun run{board, first_current, {0.3, 0.6}};
};

TEST_F(RunHistoryOverSqlite, RecordedPinLandsWithItsRun) {
    on_bench([&](RunHistory& bench) {
        bench.set_serial_number("SN-0042\n");  // as a scanner sends it
        record(bench, 0, 0.1);
        record(bench, 2, 0.9);
        bench.record_pin(run, 1);  // untested: nothing to write
    });
    history::HistoryStore store(location);
    const auto runs = store.runs({history::board_type_hash(board), QString()});
    ASSERT_EQ(runs.size(), 1u);
    const history::RunRecord& written = runs[0].run;
    EXPECT_EQ(written.serial_number, "SN-0042");
    EXPECT_EQ(written.operator_name, "Иванова");
    EXPECT_EQ(written.board_name, "psu.uzf");
    EXPECT_EQ(written.device_identity, "Corvane K10");
    EXPECT_EQ(written.firmware, "1.2.7");
    EXPECT_EQ(written.started_at, morning);
    EXPECT_EQ(written.ended_at, morning.addSecs(60));  // the bench closed after the two pins
    EXPECT_EQ(runs[0].passed, 1);
    EXPECT_EQ(runs[0].failed, 1);

    const auto pins = store.pin_results(written.run_key);
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[1].pin_index, 2);
    EXPECT_EQ(pins[1].verdict, Verdict::fail);
    ASSERT_TRUE(pins[1].score);
    EXPECT_DOUBLE_EQ(*pins[1].score, 0.9);
    EXPECT_DOUBLE_EQ(pins[1].pass_threshold, 0.3);
    EXPECT_DOUBLE_EQ(pins[1].fail_threshold, 0.6);
    ASSERT_TRUE(pins[1].measurement);
    EXPECT_EQ(pins[1].measurement->ivc.currents, flat(0.9).currents);
    EXPECT_EQ(pins[1].recorded_at, morning.addSecs(5));
    EXPECT_EQ(pins[1].differs_from_net, std::nullopt);  // a pin on no net is not checked
}

// Curves agree by their first current; against the flat reference that is the
// verdict's score as well.
double currents_apart(const Measurement& one, const Measurement& other) {
    return std::fabs(one.ivc.currents[0] - other.ivc.currents[0]);
}

TEST_F(RunHistoryOverSqlite, NetCheckGoesWithEachPinAndFollowsItsNet) {
    for (Element& element : board.elements)
        for (Pin& pin : element.pins) pin.net = "N1";
    TestRun on_net{board, currents_apart, {0.3, 0.6}};
    on_bench([&](RunHistory& bench) {
        const auto record_on_net = [&](std::size_t index, double current) {
            on_net.record(index, flat(current), settings, morning.addSecs(5), "test");
            bench.record_pin(on_net, index);
        };
        record_on_net(0, 0.1);  // alone on its net: agrees
        record_on_net(2, 0.9);  // two that differ: both flagged, pin 0 written again
        record_on_net(1, 0.9);  // a majority with pin 2: pin 2 written again, agreeing
    });
    history::HistoryStore store(location);
    const auto runs = store.runs({history::board_type_hash(board), QString()});
    ASSERT_EQ(runs.size(), 1u);
    const auto pins = store.pin_results(runs[0].run.run_key);
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0].differs_from_net, true);
    EXPECT_EQ(pins[0].verdict, Verdict::pass);  // the verdict keeps its own judgement
    EXPECT_EQ(pins[1].differs_from_net, false);
    EXPECT_EQ(pins[2].differs_from_net, false);
    EXPECT_EQ(pins[2].verdict, Verdict::fail);
}

TEST_F(RunHistoryOverSqlite, AnotherSerialOperatorOrBoardStartsAnotherRun) {
    on_bench([&](RunHistory& bench) {
        bench.set_serial_number("SN-1");
        record(bench, 0, 0.1);
        bench.set_serial_number(" SN-1 ");  // the same board scanned again
        record(bench, 1, 0.1);
        bench.set_serial_number("SN-2");
        record(bench, 0, 0.5);
        bench.set_operator_name("Петров");
        record(bench, 0, 0.5);
        bench.set_board(Board({Element({Pin(5, 5)})}), "/boards/other.uzf");
        EXPECT_FALSE(bench.current_run());
        bench.set_board(Board({Element({Pin(5, 5)})}), "/boards/other.uzf");  // the same plan opened again
    });
    history::HistoryStore store(location);
    const auto runs = store.runs({});
    ASSERT_EQ(runs.size(), 3u);
    std::map<QString, int> pins_per_serial_and_operator;
    for (const auto& summary : runs) {
        pins_per_serial_and_operator[summary.run.serial_number + "/" + summary.run.operator_name] +=
            summary.passed + summary.suspect + summary.failed;
        EXPECT_TRUE(summary.run.ended_at.isValid());
    }
    EXPECT_EQ(pins_per_serial_and_operator,
              (std::map<QString, int>{{"SN-1/Иванова", 2}, {"SN-2/Иванова", 1}, {"SN-2/Петров", 1}}));
}

TEST(BenchIdentityOfDevice, NamesDeviceAndFirmware) {
    IVMeasurerIdentityInformation information;
    information.name = "test";
    EXPECT_EQ(bench_identity(information).device, "test");  // a device that tells nothing of itself
    information.manufacturer = "Corvane";
    information.device_name = "K10";
    information.firmware_version = {2, 0, 11};
    const BenchIdentity bench = bench_identity(information);
    EXPECT_EQ(bench.device, "Corvane K10");
    EXPECT_EQ(bench.firmware, "2.0.11");
}

}  // namespace
}  // namespace ivora
