// Writing a pin's reference with the pin's settings search, by key and
// hands-free, over a measurer whose curve follows its settings and the load
// under the probe, and a judge that sees the loads best at 4.75 kohm and 12 V.
#include "session/pin_writer.h"

#include "event_wait.h"
#include "measurement/contact_detector.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_plan.h"
#include "measurement/measurement_system.h"
#include "scripted_measurer.h"
#include "session/auto_probe.h"
#include "session/bench_session.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ivora::test_support {
namespace {

// A load by letter ('o': the probe in the air) drawn as a loop whose current
// also tells the settings it was measured under.
IVCurve load_curve(char load, const MeasurementSettings& settings) {
    const double amplitude =
        load == 'o' ? 0.0 : 1e-3 * (load - 'a' + 1) + 1e-7 * settings.internal_resistance + 1e-9 * settings.max_voltage;
    std::vector<double> voltages, currents;
    for (int k = 0; k < 40; ++k) {
        const double phase = 2 * 3.14159265358979323846 * k / 40;
        voltages.push_back(settings.max_voltage * std::sin(phase));
        currents.push_back(amplitude * std::sin(phase));
    }
    return IVCurve(currents, voltages);
}

double peak(const IVCurve& curve) {
    double peak = 0.0;
    for (double current : curve.currents) peak = std::max(peak, std::abs(current));
    return peak;
}

// Every measurement is ready at once; `before_read` may move the probe first.
class ProbeMeasurer : public ScriptedMeasurer {
public:
    char load = 'b';
    std::function<void(int read)> before_read;
    bool measurement_is_ready() override { return true; }
    IVCurve get_last_iv_curve() override {
        if (before_read) before_read(reads);
        ++reads;
        return _cache_curve(load_curve(load, settings));
    }
};

// 0 for curves of the same peak current, 1 for any other.
class PeakComparator : public IVCComparator {
public:
    PeakComparator() : IVCComparator(WithoutLibrary{}) {}
    void set_min_ivc(double, double) override {}
    double compare_ivc(const IVCurve& a, const IVCurve& b) override { return peak(a) == peak(b) ? 0.0 : 1.0; }
};

// Open without current; else a 20 % change told at 4.75 kohm and 12 V (the
// more clearly the faster the frequency), 30 % at 4.75 kohm otherwise, 50 % elsewhere.
TrialSight judge(const IVCurve& curve, const MeasurementSettings& settings, LoadParts) {
    if (peak(curve) == 0.0) return {{Sight::open_like, std::nullopt}, 0.0, {}};
    if (settings.internal_resistance != 4750.0) return {{Sight::resolves, 0.5}, 0.6, {}};
    if (settings.max_voltage != 12.0) return {{Sight::resolves, 0.3}, 0.6, {}};
    return {{Sight::resolves, 0.2}, 0.5 + 1e-6 * settings.probe_signal_frequency, {}};
}

class PinWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<BenchSession>(std::make_unique<MeasurementSystem>(Measurers{measurer}),
                                                 std::make_unique<Ivora>(), std::make_unique<PeakComparator>());
        session->pin_writer().set_search_maker([this](const MeasurementSettings& from) {
            return std::make_unique<PinSettingsSearch>(
                *measurer, session->loop().product().mparams, from, judge,
                [](const MeasurementSettings& settings) { return !open_curve_needs_measuring(settings); });
        });
        session->start();
        session->set_work_mode(WorkMode::write);
        session->append_pin(0, 0);
        session->append_pin(1, 1);
        session->go_pin(0);
        run_for(30);
        live = session->loop().device_settings();
        QObject::connect(&session->pin_writer(), &PinWriter::write_finished,
                         [this](int, PinWrite outcome) { outcomes.push_back(outcome); });
    }

    // Writes pin 0 by key and waits for the end of the write.
    PinWrite write_by_key(bool after_contact = false) {
        outcomes.clear();
        session->pin_writer().write("", after_contact);
        EXPECT_TRUE(run_until([&] { return !outcomes.empty(); }));
        return outcomes.empty() ? PinWrite::cancelled : outcomes.back();
    }

    std::optional<Measurement> reference_of(int pin) const {
        return session->plan().all_pins_iterator().at(pin).second->get_reference_measurement();
    }

    using Measurers = std::vector<std::shared_ptr<IVMeasurerBase>>;
    std::shared_ptr<ProbeMeasurer> measurer = std::make_shared<ProbeMeasurer>();
    std::unique_ptr<BenchSession> session;
    MeasurementSettings live = IVMeasurerVirtual::default_settings();
    std::vector<PinWrite> outcomes;
};

TEST_F(PinWriterTest, ThePinsReferenceIsSavedAtTheSettingsThatTellTheSmallestChange) {
    session->pin_writer().set_choice(true);
    BenchLoop::Options shown;
    QObject::connect(&session->loop(), &BenchLoop::options_changed,
                     [&shown](const BenchLoop::Options& options) { shown = options; });
    EXPECT_EQ(write_by_key(), PinWrite::saved);
    const std::optional<Measurement> reference = reference_of(0);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->settings.internal_resistance, 4750.0);
    EXPECT_EQ(reference->settings.max_voltage, 12.0);
    // Measured under the found settings, and the live settings are the reference's.
    EXPECT_EQ(reference->ivc, load_curve('b', reference->settings));
    EXPECT_EQ(session->loop().device_settings(), reference->settings);
    EXPECT_EQ(shown.at(Ivora::Parameter::sensitive), "middle");
    EXPECT_EQ(session->pin_writer().outcome_text(0, PinWrite::saved).toStdString(),
              "Эталон точки 0 записан: 10 кГц, 12 В, Средняя (4,75 кОм)");

    // The next pin is seen under the settings from before the search again.
    session->go_pin(1);
    run_for(30);
    EXPECT_EQ(session->loop().device_settings(), live);
}

TEST_F(PinWriterTest, WithoutPickingTheLiveCurveIsSavedAtOnce) {
    EXPECT_FALSE(session->pin_writer().picks_settings());
    session->pin_writer().write("", false);
    ASSERT_EQ(outcomes, std::vector<PinWrite>{PinWrite::saved});  // at once, no search
    EXPECT_FALSE(session->loop().searching());
    EXPECT_EQ(reference_of(0)->settings, live);
}

TEST_F(PinWriterTest, AProbeLiftedOrSlidDuringTheSearchSavesNothing) {
    session->pin_writer().set_choice(true);
    struct Case {
        const char* what;
        int moved_after;  // reads from the write's start
        char load;
        bool after_contact;
        bool saves;
    };
    const Case cases[] = {
        {"lifted before the first trial, after a contact", 0, 'o', true, false},
        {"lifted before the first trial, by key: an open pin", 0, 'o', false, true},
        {"lifted halfway", 4, 'o', true, false},
        {"slid onto another part halfway", 4, 'd', false, false},
        // The confirming curve is the second read after the trials (one is dropped).
        {"lifted right after the search", 30, 'o', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        measurer->load = 'b';
        session->go_pin(1);
        session->go_pin(0);
        session->plan_editor().stack().clear();
        run_for(30);
        const int start = measurer->reads;
        int trials = 0;
        QObject::connect(&session->loop(), &BenchLoop::search_progress, [&](int done, int) { trials = done; });
        measurer->before_read = [&, start](int read) {
            if (c.moved_after < 30 ? read - start >= c.moved_after : !session->loop().searching() && trials > 0)
                measurer->load = c.load;
        };
        const std::optional<Measurement> before = reference_of(0);
        const PinWrite outcome = write_by_key(c.after_contact);
        measurer->before_read = nullptr;
        EXPECT_EQ(outcome, c.saves ? PinWrite::saved : PinWrite::probe_moved);
        if (c.saves) {
            // Open at every setting: saved at the live ones.
            EXPECT_EQ(reference_of(0)->settings, live);
            EXPECT_EQ(peak(reference_of(0)->ivc), 0.0);
        } else {
            EXPECT_EQ(reference_of(0).has_value(), before.has_value());
            if (before) {
                EXPECT_EQ(reference_of(0)->ivc, before->ivc);
            }
            EXPECT_EQ(session->loop().device_settings(), live);
        }
        session->loop().disconnect(&session->loop(), &BenchLoop::search_progress, nullptr, nullptr);
    }
}

TEST_F(PinWriterTest, ChoosingAnotherPinOrCancellingEndsTheWriteUnsaved) {
    session->pin_writer().set_choice(true);
    for (const auto& end : std::vector<std::function<void()>>{
             [this] { session->go_pin(1); },
             [this] { session->loop().cancel_optimal_search(); },
             [this] { session->plan_editor().delete_pin(1); },
         }) {
        session->go_pin(0);
        outcomes.clear();
        session->pin_writer().write("", false);
        ASSERT_TRUE(session->loop().searching());
        end();
        EXPECT_EQ(outcomes, std::vector<PinWrite>{PinWrite::cancelled});
        EXPECT_FALSE(session->pin_writer().writing());
        EXPECT_FALSE(reference_of(0));
        EXPECT_EQ(session->loop().device_settings(), live);
        run_for(50);
        EXPECT_FALSE(reference_of(0));
    }
}

TEST_F(PinWriterTest, TheChoiceFollowsTheAutoModeUntilTheOperatorMakesOne) {
    AutoProbe probe(*session, std::make_unique<PeakComparator>(), ContactDetectorParameters{3, 0.5, 1.0});
    PinWriter& writer = session->pin_writer();
    QSignalSpy changes(&writer, &PinWriter::picks_settings_changed);
    probe.set_enabled(true);
    EXPECT_TRUE(writer.picks_settings());
    writer.set_choice(false);
    EXPECT_FALSE(writer.picks_settings());
    probe.set_enabled(false);
    writer.set_choice(true);
    EXPECT_TRUE(writer.picks_settings());
    writer.set_choice(std::nullopt);
    EXPECT_FALSE(writer.picks_settings());
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(PinWriterTest, HandsFreeTheSteadyPinIsWrittenAtItsFoundSettingsBeforeTheWalkGoesOn) {
    AutoProbe probe(*session, std::make_unique<PeakComparator>(), ContactDetectorParameters{3, 0.5, 1.0, 0.0, 0.0});
    std::vector<int> recorded;
    QObject::connect(&probe, &AutoProbe::pin_recorded, [&](int pin, bool) { recorded.push_back(pin); });
    measurer->load = 'o';
    probe.set_enabled(true);
    run_for(50);
    measurer->load = 'c';
    ASSERT_TRUE(run_until([&] { return session->pin_writer().writing(); }));
    EXPECT_EQ(probe.status_text().toStdString(), "подбор настроек точки: держите щуп");
    ASSERT_TRUE(run_until([&] { return !recorded.empty(); }));
    EXPECT_EQ(recorded, std::vector<int>{0});
    ASSERT_TRUE(reference_of(0));
    EXPECT_EQ(reference_of(0)->settings.internal_resistance, 4750.0);
    EXPECT_EQ(reference_of(0)->ivc, load_curve('c', reference_of(0)->settings));
    // Held through the settings change, no second record, until the lift.
    run_for(100);
    EXPECT_EQ(session->plan().get_current_index(), 0);
    EXPECT_EQ(recorded.size(), 1u);
    measurer->load = 'o';
    ASSERT_TRUE(run_until([&] { return session->plan().get_current_index() == 1; }));
    run_for(30);
    EXPECT_EQ(session->loop().device_settings(), live);

    // A lift during the next pin's search: nothing saved, the pin stays for the next touch.
    measurer->load = 'd';
    ASSERT_TRUE(run_until([&] { return session->pin_writer().writing(); }));
    measurer->load = 'o';
    ASSERT_TRUE(run_until([&] { return !session->pin_writer().writing(); }));
    run_for(100);
    EXPECT_FALSE(reference_of(1));
    EXPECT_EQ(session->plan().get_current_index(), 1);
    measurer->load = 'd';
    ASSERT_TRUE(run_until([&] { return recorded.size() == 2; }));
    EXPECT_EQ(reference_of(1)->settings.internal_resistance, 4750.0);
    EXPECT_EQ(reference_of(1)->ivc, load_curve('d', reference_of(1)->settings));
}

}  // namespace
}  // namespace ivora::test_support
