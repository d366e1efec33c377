// What the references of an opened board can see, through the session with
// the comparison library: the estimates kept per reference and made again
// when their inputs change, the results table's column, its blind filter and
// the auto probe's open-like pins reading the same estimates.
#include "session/reference_sights.h"

#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "model/ufiv.h"
#include "resistor_reference.h"
#include "scripted_measurer.h"
#include "session/auto_probe.h"
#include "session/bench_session.h"
#include "session/results_table.h"

#include <gtest/gtest.h>
#include <QBrush>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace ivora::test_support {
namespace {

// The comparison library, counting its comparisons.
class CountingComparator : public IVCComparator {
public:
    explicit CountingComparator(int& count) : _count(count) {}
    double compare_ivc(const IVCurve& first, const IVCurve& second) override {
        ++_count;
        return IVCComparator::compare_ivc(first, second);
    }

private:
    int& _count;
};

MeasurementSettings at_sensitivity(double internal_resistance) {
    return MeasurementSettings(10000, internal_resistance, 5.0, 100);
}

class Sights : public ::testing::Test {
protected:
    // Pin 0 resolves, 1 is blind, 2 is open-like, 3 has no reference.
    void SetUp() override {
        const MeasurementSettings low = at_sensitivity(475.0), middle = at_sensitivity(4750.0);
        Board board(
            {Element({Pin(1, 1, {resistor_reference(1400.0, middle)}), Pin(2, 1, {resistor_reference(1400.0, low)}),
                      Pin(3, 1, {resistor_reference(1e9, low)}), Pin(4, 1, {})},
                     std::string("U1"))});
        const std::string path = directory.filePath("board.uzf").toStdString();
        save_board_to_ufiv(path, board);
        session = std::make_unique<BenchSession>(
            std::make_unique<MeasurementSystem>(std::vector<std::shared_ptr<IVMeasurerBase>>{measurer}),
            std::make_unique<Ivora>(), std::make_unique<CountingComparator>(comparisons));
        session->open_board(QString::fromStdString(path));
    }

    QTemporaryDir directory;
    int comparisons = 0;
    std::shared_ptr<ScriptedMeasurer> measurer = std::make_shared<ScriptedMeasurer>();
    std::unique_ptr<BenchSession> session;
};

TEST_F(Sights, AreEstimatedOncePerReferenceAndAgainWhenTheirInputsChange) {
    ReferenceSights& sights = session->sights();
    EXPECT_EQ(sights.of(0), (Resolution{Sight::resolves, 0.5}));
    EXPECT_EQ(sights.of(1), (Resolution{Sight::blind, std::nullopt}));
    EXPECT_EQ(sights.of(2), (Resolution{Sight::open_like, std::nullopt}));
    EXPECT_EQ(sights.of(3), std::nullopt);
    EXPECT_EQ(sights.of(4), std::nullopt);
    EXPECT_EQ(sights.blind_pins(), (std::vector<int>{1, 2}));

    // Kept: asking again compares nothing.
    const int made = comparisons;
    sights.blind_pins();
    EXPECT_EQ(comparisons, made);
    // The pin's own threshold: that pin alone is estimated again, and a
    // lower threshold lets pin 0 tell a smaller change.
    session->set_pin_pass_threshold(0, 0.1);
    EXPECT_EQ(sights.of(0), (Resolution{Sight::resolves, 0.3}));
    const int after_threshold = comparisons;
    EXPECT_GT(after_threshold, made);
    sights.blind_pins();
    EXPECT_EQ(comparisons, after_threshold);
    // A new open curve of the blind pin's settings: those pins again.
    QSignalSpy changed(&sights, &ReferenceSights::changed);
    sights.forget(at_sensitivity(475.0));
    EXPECT_EQ(changed.count(), 1);
    sights.blind_pins();
    EXPECT_GT(comparisons, after_threshold);
}

TEST_F(Sights, ShowInTheResultsTableWhichFiltersTheBlindPins) {
    ResultsTable table(*session);
    const auto text = [&table](int row) { return table.index(row, ResultsTable::resolving).data().toString(); };
    EXPECT_EQ(text(0), "различает изменение ≥ 50 %");
    EXPECT_EQ(text(1), "не различает изменение 50 %");
    EXPECT_EQ(text(2), "не отличается от обрыва при этих настройках");
    EXPECT_EQ(text(3), "");
    // The warnings stand out; a reference that resolves does not.
    EXPECT_EQ(table.index(1, ResultsTable::resolving).data(Qt::ForegroundRole).value<QBrush>().color(),
              blind_warning_colour());
    EXPECT_FALSE(table.index(0, ResultsTable::resolving).data(Qt::ForegroundRole).isValid());

    ResultsFilter filter;
    filter.setSourceModel(&table);
    filter.set_kind(ResultsFilterKind::blind);
    ASSERT_EQ(filter.rowCount(), 2);
    EXPECT_EQ(filter.index(0, 0).data().toInt(), 1);
    EXPECT_EQ(filter.index(1, 0).data().toInt(), 2);
    // A threshold low enough for pin 1 to tell a 50 % change takes it out.
    session->set_pin_pass_threshold(1, 0.01);
    ASSERT_EQ(filter.rowCount(), 1);
    EXPECT_EQ(filter.index(0, 0).data().toInt(), 2);
}

TEST_F(Sights, DecideWhichPinsTheAutoProbeTakesForOpen) {
    AutoProbe probe(*session, std::make_unique<IVCComparator>(), ContactDetectorParameters{3, 0.05, 3.0});
    EXPECT_FALSE(probe.open_like(0));
    EXPECT_FALSE(probe.open_like(1));
    EXPECT_TRUE(probe.open_like(2));
    EXPECT_FALSE(probe.open_like(3));
}

}  // namespace
}  // namespace ivora::test_support
