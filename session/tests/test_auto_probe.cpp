// Hands-free probing over a bench session of scripted measurers: touches
// played as open and loaded curves, one per loop turn; curves agree when they
// are the same load.
#include "session/auto_probe.h"

#include "event_wait.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_plan.h"
#include "measurement/measurement_system.h"
#include "measurement/test_run.h"
#include "scripted_measurer.h"
#include "session/bench_session.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <cmath>
#include <string>

namespace ivora::test_support {
namespace {

// Scores 0 for the same curve and 1 for any other.
class SameCurveComparator : public IVCComparator {
public:
    SameCurveComparator() : IVCComparator(WithoutLibrary{}) {}
    void set_min_ivc(double, double) override {}
    double compare_ivc(const IVCurve& a, const IVCurve& b) override { return a == b ? 0.0 : 1.0; }
};

// Loads by letter: 'o' is the probe in the air, any other letter a load of
// its own current amplitude, well above the open-circuit share of full scale.
IVCurve load_curve(char load) {
    const double amplitude = load == 'o' ? 0.0 : 1e-3 * (load - 'a' + 2);
    std::vector<double> voltages, currents;
    for (int k = 0; k < 40; ++k) {
        const double phase = 2 * 3.14159265358979323846 * k / 40;
        voltages.push_back(5 * std::sin(phase));
        currents.push_back(amplitude * std::sin(phase));
    }
    return IVCurve(currents, voltages);
}

class TouchMeasurer : public ScriptedMeasurer {
public:
    char load = 'o';
    IVCurve get_last_iv_curve() override {
        ++reads;
        return _cache_curve(load_curve(load));
    }
};

class AutoProbeTest : public ::testing::Test {
protected:
    // Three pins, the first current, in write mode.
    void SetUp() override {
        session = std::make_unique<BenchSession>(std::make_unique<MeasurementSystem>(Measurers{measurer}),
                                                 std::make_unique<Ivora>(), std::make_unique<SameCurveComparator>());
        probe = std::make_unique<AutoProbe>(*session, std::make_unique<SameCurveComparator>(),
                                            ContactDetectorParameters{3, 0.5, 100.0});
        QObject::connect(probe.get(), &AutoProbe::pin_recorded, [this](int pin, bool passed) {
            records.push_back({pin, passed});
        });
        session->start();
        session->set_work_mode(WorkMode::write);
        session->append_pin(0, 0);  // a new board has no pin
        session->append_pin(1, 1);
        session->append_pin(2, 2);
        session->go_pin(0);
        probe->set_enabled(true);
    }

    // One loop turn per letter; the record a turn fires is made before the next turn.
    void play(const std::string& loads) {
        for (char load : loads) {
            measurer->load = load;
            const int reads = measurer->reads;
            measurer->finish();
            ASSERT_TRUE(run_until([&] { return measurer->reads > reads && !measurer->ready; }));
            run_for(2);
        }
    }

    std::optional<IVCurve> reference_of(int pin) const {
        const auto reference = session->plan().all_pins_iterator().at(pin).second->get_reference_measurement();
        return reference ? std::optional<IVCurve>(reference->ivc) : std::nullopt;
    }

    using Measurers = std::vector<std::shared_ptr<IVMeasurerBase>>;
    std::shared_ptr<TouchMeasurer> measurer = std::make_shared<TouchMeasurer>();
    std::unique_ptr<BenchSession> session;
    std::unique_ptr<AutoProbe> probe;
    std::vector<std::pair<int, bool>> records;
};

TEST_F(AutoProbeTest, WriteModeSavesSteadyCurvesAsReferencesAndMovesOn) {
    play("ooab");
    EXPECT_EQ(probe->state(), ContactState::settling);
    play("bb");
    EXPECT_EQ(probe->state(), ContactState::steady);
    EXPECT_DOUBLE_EQ(probe->fill(), 1.0);
    ASSERT_EQ(records, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(reference_of(0), load_curve('b'));
    EXPECT_EQ(session->plan().get_current_index(), 1);
    EXPECT_TRUE(probe->waiting_for_lift());

    play("ooocccc");  // saving drops one measurement: three turns lifted
    EXPECT_EQ(reference_of(1), load_curve('c'));
    EXPECT_EQ(session->plan().get_current_index(), 2);
    EXPECT_EQ(records.size(), 2u);

    // The last pin ends the walk instead of overwriting the first one.
    QSignalSpy finished(probe.get(), &AutoProbe::all_pins_recorded);
    play("ooodddd");
    EXPECT_EQ(reference_of(2), load_curve('d'));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(probe->enabled());
    play("oooeeee");
    EXPECT_EQ(records.size(), 3u);
    EXPECT_EQ(reference_of(0), load_curve('b'));
}

TEST_F(AutoProbeTest, ProbeLeftOnAPinOrMovedWithoutALiftRecordsNothingMore) {
    play("aaa");
    ASSERT_EQ(records.size(), 1u);
    play("aaaaaddddddd");  // resting, then sliding onto another pin
    EXPECT_EQ(records.size(), 1u);
    EXPECT_FALSE(reference_of(1));
    play("o");  // a single open frame is bounce, not a lift
    play("dddd");
    EXPECT_EQ(records.size(), 1u);
    play("oodddd");
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(reference_of(1), load_curve('d'));
}

TEST_F(AutoProbeTest, TestModeRecordsVerdictsAndWalksTheUntestedPinsWithReferences) {
    probe->set_enabled(false);
    session->append_pin(3, 3);
    for (const auto& [pin, load] : std::vector<std::pair<int, char>>{{0, 'a'}, {1, 'b'}, {3, 'd'}}) {
        session->go_pin(pin);
        play(std::string(1, load));
        session->save_current_pin("");
    }
    session->set_work_mode(WorkMode::test);
    session->go_pin(1);
    probe->set_enabled(true);

    play("oobbbb");   // right load
    play("oooxxxx");  // pin 2 has no reference: pin 3, on a wrong load
    play("oooaaaa");  // round to pin 0
    play("ooobbbb");  // nothing is left to test
    EXPECT_EQ(records, (std::vector<std::pair<int, bool>>{{1, true}, {3, false}, {0, true}}));
    const TestRun& run = session->test_run();
    EXPECT_EQ(run.verdict(0), Verdict::pass);
    EXPECT_EQ(run.verdict(1), Verdict::pass);
    EXPECT_EQ(run.verdict(2), Verdict::untested);
    EXPECT_EQ(run.verdict(3), Verdict::fail);
    EXPECT_FALSE(probe->enabled());
}

TEST_F(AutoProbeTest, NothingIsRecordedWhenSwitchedOffOrComparing) {
    probe->set_enabled(false);
    play("aaaa");
    EXPECT_EQ(probe->state(), ContactState::no_contact);
    session->set_work_mode(WorkMode::compare);
    probe->set_enabled(true);
    play("oobbbb");
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(reference_of(0));
}

TEST(AutoProbe, RefusesFewerThanTwoSteadyTurns) {
    auto measurer = std::make_shared<TouchMeasurer>();
    BenchSession session(std::make_unique<MeasurementSystem>(std::vector<std::shared_ptr<IVMeasurerBase>>{measurer}),
                         std::make_unique<Ivora>(), std::make_unique<SameCurveComparator>());
    EXPECT_THROW(AutoProbe(session, std::make_unique<SameCurveComparator>(), {1, 0.5, 1.0}), ValueError);
    AutoProbe probe(session, std::make_unique<SameCurveComparator>(), {2, 0.5, 1.0});
    EXPECT_THROW(probe.set_parameters({0, 0.5, 1.0}), ValueError);
    EXPECT_EQ(probe.parameters().steady_turns, 2);
}

}  // namespace
}  // namespace ivora::test_support
