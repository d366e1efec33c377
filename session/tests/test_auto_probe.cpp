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
#include "session/displayed_curves.h"
#include "session/pin_writer.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace ivora::test_support {
namespace {

// Scores 0 for curves of the same load (the same current amplitude; the open
// circuit has none) and 1 for any other.
class SameLoadComparator : public IVCComparator {
public:
    SameLoadComparator() : IVCComparator(WithoutLibrary{}) {}
    void set_min_ivc(double, double) override {}
    double compare_ivc(const IVCurve& a, const IVCurve& b) override { return peak(a) == peak(b) ? 0.0 : 1.0; }

private:
    static double peak(const IVCurve& curve) {
        double peak = 0.0;
        for (double current : curve.currents) peak = std::max(peak, std::abs(current));
        return peak;
    }
};

// Loads by letter: 'o' is the probe in the air, any other letter a load of
// its own current amplitude.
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
    // Three pins, the first current, in write mode. Steady after three curves,
    // lifted after two; the open holds are short for the test's sake.
    void SetUp() override {
        session = std::make_unique<BenchSession>(std::make_unique<MeasurementSystem>(Measurers{measurer}),
                                                 std::make_unique<Ivora>(), std::make_unique<SameLoadComparator>());
        probe = std::make_unique<AutoProbe>(*session, std::make_unique<SameLoadComparator>(),
                                            ContactDetectorParameters{3, 0.5, open_hold, 0.0, 0.0, write_hold});
        QObject::connect(probe.get(), &AutoProbe::pin_recorded, [this](int pin, bool passed) {
            records.push_back({pin, passed});
        });
        session->start();
        session->set_work_mode(WorkMode::write);
        session->append_pin(0, 0);  // a new board has no pin
        session->append_pin(1, 1);
        session->append_pin(2, 2);
        session->go_pin(0);
        // Writes here save the steady curve at once; the pin's settings search has tests of its own.
        session->pin_writer().set_choice(false);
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

    // The probe in the air for twice the open hold.
    void lift() {
        lift_until([] { return false; }, 2 * open_hold);
    }
    // The probe in the air until `done`, for at most `seconds`.
    void lift_until(const std::function<bool()>& done, double seconds = 10 * open_hold) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 1000 * seconds) play("o");
    }

    std::optional<IVCurve> reference_of(int pin) const {
        const auto reference = session->plan().all_pins_iterator().at(pin).second->get_reference_measurement();
        return reference ? std::optional<IVCurve>(reference->ivc) : std::nullopt;
    }

    int current() const { return session->plan().get_current_index(); }

    static constexpr double open_hold = 0.3;
    // Longer than a flicker gap, after which the write hold's countdown shows.
    static constexpr double write_hold = 1.0;
    using Measurers = std::vector<std::shared_ptr<IVMeasurerBase>>;
    std::shared_ptr<TouchMeasurer> measurer = std::make_shared<TouchMeasurer>();
    std::unique_ptr<BenchSession> session;
    std::unique_ptr<AutoProbe> probe;
    std::vector<std::pair<int, bool>> records;
};

TEST_F(AutoProbeTest, WriteModeSavesSteadyCurvesAsReferencesAndShowsThePinUntilTheLift) {
    play("ooab");
    EXPECT_EQ(probe->state(), ContactState::settling);
    play("bb");
    EXPECT_EQ(probe->state(), ContactState::steady);
    EXPECT_DOUBLE_EQ(probe->fill(), 1.0);
    ASSERT_EQ(records, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(reference_of(0), load_curve('b'));
    // The recorded pin stays on screen while the probe rests on it.
    play("bbbb");
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(probe->held_pin(), 0);
    EXPECT_TRUE(probe->waiting_for_lift());
    EXPECT_EQ(probe->status_text(), "записано, поднимите щуп");
    play("ooo");  // saving drops one measurement
    EXPECT_EQ(current(), 1);
    EXPECT_FALSE(probe->held_pin());

    play("cccc");
    EXPECT_EQ(reference_of(1), load_curve('c'));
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
    EXPECT_EQ(current(), 0);
    EXPECT_FALSE(reference_of(1));
    play("o");  // a single open frame is bounce, not a lift
    play("dddd");
    EXPECT_EQ(records.size(), 1u);
    play("oodddd");
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(reference_of(1), load_curve('d'));
}

TEST_F(AutoProbeTest, WriteModeWritesAFlickeringOpenPinAfterItsHoldAndNeverTheAir) {
    lift();  // switched on in the air: nothing touched yet
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(probe->open_hold_left());
    EXPECT_EQ(probe->status_text(), "нет контакта; обрыв запишите клавишей");

    play(
        "aaa"
        "ooo");
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(current(), 1);
    // Lifted for twice the write hold after a recorded touch: pin 1 is not written.
    lift_until([] { return false; }, 2 * write_hold);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(probe->status_text(), "нет контакта; обрыв запишите клавишей");
    // Resting on a weak load whose curve flickers between contact and open.
    bool counted_down = false;
    QElapsedTimer clock;
    clock.start();
    while (records.size() == 1 && clock.elapsed() < 3000 * write_hold) {
        play("woo");
        counted_down = counted_down || probe->status_text().startsWith("обрыв: запись через");
    }
    EXPECT_TRUE(counted_down);
    ASSERT_EQ(records, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}}));
    EXPECT_EQ(reference_of(1), load_curve('o'));
    // Still on it: it flickers on, writes no second pin, and pin 1 stays on
    // screen until the probe leaves it.
    clock.restart();
    while (clock.elapsed() < 2000 * write_hold) play("woo");
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(probe->status_text(), "записано, коснитесь следующего вывода");
    lift_until([] { return false; }, 2 * write_flicker_gap);
    play("c");
    EXPECT_EQ(current(), 2);

    // Pin 2 written by key during its countdown and pin 0 chosen by hand:
    // resting on pin 2 writes neither again.
    lift_until([] { return false; }, 2 * write_flicker_gap);
    clock.restart();
    while (!probe->open_hold_left() && clock.elapsed() < 2000 * write_hold) play("woo");
    ASSERT_TRUE(probe->open_hold_left());
    session->pin_writer().write("", false);
    EXPECT_EQ(reference_of(2), load_curve('o'));
    session->go_pin(0);
    clock.restart();
    while (clock.elapsed() < 2000 * write_hold) play("woo");
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(reference_of(0), load_curve('a'));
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

TEST_F(AutoProbeTest, TestModeRecordsOpenLikePinsByHoldingAndOthersOnlyByContact) {
    probe->set_enabled(false);
    session->append_pin(3, 3);
    for (const auto& [pin, load] : std::vector<std::pair<int, char>>{{0, 'a'}, {1, 'o'}, {2, 'o'}, {3, 'b'}}) {
        session->go_pin(pin);
        play(std::string(1, load));
        session->save_current_pin("");
    }
    EXPECT_FALSE(probe->open_like(0));
    EXPECT_TRUE(probe->open_like(1));
    session->set_work_mode(WorkMode::test);
    session->go_pin(0);
    probe->set_enabled(true);

    play("ooaaa");
    ASSERT_EQ(records.size(), 1u);
    // Lifted over two open pins in a row: each one is recorded by its hold.
    lift_until([&] { return records.size() == 3; });
    ASSERT_EQ(records, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}}));
    // Pin 3 reads otherwise: held in the air, nothing is recorded.
    lift();
    EXPECT_EQ(records.size(), 3u);
    play("bbbbb");  // the contact moves the plan on; going to the pin drops one measurement
    EXPECT_EQ(records.back(), (std::pair<int, bool>{3, true}));
    EXPECT_FALSE(probe->enabled());
}

TEST_F(AutoProbeTest, ARecordStaysOnScreenAsRecordedWithItsScoreUntilTheLift) {
    DisplayedCurves shown(*session);
    shown.follow(*probe);
    // Written: the curve saved is the pin's reference, with no score to show.
    play("ooaaa");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(shown.held_pin(), 0);
    EXPECT_EQ(shown.test_curve(), load_curve('a'));
    EXPECT_EQ(shown.reference_curve(), load_curve('a'));
    EXPECT_FALSE(shown.score());
    play("ooo");
    EXPECT_FALSE(shown.held_pin());
    EXPECT_EQ(shown.test_curve(), session->loop().test_curve());
    EXPECT_FALSE(shown.live_curve());

    probe->set_enabled(false);
    for (const auto& [pin, load] : std::vector<std::pair<int, char>>{{1, 'b'}, {2, 'c'}}) {
        session->go_pin(pin);
        play(std::string(1, load));
        session->save_current_pin("");
    }
    session->set_work_mode(WorkMode::test);
    session->go_pin(0);
    probe->set_enabled(true);
    play("ooaaa");
    ASSERT_EQ(records.size(), 2u);
    // The probe slides onto another load without a lift: the live score
    // against pin 0's reference is a fail, the result shown stays the pass recorded.
    play("bbbb");
    EXPECT_EQ(session->loop().score(), 1.0);
    EXPECT_EQ(shown.held_pin(), 0);
    EXPECT_EQ(shown.test_curve(), load_curve('a'));
    EXPECT_EQ(shown.reference_curve(), load_curve('a'));
    EXPECT_EQ(shown.score(), 0.0);
    EXPECT_EQ(shown.live_curve(), load_curve('b'));
    // Lifted: the live curves of the next pin.
    play("ooo");
    EXPECT_EQ(current(), 1);
    EXPECT_FALSE(shown.held_pin());
    EXPECT_EQ(shown.reference_curve(), load_curve('b'));
    EXPECT_EQ(shown.score(), session->loop().score());

    // A pin chosen by hand ends the hold at once.
    play("bbbb");
    ASSERT_EQ(shown.held_pin(), 1);
    session->go_pin(0);
    EXPECT_FALSE(shown.held_pin());
    EXPECT_EQ(shown.reference_curve(), load_curve('a'));
}

TEST_F(AutoProbeTest, AMeasuredOpenCurveStandsForTheOpenCircuitOfItsSettings) {
    const MeasurementSettings settings = measurer->get_settings();
    EXPECT_EQ(probe->open_curve(settings), open_circuit_curve(settings));
    play("o");
    probe->measure_open_curve();
    EXPECT_EQ(probe->status_text(), "поднимите щуп: измеряется обрыв");
    play("c");  // the device's own load, as at the highest frequencies
    EXPECT_FALSE(probe->measuring_open_curve());
    EXPECT_EQ(probe->open_curve(settings), load_curve('c'));
    play("cccccc");
    EXPECT_EQ(probe->state(), ContactState::no_contact);
    EXPECT_TRUE(records.empty());
    play("aaa");
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(AutoProbeTest, AtAFrequencyWhoseOpenCurveIsNotComputedNothingIsRecordedUntilItIsMeasured) {
    MeasurementSettings settings = measurer->get_settings();
    settings.probe_signal_frequency = 100000;
    settings.sampling_rate = 2000000;
    session->loop().apply_settings(settings);
    run_for(5);
    ASSERT_TRUE(open_curve_needs_measuring(measurer->get_settings()));
    EXPECT_FALSE(probe->open_curve_known(measurer->get_settings()));
    // The lifted probe reads as the device's own load, steady against the computed open curve.
    for (int turn = 0; turn < 40; ++turn) play("c");
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(probe->state(), ContactState::no_contact);
    EXPECT_EQ(probe->status_text(), "обрыв при этих настройках не измерен: поднимите щуп и измерьте обрыв");
    probe->measure_open_curve();
    play("c");
    EXPECT_TRUE(probe->open_curve_known(measurer->get_settings()));
    play("cccccc");
    EXPECT_TRUE(records.empty());
    play("aaa");
    EXPECT_EQ(records.size(), 1u);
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

TEST(AutoProbe, RefusesFewerThanTwoSteadyTurnsAndNegativeTimes) {
    auto measurer = std::make_shared<TouchMeasurer>();
    BenchSession session(std::make_unique<MeasurementSystem>(std::vector<std::shared_ptr<IVMeasurerBase>>{measurer}),
                         std::make_unique<Ivora>(), std::make_unique<SameLoadComparator>());
    EXPECT_THROW(AutoProbe(session, std::make_unique<SameLoadComparator>(), {1, 0.5, 1.0}), ValueError);
    AutoProbe probe(session, std::make_unique<SameLoadComparator>(), {2, 0.5, 1.0});
    EXPECT_THROW(probe.set_parameters({0, 0.5, 1.0}), ValueError);
    EXPECT_THROW(probe.set_parameters({2, 0.5, 1.0, 0.15, -1.0}), ValueError);
    EXPECT_EQ(probe.parameters().steady_turns, 2);
}

}  // namespace
}  // namespace ivora::test_support
