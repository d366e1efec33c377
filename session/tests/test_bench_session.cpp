// The bench session over scripted measurers and a scripted comparator, with
// no window: live curves and score, the dropped measurement after a settings
// change, disconnection with its reason, backed-off reconnection and recovery,
// the current pin's reference and settings in test mode, and freezing.
#include "session/bench_session.h"

#include "history/history_recorder.h"
#include "history/history_store.h"
#include "session/bench_unit.h"
#include "session/run_history.h"

#include "event_wait.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "model/ufiv.h"
#include "scripted_measurer.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

namespace ivora::test_support {
namespace {

using Parameter = Ivora::Parameter;

// Answers every comparison with `score` and remembers what it was asked.
class ScriptedComparator : public IVCComparator {
public:
    struct State {
        double score = 0.25;
        int comparisons = 0;
        std::pair<double, double> noise{-1, -1};
        std::optional<ChannelBounds> channels;
    };
    explicit ScriptedComparator(State& state) : IVCComparator(WithoutLibrary{}), _state(state) {}
    void set_min_ivc(double min_var_v, double min_var_c) override { _state.noise = {min_var_v, min_var_c}; }
    void set_channel_bounds(const ChannelBounds& bounds) override { _state.channels = bounds; }
    double compare_ivc(const IVCurve&, const IVCurve&) override {
        ++_state.comparisons;
        return _state.score;
    }

private:
    State& _state;
};

class Session : public ::testing::Test {
protected:
    void build(std::vector<std::shared_ptr<ScriptedMeasurer>> scripted) {
        std::vector<std::shared_ptr<IVMeasurerBase>> measurers(scripted.begin(), scripted.end());
        measurers[0]->set_name("test");
        if (measurers.size() > 1) measurers[1]->set_name("ref");
        session =
            std::make_unique<BenchSession>(std::make_unique<MeasurementSystem>(measurers), std::make_unique<Ivora>(),
                                           std::make_unique<ScriptedComparator>(comparator));
        session->start();
    }

    // Finishes a measurement of every given measurer and waits until the session read it.
    static void finish_and_wait(const std::vector<ScriptedMeasurer*>& measurers) {
        const int reads = measurers[0]->reads;
        for (ScriptedMeasurer* measurer : measurers) measurer->finish();
        ASSERT_TRUE(run_until([&] { return measurers[0]->reads > reads && !measurers[0]->ready; }));
    }

    static std::string option_for(Parameter parameter, const MeasurementSettings& settings) {
        return Ivora().settings_to_options(settings).at(parameter);
    }

    ScriptedComparator::State comparator;
    std::unique_ptr<BenchSession> session;
    std::shared_ptr<ScriptedMeasurer> test = std::make_shared<ScriptedMeasurer>();
    std::shared_ptr<ScriptedMeasurer> ref = std::make_shared<ScriptedMeasurer>();
};

TEST_F(Session, LiveCurvesAreScoredWithTheProductsNoiseAmplitudes) {
    build({test, ref});
    QSignalSpy scores(&session->loop(), &BenchLoop::score_updated);
    int curves = 0;
    QObject::connect(&session->loop(), &BenchLoop::curves_changed, [&curves] { ++curves; });
    finish_and_wait({test.get(), ref.get()});
    EXPECT_EQ(session->loop().test_curve(), ScriptedMeasurer::curve_number(1));
    EXPECT_EQ(session->loop().reference_curve(), ScriptedMeasurer::curve_number(1));
    EXPECT_EQ(session->loop().score(), 0.25);
    EXPECT_EQ(comparator.noise, Ivora().adjust_noise_amplitude(test->settings));
    EXPECT_EQ(comparator.channels, ChannelBounds::two_units()) << "two probes are two units";
    ASSERT_EQ(scores.count(), 1);
    EXPECT_EQ(scores[0][0].toDouble(), 0.25);
    EXPECT_EQ(curves, 1);
    EXPECT_TRUE(session->loop().connected());
    EXPECT_EQ(session->work_mode(), WorkMode::compare);
}

TEST_F(Session, NextPairIsMeasuredWhileTheLastIsShown) {
    build({test, ref});
    const int triggers_before = test->triggers;
    int triggers_when_shown = -1;
    QObject::connect(&session->loop(), &BenchLoop::curves_changed, [&] { triggers_when_shown = test->triggers; });
    finish_and_wait({test.get(), ref.get()});
    EXPECT_EQ(triggers_when_shown, triggers_before + 1);
    EXPECT_EQ(ref->triggers, test->triggers);
}

TEST_F(Session, OneMeasurerGivesCurvesWithoutScore) {
    build({test});
    QSignalSpy scores(&session->loop(), &BenchLoop::score_updated);
    finish_and_wait({test.get()});
    EXPECT_TRUE(session->loop().test_curve());
    EXPECT_FALSE(session->loop().reference_curve());
    EXPECT_FALSE(session->loop().score());
    EXPECT_EQ(scores.count(), 0);
    EXPECT_EQ(comparator.comparisons, 0);
}

// A device names its port, model and firmware; a simulated measurer only its kind.
TEST(SessionDevice, DescriptionNamesDevicesAndSimulatedMeasurers) {
    auto device = std::make_shared<ScriptedMeasurer>();
    device->url = "com:/dev/ttyACM0";
    device->identity.device_name = "IVM-10";
    device->identity.firmware_version = {1, 2, 3};
    ScriptedComparator::State comparator;
    BenchSession session(std::make_unique<MeasurementSystem>(std::vector<std::shared_ptr<IVMeasurerBase>>{
                             device, std::make_shared<IVMeasurerVirtual>()}),
                         std::make_unique<Ivora>(), std::make_unique<ScriptedComparator>(comparator));
    EXPECT_EQ(session.loop().device_description(),
              QString::fromUtf8("com:/dev/ttyACM0: IVM-10, прошивка 1.2.3; виртуальный"));
    EXPECT_FALSE(device->is_simulated());
    // Not opened: opening fails at random, one time in a hundred.
    EXPECT_TRUE(IVMeasurerVirtualBad("", "", true).is_simulated());
}

TEST_F(Session, SettingsChangeDropsOneMeasurementThenRescales) {
    build({test});
    std::vector<MeasurementSettings> rescales;
    QObject::connect(&session->loop(), &BenchLoop::plot_settings_changed,
                     [&rescales](const MeasurementSettings& settings) { rescales.push_back(settings); });
    finish_and_wait({test.get()});
    const MeasurementSettings twelve_volts(10000, 475, 12, 100);
    session->loop().apply_options({{Parameter::voltage, option_for(Parameter::voltage, twelve_volts)}});
    EXPECT_EQ(test->settings.max_voltage, 12.0);
    const std::size_t rescales_before = rescales.size();

    finish_and_wait({test.get()});
    EXPECT_EQ(session->loop().test_curve(), ScriptedMeasurer::curve_number(1))
        << "taken perhaps under the old settings";
    EXPECT_EQ(rescales.size(), rescales_before);

    finish_and_wait({test.get()});
    EXPECT_EQ(session->loop().test_curve(), ScriptedMeasurer::curve_number(3));
    ASSERT_EQ(rescales.size(), rescales_before + 1);
    EXPECT_EQ(rescales.back().max_voltage, 12.0);
}

TEST_F(Session, LostDeviceKeepsItsReasonBacksOffAndComesBackWithTheChosenOptions) {
    build({test, ref});
    finish_and_wait({test.get(), ref.get()});
    const MeasurementSettings twelve_volts(10000, 475, 12, 100);
    session->loop().apply_options({{Parameter::voltage, option_for(Parameter::voltage, twelve_volts)}});
    QSignalSpy connection(&session->loop(), &BenchLoop::connection_changed);

    ref->broken = true;
    ref->reconnect_result = false;
    test->settings = IVMeasurerVirtual::default_settings();  // a reopened device forgets its settings
    ref->finish();
    test->finish();
    ASSERT_TRUE(run_until([&] { return !session->loop().connected(); }));
    EXPECT_EQ(session->loop().disconnect_reason(), "Device is not connected");
    ASSERT_EQ(connection.count(), 1);
    EXPECT_FALSE(connection[0][0].toBool());
    EXPECT_FALSE(session->loop().test_curve());
    EXPECT_FALSE(session->loop().reference_curve());
    EXPECT_FALSE(session->loop().score());
    try {
        session->loop().calibrate();
        ADD_FAILURE() << "a command without device must fail";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::string(error.what()).find("Device is not connected"), std::string::npos) << error.what();
    }

    // Attempts come with the pause doubled after every failure, up to 2 s. A
    // slow machine may let the first attempt pass before the watching starts.
    int last_pause = session->loop().reconnect_pause_ms();
    EXPECT_LE(last_pause, 2 * BenchLoop::first_reconnect_pause_ms);
    for (int step = 0; step < 5 && last_pause < 2000; ++step) {
        const int attempts = ref->reconnects;
        ASSERT_TRUE(run_until([&] { return ref->reconnects > attempts; }, 3000));
        const int pause = session->loop().reconnect_pause_ms();
        EXPECT_EQ(pause, std::min(2 * last_pause, 2000));
        last_pause = pause;
    }
    EXPECT_EQ(last_pause, 2000);
    const int attempts = ref->reconnects;
    run_for(150);
    EXPECT_EQ(ref->reconnects, attempts) << "no attempt before the pause is over";

    ref->reconnect_result = true;
    ASSERT_TRUE(run_until([&] { return session->loop().connected(); }, 3000));
    EXPECT_EQ(session->loop().disconnect_reason(), "");
    EXPECT_EQ(session->loop().reconnect_pause_ms(), BenchLoop::first_reconnect_pause_ms);
    EXPECT_TRUE(connection.back()[0].toBool());
    EXPECT_EQ(test->settings.max_voltage, 12.0) << "the chosen options hold again";
    finish_and_wait({test.get(), ref.get()});
    EXPECT_FALSE(session->loop().test_curve()) << "the first measurement after reconnecting is dropped";
    finish_and_wait({test.get(), ref.get()});
    EXPECT_TRUE(session->loop().score());
}

TEST_F(Session, DeviceFailureInACommandIsReportedAndLosesTheDevice) {
    build({test});
    QSignalSpy connection(&session->loop(), &BenchLoop::connection_changed);
    test->broken = true;
    EXPECT_THROW(session->loop().start_optimal_search(), RuntimeError);
    EXPECT_FALSE(session->loop().connected());
    EXPECT_EQ(connection.count(), 1);
}

// Measurers that can tell how long a measurement still runs are not asked
// before then (a question to a device is a serial exchange), and are read
// soon after; a long wait is cut short now and then, and measurers that
// cannot tell are asked at the short poll.
TEST_F(Session, LoopSleepsUntilTheMeasurementsCanBeReady) {
    test->measurement_time = ref->measurement_time = std::chrono::milliseconds(90);
    build({test, ref});
    run_for(15);  // the first turn asks once
    const int queries = test->readiness_queries;
    run_for(60);
    EXPECT_EQ(test->readiness_queries, queries) << "asked while the measurement ran";
    test->finish();
    ref->finish();
    QElapsedTimer since_finish;
    since_finish.start();
    ASSERT_TRUE(run_until([&] { return test->reads == 1; }));
    EXPECT_LT(since_finish.elapsed(), 150) << "read late";

    test->measurement_time = ref->measurement_time = std::chrono::hours(1);
    run_for(BenchLoop::loop_pause_ms + 5);  // the turn that reads the first one's
    const int long_wait_queries = test->readiness_queries;
    run_for(3 * BenchLoop::longest_ready_wait_ms);
    EXPECT_GE(test->readiness_queries, long_wait_queries + 2) << "a long wait is cut short";

    test->measurement_time = ref->measurement_time = {};
    test->finish();
    ref->finish();
    run_until([&] { return test->reads == 2; });
    const int polled_queries = test->readiness_queries;
    run_for(100);
    EXPECT_GT(test->readiness_queries, polled_queries + 10) << "no wait without one told";
}

// The search measures one trial per step, so the loop keeps turning while a
// trial waits for the device.
TEST_F(Session, OptimalSearchCancelledMidwayLeavesTheSettingsAsTheyWere) {
    build({test, ref});
    const MeasurementSettings before(10000, 475, 12, 100);
    session->loop().apply_settings(before);
    QSignalSpy progress(&session->loop(), &BenchLoop::search_progress);
    QSignalSpy finished(&session->loop(), &BenchLoop::search_finished);
    session->loop().start_optimal_search();
    ASSERT_TRUE(run_until([&] { return !(test->settings == before); })) << "the first trial is set up";
    const int queries = test->readiness_queries;
    run_for(60);
    EXPECT_GT(test->readiness_queries, queries + 1) << "the loop turns while the trial measures";
    test->finish();
    ASSERT_TRUE(run_until([&] { return progress.count() == 2; }));
    EXPECT_EQ(progress.last()[0].toInt(), 1);
    EXPECT_EQ(progress.last()[1].toInt(), 2);

    session->loop().cancel_optimal_search();
    EXPECT_FALSE(session->loop().searching());
    EXPECT_EQ(test->settings, before);
    EXPECT_EQ(ref->settings, before);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0)[0].toBool());
    finish_and_wait({test.get(), ref.get()});
    finish_and_wait({test.get(), ref.get()});
    EXPECT_TRUE(session->loop().score()) << "the loop measures again";
}

TEST_F(Session, FinishedOptimalSearchAppliesItsChoiceToEveryMeasurer) {
    build({test, ref});
    QSignalSpy progress(&session->loop(), &BenchLoop::search_progress);
    QSignalSpy finished(&session->loop(), &BenchLoop::search_finished);
    QSignalSpy options(&session->loop(), &BenchLoop::options_changed);
    int triggers = test->triggers;
    session->loop().start_optimal_search();
    for (int trial = 1; trial <= 2; ++trial) {
        ASSERT_TRUE(run_until([&] { return test->triggers > triggers; })) << "trial " << trial << " starts";
        triggers = test->triggers;
        test->finish();
        ASSERT_TRUE(run_until([&] { return progress.count() == trial + 1; }));
    }
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0)[0].toBool());
    EXPECT_FALSE(session->loop().searching());
    EXPECT_EQ(ref->settings, test->settings);
    EXPECT_GE(options.count(), 1);
}

TEST_F(Session, ASavedReferenceCanBeUndone) {
    build({test});
    finish_and_wait({test.get()});
    session->set_work_mode(WorkMode::write);
    session->append_pin(1, 2);
    session->plan_editor().stack().setClean();
    session->save_current_pin("R1");
    EXPECT_TRUE(session->modified());
    EXPECT_TRUE(session->test_run().pin(0).get_reference_measurement());

    session->plan_editor().stack().undo();
    EXPECT_FALSE(session->test_run().pin(0).get_reference_measurement()) << "the run is scored anew";
    EXPECT_FALSE(session->plan().get_current_pin().comment);
    EXPECT_FALSE(session->modified()) << "back to the board as it was";
    session->plan_editor().stack().redo();
    EXPECT_EQ(session->test_run().pin(0).get_reference_measurement()->ivc, ScriptedMeasurer::curve_number(1));
    EXPECT_EQ(session->plan().get_current_pin().comment, "R1");
}

TEST_F(Session, TestModeShowsTheCurrentPinsReferenceWithItsSettings) {
    build({test});
    finish_and_wait({test.get()});
    const MeasurementSettings first(10000, 475, 12, 100), second(100000, 4750, 3.3, 1000);
    session->set_work_mode(WorkMode::write);
    session->append_pin(1, 2);  // a new board has no pin
    test->settings = first;
    session->save_current_pin("R1");
    session->append_pin(5, 6);
    finish_and_wait({test.get()});
    test->settings = second;
    session->save_current_pin("R2");
    session->append_pin(7, 8);  // without reference
    EXPECT_TRUE(session->modified());

    std::vector<BenchLoop::Options> options;
    QObject::connect(&session->loop(), &BenchLoop::options_changed,
                     [&options](const BenchLoop::Options& shown) { options.push_back(shown); });
    session->set_work_mode(WorkMode::test);
    EXPECT_FALSE(session->loop().reference_curve()) << "pin 2 has no reference";
    session->go_pin(0);
    EXPECT_EQ(test->settings, first);
    EXPECT_EQ(session->loop().reference_curve(), ScriptedMeasurer::curve_number(1));
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.back(), Ivora().settings_to_options(first));
    const int comparisons = comparator.comparisons;
    finish_and_wait({test.get()});  // dropped: taken perhaps under pin 2's settings
    EXPECT_EQ(comparator.comparisons, comparisons);
    finish_and_wait({test.get()});
    EXPECT_EQ(comparator.comparisons, comparisons + 1);
    EXPECT_EQ(session->loop().score(), 0.25);

    session->go_next_pin();
    EXPECT_EQ(test->settings, second);
    EXPECT_EQ(session->plan().get_current_pin().comment, "R2");
    EXPECT_THROW(session->go_pin(3), ValueError);
    EXPECT_EQ(session->plan().get_current_index(), 1);
    // A typed number: refused in operator words, the current pin kept.
    EXPECT_EQ(session->go_pin_typed("abc"), QString("Номер точки должен быть целым числом. Введите номер ещё раз."));
    EXPECT_EQ(session->go_pin_typed("3"), QString("Точки с номером 3 на этой плате нет. Введите номер от 0 до 2."));
    EXPECT_EQ(session->plan().get_current_index(), 1);
    EXPECT_EQ(session->go_pin_typed(" 2 "), std::nullopt);
    EXPECT_EQ(session->plan().get_current_index(), 2);
}

TEST_F(Session, UnfrozenMeasurerIsReadAgain) {
    build({test, ref});
    finish_and_wait({test.get(), ref.get()});
    session->loop().freeze(1, true);
    finish_and_wait({test.get()});
    EXPECT_EQ(ref->reads, 1);
    EXPECT_EQ(session->loop().reference_curve(), ScriptedMeasurer::curve_number(1)) << "the frozen curve stays";
    session->loop().freeze(1, false);
    finish_and_wait({test.get(), ref.get()});
    EXPECT_EQ(ref->reads, 2);
    EXPECT_EQ(session->loop().reference_curve(), ScriptedMeasurer::curve_number(2));
    session->loop().freeze(5, true);  // no such measurer: nothing happens
}

TEST_F(Session, FailedNewBoardLeavesThePlanAndTheFile) {
    build({test});
    QTemporaryDir directory;
    session->save_board(directory.filePath("kept"));  // a board without pins can be saved
    session->append_pin(1, 2);
    EXPECT_THROW(session->new_board(directory.filePath("missing/folder/board.uzf")), std::exception);
    EXPECT_EQ(session->plan().pin_count(), 1u);
    EXPECT_EQ(session->file_path(), directory.filePath("kept.uzf"));
    EXPECT_TRUE(session->modified());
}

// One round trip through the undo stack: edits mark the board modified,
// undoing them all gives back the saved plan and clears the mark.
TEST_F(Session, PlanEditsUndoBackToTheSavedBoard) {
    build({test});
    QTemporaryDir directory;
    for (int i = 0; i < 3; ++i) session->append_pin(10 * i, 5);
    session->plan_editor().rename_element(0, "U1");
    session->save_board(directory.filePath("board"));
    const Board saved = session->plan();
    QSignalSpy pins_changed(session.get(), &BenchSession::pins_changed);
    QSignalSpy file_state(session.get(), &BenchSession::file_state_changed);
    PlanEditor& editor = session->plan_editor();
    QUndoStack& stack = editor.stack();

    session->go_pin(2);
    editor.delete_pin(1);
    EXPECT_EQ(session->plan().pin_count(), 2u);
    EXPECT_EQ(session->plan().get_current_pin().x, 20) << "the pin after the deleted one";
    editor.rename_pin(1, "VCC");
    session->move_pin(0, 7, 8);
    session->move_pin(0, 7, 8);  // no movement, no edit
    editor.rename_element(0, "");
    EXPECT_EQ(stack.count(), 8) << "four edits before saving, four after";
    EXPECT_TRUE(session->modified());
    EXPECT_EQ(session->plan().elements[0].pins[1].name, "VCC");
    EXPECT_FALSE(session->plan().elements[0].name);

    while (!stack.isClean()) stack.undo();
    EXPECT_EQ(static_cast<const Board&>(session->plan()), saved);
    EXPECT_EQ(session->plan().get_current_index(), 1) << "the pin put back is current";
    EXPECT_FALSE(session->modified());
    EXPECT_EQ(session->file_path(), directory.filePath("board.uzf"));
    EXPECT_EQ(pins_changed.count(), 8);
    EXPECT_GE(file_state.count(), 2);

    stack.redo();
    EXPECT_EQ(session->plan().pin_count(), 2u);
    EXPECT_TRUE(session->modified());
    EXPECT_THROW(editor.delete_pin(5), ValueError);
    EXPECT_EQ(stack.count(), 8) << "a failed edit is not recorded";

    while (stack.canUndo()) stack.undo();
    EXPECT_EQ(static_cast<const Board&>(session->plan()), Board()) << "back to the new board";

    // A board opened or created starts a new history.
    session->open_board(directory.filePath("board.uzf"));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_FALSE(session->modified());
}

class Recording : public Session {
protected:
    // A board of pin 0 with a reference and pin 1 without, in test mode on pin 0
    // with a live curve.
    void SetUp() override {
        build({test});
        finish_and_wait({test.get()});
        session->set_work_mode(WorkMode::write);
        session->append_pin(1, 2);  // a new board has no pin
        session->save_current_pin("R1");
        session->append_pin(5, 6);
        session->set_work_mode(WorkMode::test);
        session->go_pin(0);
        finish_and_wait({test.get()});  // dropped after the reference's settings
        finish_and_wait({test.get()});
    }

    Verdict verdict(int pin) const { return session->test_run().verdict(static_cast<std::size_t>(pin)); }
};

TEST_F(Recording, StoresTheLiveCurveAndReplacesAnEarlierResult) {
    QSignalSpy recorded(session.get(), &BenchSession::pin_recorded);
    QTemporaryDir directory;
    session->save_board(directory.filePath("board"));
    session->record_current_pin();
    ASSERT_EQ(recorded.count(), 1);
    EXPECT_EQ(recorded[0][0].toInt(), 0);
    EXPECT_TRUE(session->modified());
    const std::optional<PinResult>& first = session->test_run().result(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->recorded.is_reference, false);
    EXPECT_EQ(first->recorded.ivc, *session->loop().test_curve());
    EXPECT_EQ(first->recorded.settings, test->settings);
    EXPECT_EQ(first->recorded.recorded_with, "test") << "a measurer without identity goes by its name";
    EXPECT_EQ(comparator.channels, ChannelBounds::two_units()) << "a name is no unit";
    EXPECT_EQ(verdict(0), Verdict::pass);

    comparator.score = 0.9;
    finish_and_wait({test.get()});
    session->record_current_pin();
    EXPECT_EQ(session->test_run().result(0)->recorded.ivc, *session->loop().test_curve());
    EXPECT_EQ(verdict(0), Verdict::fail);
    EXPECT_EQ(session->test_run().counts()[static_cast<std::size_t>(Verdict::fail)], 1u);
    EXPECT_EQ(verdict(1), Verdict::untested);
}

TEST_F(Recording, RefusesWhatCannotBeTested) {
    QSignalSpy recorded(session.get(), &BenchSession::pin_recorded);
    session->go_pin(1);
    EXPECT_THROW(session->record_current_pin(), ValueError) << "no reference";
    session->go_pin(0);
    session->set_work_mode(WorkMode::write);
    EXPECT_THROW(session->record_current_pin(), ValueError) << "not in test mode";
    EXPECT_EQ(recorded.count(), 0);
    EXPECT_FALSE(session->test_run().result(0));
}

TEST_F(Recording, SavedResultsComeBackAndTheRunContinues) {
    QTemporaryDir directory;
    session->record_current_pin();
    session->append_pin(7, 8);  // a changed plan keeps the results
    EXPECT_EQ(verdict(0), Verdict::pass);
    session->save_board(directory.filePath("board"));
    comparator.score = 0.55;  // scored again on opening, never read from the file
    session->open_board(directory.filePath("board.uzf"));
    EXPECT_EQ(verdict(0), Verdict::suspect);
    EXPECT_EQ(session->test_run().pin_count(), 3u);

    session->set_work_mode(WorkMode::write);
    session->go_pin(2);
    session->save_current_pin("C1");
    session->set_work_mode(WorkMode::test);
    finish_and_wait({test.get()});
    finish_and_wait({test.get()});
    session->record_current_pin();
    EXPECT_EQ(verdict(0), Verdict::suspect) << "the earlier result stays";
    EXPECT_EQ(verdict(2), Verdict::suspect);
}

TEST_F(Recording, ResultsFollowTheirPinsThroughDeleteAndUndo) {
    session->record_current_pin();
    ASSERT_EQ(verdict(0), Verdict::pass);
    session->plan_editor().delete_pin(0);
    EXPECT_EQ(session->test_run().pin_count(), 1u);
    EXPECT_EQ(verdict(0), Verdict::untested) << "the pin after it had no result";
    session->plan_editor().stack().undo();
    EXPECT_EQ(verdict(0), Verdict::pass);
    EXPECT_EQ(verdict(1), Verdict::untested);
}

TEST_F(Recording, VerdictsFollowTheThresholds) {
    session->record_current_pin();  // score 0.25
    struct Case {
        double pass;
        std::optional<double> fail, pin_pass;
        Verdict expected;
    } cases[] = {
        {0.5, std::nullopt, std::nullopt, Verdict::pass},
        {0.2, std::nullopt, std::nullopt, Verdict::suspect},  // fail threshold halfway to 100 %
        {0.2, 0.25, std::nullopt, Verdict::fail},             // at the fail threshold
        {0.2, 0.25, 0.3, Verdict::pass},                      // the pin's own pass threshold
        {0.2, std::nullopt, 0.25, Verdict::suspect},          // at its own pass threshold
    };
    for (const Case& c : cases) {
        session->set_threshold(c.pass);
        session->set_fail_threshold(c.fail);
        session->set_pin_pass_threshold(0, c.pin_pass);
        EXPECT_EQ(verdict(0), c.expected) << c.pass << " " << c.fail.value_or(-1) << " " << c.pin_pass.value_or(-1);
    }
    EXPECT_THROW(session->set_pin_pass_threshold(5, 0.1), ValueError);
}

TEST_F(Recording, LearnedReferencesNameThePinsToLookAt) {
    QTemporaryDir directory;
    const QStringList good = {directory.filePath("good1.uzf"), directory.filePath("good2.uzf")};
    for (const QString& path : good) session->save_board(path);
    const QString out_path = directory.filePath("reference.uzf");
    struct Case {
        double score;  // between the good curves of pin 0
        std::size_t to_look_at;
    };
    // Pin 1 has no curve on any good board; pin 0 joins it at the fail threshold.
    for (const Case& c : std::vector<Case>{{0.25, 1}, {0.75, 2}}) {
        comparator.score = c.score;
        const LearnSummary summary = session->learn_references_from(good, out_path);
        EXPECT_EQ(summary.pins, 2u);
        EXPECT_EQ(summary.pins_to_look_at, c.to_look_at) << c.score;
    }
    EXPECT_EQ(session->learn_references_from(good, out_path).text(),
              "Эталоны 2 точек записаны в reference.uzf; проверить точек: 2");
    EXPECT_EQ(session->file_path(), good.back()) << "the open board stays";
    EXPECT_THROW(session->learn_references_from(good, directory.filePath("missing/reference.uzf")), std::exception);
}

// A pin without reference on a net is tested at the settings of its net's
// references, not at those the measurer happens to have.
TEST_F(Recording, APinWithoutReferenceIsMeasuredAtItsNetsSettings) {
    QTemporaryDir directory;
    Board board = session->plan();
    const MeasurementSettings present = test->settings;
    MeasurementSettings net_settings = present;
    net_settings.probe_signal_frequency /= 10;
    Pin& referenced = board.elements[0].pins[0];
    Measurement reference = *referenced.get_reference_measurement();
    reference.settings = net_settings;
    referenced.set_reference_measurement(reference);
    for (Pin& pin : board.elements[0].pins) pin.net = "GND";
    board.elements[0].pins.push_back(Pin(9, 9));  // on no net
    const QString path = directory.filePath("nets.uzf");
    save_board_to_ufiv(path.toStdString(), board);
    session->open_board(path);
    session->set_work_mode(WorkMode::write);
    session->go_pin(1);
    session->loop().apply_settings(present);  // pin 0's reference set the net's
    session->set_work_mode(WorkMode::test);
    EXPECT_EQ(test->settings, net_settings);
    finish_and_wait({test.get()});  // dropped after the new settings
    finish_and_wait({test.get()});
    session->record_current_pin();
    EXPECT_EQ(session->test_run().result(1)->recorded.settings, net_settings);

    session->loop().apply_settings(present);
    session->go_pin(2);
    EXPECT_EQ(test->settings, present) << "a pin on no net keeps the present settings";
}

// A plan moved onto a retaken photo keeps its references and results; undo
// puts back its places and its picture, and the views hear of both.
TEST_F(Recording, MovingOntoARetakenPhotoKeepsResultsAndUndoes) {
    auto png = [](QColor colour) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    const QByteArray old_photo = png(Qt::darkGreen), new_photo = png(Qt::darkBlue);
    QTemporaryDir directory;
    QFile old_file(directory.filePath("old.png"));
    ASSERT_TRUE(old_file.open(QIODevice::WriteOnly) && old_file.write(old_photo) == old_photo.size());
    old_file.close();
    session->add_board_image(old_file.fileName());
    session->record_current_pin();
    const Board before = session->plan();
    QSignalSpy board_changed(session.get(), &BenchSession::board_changed);
    design::Transform shift;
    shift.a = shift.d = 2;
    shift.tx = 10;
    const int edits = session->plan_editor().stack().count();
    EXPECT_THROW(session->plan_editor().move_onto_photo("no picture", shift), ValueError);
    EXPECT_EQ(session->plan_editor().stack().count(), edits);

    session->plan_editor().move_onto_photo(new_photo, shift);
    EXPECT_EQ(board_changed.count(), 1);
    const Pin& moved = session->plan().elements[0].pins[0];
    EXPECT_EQ(std::make_pair(moved.x, moved.y),
              std::make_pair(before.elements[0].pins[0].x * 2 + 10, before.elements[0].pins[0].y * 2));
    EXPECT_EQ(session->plan().image_file_bytes(), new_photo);
    EXPECT_EQ(verdict(0), Verdict::pass) << "the result stays with its pin";
    EXPECT_TRUE(session->plan().elements[0].pins[0].get_reference_measurement());
    EXPECT_TRUE(session->modified());

    session->plan_editor().stack().undo();
    EXPECT_EQ(board_changed.count(), 2);
    auto places = [](const Board& board) {
        std::vector<std::pair<double, double>> found;
        for (const Pin& pin : board.elements[0].pins) found.emplace_back(pin.x, pin.y);
        return found;
    };
    EXPECT_EQ(places(session->plan()), places(before));
    EXPECT_EQ(session->plan().image_file_bytes(), old_photo);
    EXPECT_EQ(verdict(0), Verdict::pass);
    session->plan_editor().stack().redo();
    EXPECT_EQ(session->plan().image_file_bytes(), new_photo);
}

// A device that names itself, as the hardware does.
class RecordingNamedDevice : public Recording {
protected:
    void SetUp() override {
        test->identity = {"Kelt", "IV Measurer", "KeltSim10", {1, 0, 0}, {1, 2, 7}, "test", 0};
        Recording::SetUp();
    }
};

// A device that tells its serial number too.
class RecordingUnit : public Recording {
protected:
    void SetUp() override {
        test->identity = {"Kelt", "IV Measurer", "KeltSim10", {1, 0, 0}, {1, 2, 7}, "test", 0, 42};
        Recording::SetUp();
    }
};

TEST_F(RecordingUnit, TheUnitThatTookTheReferenceIsScoredAsOneChannel) {
    const std::string unit = "IV Measurer test, serial 42, firmware 1.2.7";
    EXPECT_EQ(session->plan().get_current_pin().get_reference_measurement()->recorded_with, unit);
    EXPECT_EQ(comparator.channels, ChannelBounds::one_channel()) << "the live score";
    comparator.channels.reset();
    session->record_current_pin();
    EXPECT_EQ(session->test_run().result(0)->recorded.recorded_with, unit);
    EXPECT_EQ(comparator.channels, ChannelBounds::one_channel()) << "the run's score";
}

TEST_F(RecordingNamedDevice, RecordedPinsReachTheHistoryWithTheOpenBoardAndTheDevice) {
    QTemporaryDir directory;
    const auto location = history::parse_history_location(directory.filePath("history.sqlite"));
    QString hash_before_saving;
    {
        history::HistoryRecorder recorder(location, QString());
        RunHistory bench(recorder);
        bench.follow(*session);
        hash_before_saving = bench.board_hash();
        session->save_board(directory.filePath("amplifier"));
        bench.set_serial_number("AMP-7");
        session->record_current_pin();
        session->go_pin(1);
        EXPECT_THROW(session->record_current_pin(), ValueError);  // no reference: nothing recorded
    }
    history::HistoryStore store(location);
    const auto runs = store.runs({});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].run.board_name, "amplifier.uzf");
    EXPECT_EQ(runs[0].run.board_hash, hash_before_saving);  // saving keeps the board type
    EXPECT_EQ(runs[0].run.serial_number, "AMP-7");
    EXPECT_EQ(runs[0].run.device_identity, "Kelt KeltSim10");  // as the device named itself on opening
    EXPECT_EQ(runs[0].run.firmware, "1.2.7");
    const auto pins = store.pin_results(runs[0].run.run_key);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0].pin_index, 0);
    EXPECT_EQ(pins[0].verdict, Verdict::pass);
}

// The serial number of the unit on the bench, typed or scanned: another one
// offers the walked board's unsaved results for saving, then starts the next
// unit without results; the serial number and operator outlive a restart in
// the window's store.
TEST_F(Recording, ANewSerialNumberEndsTheUnitAfterTheSaveOffer) {
    QTemporaryDir directory;
    const auto location = history::parse_history_location(directory.filePath("history.sqlite"));
    QSettings store(directory.filePath("window.ini"), QSettings::IniFormat);
    session->save_board(directory.filePath("plan"));
    std::vector<BenchUnit::Answer> answers;
    int offers = 0;
    const auto offer = [&] {
        ++offers;
        const BenchUnit::Answer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    QString copy;
    const auto save_copy = [&] {
        copy = session->save_copy(BenchUnit::copy_path(session->file_path(), "B 1/..", directory.path()));
        return true;
    };
    {
        history::HistoryRecorder recorder(location, QString());
        RunHistory bench(recorder);
        bench.follow(*session);
        BenchUnit unit(*session, bench);
        unit.keep_in(store);
        bench.set_operator_name("Иванова");
        unit.remember();
        EXPECT_EQ(unit.confirm_serial_number("A-1", offer, save_copy), BenchUnit::Change::next_unit);
        EXPECT_EQ(offers, 0) << "nothing to save yet";
        session->record_current_pin();
        EXPECT_TRUE(session->holds_unsaved_results());
        EXPECT_EQ(unit.confirm_serial_number(" A-1 ", offer, save_copy), BenchUnit::Change::same);

        answers = {BenchUnit::Answer::cancel, BenchUnit::Answer::save};
        EXPECT_EQ(unit.confirm_serial_number("B 1/..", offer, save_copy), BenchUnit::Change::kept);
        EXPECT_EQ(unit.serial_number(), "A-1");
        EXPECT_TRUE(session->test_run().result(0)) << "cancelled: the unit and its results stay";
        EXPECT_EQ(unit.confirm_serial_number("B 1/..", offer, [] { return false; }), BenchUnit::Change::kept)
            << "not saved: the unit stays";

        answers = {BenchUnit::Answer::save};
        session->go_pin(1);
        EXPECT_EQ(unit.confirm_serial_number("B 1/..", offer, save_copy), BenchUnit::Change::next_unit);
        EXPECT_EQ(unit.serial_number(), "B 1/..");
        EXPECT_FALSE(session->test_run().result(0));
        EXPECT_EQ(session->plan().get_current_index(), 0) << "the walk starts again";
        EXPECT_FALSE(session->modified()) << "the plan file held no results";
        EXPECT_EQ(session->file_path(), directory.filePath("plan.uzf"));
        EXPECT_EQ(copy, directory.filePath("plan_B_1_...uzf"));
        EXPECT_TRUE(test_result(load_board_from_ufiv(copy.toStdString()).elements[0].pins[0]));

        session->record_current_pin();
        answers = {BenchUnit::Answer::discard};
        EXPECT_EQ(unit.confirm_serial_number("C-3", offer, save_copy), BenchUnit::Change::next_unit);
        EXPECT_FALSE(session->test_run().result(0));

        session->record_current_pin();
        session->save_board(directory.filePath("plan"));
        EXPECT_EQ(unit.confirm_serial_number("D-4", offer, save_copy), BenchUnit::Change::next_unit);
        EXPECT_EQ(offers, 4) << "saved results are not offered again";
        EXPECT_TRUE(session->modified()) << "the file holds results the board no longer has";
    }
    history::HistoryStore runs_store(location);
    std::vector<QString> serials;
    for (const history::RunSummary& run : runs_store.runs({})) serials.push_back(run.run.serial_number);
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(serials, (std::vector<QString>{"A-1", "B 1/..", "C-3"}));

    history::HistoryRecorder recorder(location, QString());
    RunHistory bench(recorder);
    BenchUnit restarted(*session, bench);
    restarted.keep_in(store);
    EXPECT_EQ(restarted.serial_number(), "D-4");
    EXPECT_EQ(restarted.operator_name(), "Иванова");
}

TEST(BenchUnitCopy, TheWalkedBoardIsProposedBesideThePlanUnderASafeName) {
    const std::vector<std::tuple<std::optional<QString>, QString, QString>> cases = {
        {QString("/boards/psu.uzf"), "SN-0042", "/boards/psu_SN-0042.uzf"},
        {QString("/boards/psu.v2.uzf"), " Плата №5 ", "/boards/psu.v2_Плата__5.uzf"},
        {std::nullopt, "../../etc/passwd", "/runs/__.._etc_passwd.uzf"},
        {std::nullopt, "a\\b:c*?", "/runs/a_b_c__.uzf"},
        {std::nullopt, "", "/runs/_.uzf"},
    };
    for (const auto& [board, serial, proposed] : cases)
        EXPECT_EQ(BenchUnit::copy_path(board, serial, "/runs"), proposed) << serial.toStdString();
}

}  // namespace
}  // namespace ivora::test_support
