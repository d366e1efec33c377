// The results table of a plan imported with nets: the net column names each
// pin's net and flags the pin whose curve differs from the rest of its net.
#include "session/results_table.h"

#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "model/test_results.h"
#include "model/ufiv.h"
#include "scripted_measurer.h"
#include "session/bench_session.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cmath>

namespace ivora::test_support {
namespace {

// Two curves differ by how far apart their first voltages are.
class FirstVoltageGap : public IVCComparator {
public:
    FirstVoltageGap() : IVCComparator(WithoutLibrary{}) {}
    void set_min_ivc(double, double) override {}
    double compare_ivc(const IVCurve& first, const IVCurve& second) override {
        return std::fabs(first.voltages[0] - second.voltages[0]);
    }
};

const MeasurementSettings settings(10000, 475, 12, 100);

Pin on_net(const char* net, double first_voltage) {
    Pin pin(1, 2, {Measurement(settings, IVCurve({0, 0}, {first_voltage, 0}), std::nullopt, std::nullopt, true)});
    Measurement result(settings, IVCurve({0, 0}, {first_voltage, 0}), std::nullopt, std::nullopt, false);
    result.recorded_at = "2026-12-25T10:00:00Z";
    set_test_result(pin, result);
    pin.net = net;
    return pin;
}

// The flags a saved board holds, pin by pin.
std::vector<bool> stored_flags(const std::string& path) {
    const Board board = load_board_from_ufiv(path);
    std::vector<bool> flags;
    for (const Pin& pin : board.elements.at(0).pins) flags.push_back(pin.differs_from_net);
    return flags;
}

TEST(ResultsNets, PinsThatDifferFromTheirNetAreFlagged) {
    QTemporaryDir directory;
    Pin unmeasured(3, 4);
    unmeasured.net = "GND";
    Board board({Element(
        {on_net("GND", 0), on_net("GND", 0.1), on_net("GND", 0.9), on_net("VCC", 0.9), on_net("VCC", 0.9), unmeasured},
        std::string("U1"))});
    // Flags stored by another threshold (or left stale by another tool) do
    // not count: the curves are judged again on open.
    board.elements[0].pins[0].differs_from_net = true;
    board.elements[0].pins[5].differs_from_net = true;
    const std::string path = directory.filePath("board.uzf").toStdString();
    save_board_to_ufiv(path, board);
    std::vector<std::shared_ptr<IVMeasurerBase>> measurers{std::make_shared<ScriptedMeasurer>()};
    BenchSession session(std::make_unique<MeasurementSystem>(measurers), std::make_unique<Ivora>(),
                         std::make_unique<FirstVoltageGap>());
    session.start();
    session.open_board(QString::fromStdString(path));
    const ResultsTable table(session);
    ASSERT_TRUE(table.has_nets());
    auto text = [&](int row) { return table.index(row, ResultsTable::net).data().toString(); };
    auto flagged = [&](int row) { return table.index(row, 0).data(ResultsTable::net_differs_role).toBool(); };
    EXPECT_EQ(text(0), "GND");
    EXPECT_EQ(text(2), "GND — " + net_differs_text());
    EXPECT_EQ(text(3), "VCC");
    EXPECT_EQ(text(5), "GND");
    EXPECT_EQ((std::vector<bool>{flagged(0), flagged(1), flagged(2), flagged(3), flagged(4), flagged(5)}),
              (std::vector<bool>{false, false, true, false, false, false}));

    // Saving writes the flags as the check has them.
    session.save_board(QString::fromStdString(path));
    EXPECT_EQ(stored_flags(path), (std::vector<bool>{false, false, true, false, false, false}));

    // A stricter threshold splits GND's two alike pins apart too: no majority left.
    session.set_threshold(0.05);
    EXPECT_TRUE(flagged(0) && flagged(1) && flagged(2));
    EXPECT_FALSE(flagged(3));
    session.save_board(QString::fromStdString(path));
    EXPECT_EQ(stored_flags(path), (std::vector<bool>{true, true, true, false, false, false}));
}

}  // namespace
}  // namespace ivora::test_support
