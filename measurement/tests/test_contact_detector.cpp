// Contact, steadiness and the one-record-per-touch rule on scripted curve
// sequences: each curve carries a position, and the scripted comparator
// scores two curves by the distance of their positions.
#include "measurement/contact_detector.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ivora {
namespace {

class DistanceComparator : public IVCComparator {
public:
    DistanceComparator() : IVCComparator(WithoutLibrary{}) {}
    void set_min_ivc(double, double) override {}
    double compare_ivc(const IVCurve& first, const IVCurve& second) override {
        return std::abs(first.voltages[0] - second.voltages[0]);
    }
};

// 1 V over 100 ohm: the full-scale current is 10 mA.
const MeasurementSettings settings(10000, 100.0, 1.0, 100);
const ContactDetectorParameters parameters{3, 0.1, 0.5};
const double not_a_number = std::numeric_limits<double>::quiet_NaN();

// One live curve: its current peak as a share of full scale, and its position.
struct Step {
    double share;
    double position = 0.0;
};
const Step open{0.01};
Step touch(double position) {
    return {0.5, position};
}

IVCurve curve_of(const Step& step) {
    const double peak = step.share * 0.01;
    return IVCurve({peak, -peak}, {step.position, step.position});
}

// "n" no contact, "s" settling, "S" steady, one letter per curve, 0.1 s apart.
char letter(ContactState state) {
    switch (state) {
        case ContactState::no_contact:
            return 'n';
        case ContactState::settling:
            return 's';
        case ContactState::steady:
            return 'S';
    }
    return '?';
}

struct DetectorCase {
    const char* name;
    std::vector<Step> steps;
    std::string states;
    double fill;  // after the last curve
};

TEST(ContactDetector, StatesOfScriptedCurveSequences) {
    const Step weak{0.075};  // between the shares that leave and regain contact
    const DetectorCase cases[] = {
        {"lifted", {open, open, open, open}, "nnnn", 0.6},
        {"bounce then steady", {open, touch(0.9), open, touch(0.5), touch(0), touch(0), touch(0)}, "nsnsssS", 1.0},
        // Every two successive curves agree, but not the first and last of three.
        {"slow drift never settles",
         {touch(0), touch(0.06), touch(0.12), touch(0.18), touch(0.24), touch(0.30)},
         "ssssss",
         0.5},
        {"steady then lifted", {touch(0), touch(0), touch(0), touch(0), open, open}, "ssSSnn", 0.2},
        {"open pin held", {open, open, open, open, open, open, open}, "nnnnnSS", 1.0},
        {"noise at the threshold", {touch(0), touch(0.1), touch(0), touch(0.1), touch(0)}, "sssss", 0.0},
        {"noise just below it", {touch(0), touch(0.0999), touch(0), touch(0.0999)}, "ssSS", 1.0},
        {"curves that cannot be compared", {touch(0), touch(not_a_number), touch(0), touch(0)}, "ssss", 0.5},
        {"a weak load keeps the state it meets", {open, weak, weak, touch(0), {0.075, 0}, {0.075, 0}}, "nnnssS", 1.0},
        {"an open pin touched after holding", {open, open, open, open, open, open, touch(0)}, "nnnnnSs", 0.0},
    };
    for (const DetectorCase& c : cases) {
        DistanceComparator comparator;
        ContactDetector detector(comparator, parameters, settings);
        std::string states;
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            states += letter(detector.update(curve_of(c.steps[k]), 0.1 * static_cast<double>(k)));
        }
        EXPECT_EQ(states, c.states) << c.name;
        EXPECT_NEAR(detector.fill(), c.fill, 1e-9) << c.name;
    }
}

TEST(ContactDetector, NewSettingsForgetTheCurvesSeen) {
    DistanceComparator comparator;
    ContactDetector detector(comparator, parameters, settings);
    detector.update(curve_of(touch(0)), 0.0);
    detector.update(curve_of(touch(0)), 0.1);
    // Ten times the resistance: the same current is now well above full scale.
    detector.set_measurement_settings(MeasurementSettings(10000, 1000.0, 1.0, 100));
    EXPECT_EQ(detector.state(), ContactState::no_contact);
    EXPECT_EQ(detector.update(curve_of(touch(0)), 0.2), ContactState::settling);
    EXPECT_EQ(detector.update(curve_of({0.005, 0}), 0.3), ContactState::no_contact);  // 5 % of the new scale
    EXPECT_THROW(ContactDetector(comparator, {1, 0.1, 0.5}, settings), ValueError);
}

// "R" where a curve is recorded, "." elsewhere.
struct RecorderCase {
    const char* name;
    std::vector<Step> steps;
    std::string records;
};

TEST(AutoRecorder, OneRecordPerTouch) {
    const RecorderCase cases[] = {
        {"a probe left on the pin", {open, touch(0), touch(0), touch(0), touch(0), touch(0)}, "...R.."},
        {"sliding to the next pin without a lift",
         {touch(0), touch(0), touch(0), touch(1), touch(1), touch(1), touch(1)},
         "..R...."},
        {"a one-turn slip is no lift", {touch(0), touch(0), touch(0), open, touch(1), touch(1), touch(1)}, "..R...."},
        {"lifted and touched again",
         {touch(0), touch(0), touch(0), open, open, touch(0.8), touch(1), touch(1), touch(1)},
         "..R.....R"},
        {"an open pin held records once",
         {open, open, open, open, open, open, open, open, open, open, open, open, open},
         ".....R......."},
        {"a contact after an open pin allows the next record",
         {open, open, open, open, open, open, touch(0), touch(0), touch(0)},
         ".....R..R"},
    };
    for (const RecorderCase& c : cases) {
        DistanceComparator comparator;
        AutoRecorder recorder(comparator, parameters, settings);
        std::string records;
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            records += recorder.update(curve_of(c.steps[k]), 0.1 * static_cast<double>(k)) ? 'R' : '.';
        }
        EXPECT_EQ(records, c.records) << c.name;
    }
}

TEST(AutoRecorder, RearmingRecordsTheProbeThatStays) {
    DistanceComparator comparator;
    AutoRecorder recorder(comparator, parameters, settings);
    for (int k = 0; k < 3; ++k) recorder.update(curve_of(touch(0)), 0.1 * k);
    EXPECT_FALSE(recorder.armed());
    recorder.rearm();
    EXPECT_TRUE(recorder.armed());
    std::string records;
    for (int k = 3; k < 7; ++k) records += recorder.update(curve_of(touch(0)), 0.1 * k) ? 'R' : '.';
    EXPECT_EQ(records, "..R.");
}

}  // namespace
}  // namespace ivora
