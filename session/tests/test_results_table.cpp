// The results table over a session that opened a board with results: texts
// of a row, the filters, the next failed or untested pin going round the end,
// and a recorded pin changing its one row.
#include "session/results_table.h"

#include "event_wait.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "model/test_results.h"
#include "model/ufiv.h"
#include "scripted_measurer.h"
#include "session/bench_session.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace ivora::test_support {
namespace {

// The score of a curve is its first voltage: each stored result names its own.
class FirstVoltageComparator : public IVCComparator {
public:
    FirstVoltageComparator() : IVCComparator(WithoutLibrary{}) {}
    void set_min_ivc(double, double) override {}
    double compare_ivc(const IVCurve&, const IVCurve& recorded) override { return recorded.voltages[0]; }
};

const MeasurementSettings settings(10000, 475, 12, 100);

// A pin with a reference and, for a score, a result that the comparator scores so.
Pin pin_scored(std::optional<double> score) {
    Pin pin(1, 2, {Measurement(settings, IVCurve(), std::nullopt, std::nullopt, true)});
    if (score) {
        Measurement result(settings, IVCurve({0, 0}, {*score, 0}), std::nullopt, std::nullopt, false);
        result.recorded_at = "2026-03-05T10:00:00Z";
        set_test_result(pin, result);
    }
    return pin;
}

class Results : public ::testing::Test {
protected:
    void SetUp() override {
        Board board({Element({pin_scored(0.1), pin_scored(0.9)}, std::string("U1")),
                     Element({pin_scored(std::nullopt), pin_scored(0.6), pin_scored(std::nullopt)})});
        board.elements[0].pins[1].comment = "VCC";
        board.elements[1].pins[0].pass_threshold = 0.3;
        const std::string path = directory.filePath("board.uzf").toStdString();
        save_board_to_ufiv(path, board);
        std::vector<std::shared_ptr<IVMeasurerBase>> measurers{test};
        session = std::make_unique<BenchSession>(std::make_unique<MeasurementSystem>(measurers),
                                                 std::make_unique<Ivora>(), std::make_unique<FirstVoltageComparator>());
        session->start();
        session->open_board(QString::fromStdString(path));
        table = std::make_unique<ResultsTable>(*session);
    }

    QString text(int row, int column) const { return table->index(row, column).data().toString(); }

    QTemporaryDir directory;
    std::shared_ptr<ScriptedMeasurer> test = std::make_shared<ScriptedMeasurer>();
    std::unique_ptr<BenchSession> session;
    std::unique_ptr<ResultsTable> table;
};

TEST_F(Results, RowsShowEveryPinOfThePlan) {
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_EQ(text(1, ResultsTable::number), "1");
    EXPECT_EQ(text(1, ResultsTable::element), "U1");
    EXPECT_EQ(text(1, ResultsTable::pin_in_element), "2");
    EXPECT_EQ(text(1, ResultsTable::comment), "VCC");
    EXPECT_EQ(text(1, ResultsTable::score), "90 %");
    EXPECT_EQ(text(1, ResultsTable::verdict), verdict_text(Verdict::fail));
    EXPECT_FALSE(text(1, ResultsTable::time).isEmpty());
    EXPECT_EQ(text(2, ResultsTable::element), "#2");  // unnamed: its place among the elements
    EXPECT_EQ(text(2, ResultsTable::pin_in_element), "1");
    EXPECT_EQ(text(2, ResultsTable::own_threshold), "30 %");
    EXPECT_EQ(text(2, ResultsTable::verdict), verdict_text(Verdict::untested));
    EXPECT_EQ(text(2, ResultsTable::score), "");
    EXPECT_EQ(text(2, ResultsTable::time), "");
}

TEST_F(Results, FiltersKeepTheirVerdicts) {
    ResultsFilter filter;
    filter.setSourceModel(table.get());
    const auto numbers = [&filter] {
        std::vector<int> shown;
        for (int row = 0; row < filter.rowCount(); ++row) shown.push_back(filter.index(row, 0).data().toInt());
        return shown;
    };
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2, 3, 4}));
    filter.set_kind(ResultsFilterKind::failed_and_suspect);
    EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
    session->set_threshold(0.05);  // pin 0 becomes suspect
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 3}));
    filter.set_kind(ResultsFilterKind::untested);
    EXPECT_EQ(numbers(), (std::vector<int>{2, 4}));
}

TEST_F(Results, NextPinGoesRoundTheEnd) {
    struct Case {
        ResultsFilterKind kind;
        int after;
        std::optional<int> expected;
    } cases[] = {
        {ResultsFilterKind::failed_and_suspect, 0, 1}, {ResultsFilterKind::failed_and_suspect, 1, 3},
        {ResultsFilterKind::failed_and_suspect, 3, 1}, {ResultsFilterKind::untested, 2, 4},
        {ResultsFilterKind::untested, 4, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(next_pin_kept(*session, c.kind, c.after), c.expected) << c.after;

    session->set_threshold(0.95);
    session->set_fail_threshold(0.99);
    EXPECT_EQ(next_pin_kept(*session, ResultsFilterKind::failed_and_suspect, 0), std::nullopt);
}

TEST_F(Results, RecordingChangesOneRow) {
    ResultsFilter filter;
    filter.setSourceModel(table.get());
    filter.set_kind(ResultsFilterKind::untested);
    QSignalSpy resets(table.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(table.get(), &QAbstractItemModel::dataChanged);
    session->set_work_mode(WorkMode::test);
    session->go_pin(2);
    for (int turn = 0; turn < 2; ++turn) {  // the first is dropped after the reference's settings
        const int reads = test->reads;
        test->finish();
        ASSERT_TRUE(run_until([&] { return test->reads > reads && !test->ready; }));
    }
    session->record_current_pin();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(text(2, ResultsTable::verdict), verdict_text(Verdict::pass));
    ASSERT_EQ(filter.rowCount(), 1);
    EXPECT_EQ(filter.index(0, 0).data().toInt(), 4);

    session->set_pin_pass_threshold(2, std::nullopt);
    EXPECT_EQ(text(2, ResultsTable::own_threshold), "");
    EXPECT_EQ(changes.count(), 2);
}

}  // namespace
}  // namespace ivora::test_support
