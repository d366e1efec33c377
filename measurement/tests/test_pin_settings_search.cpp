// The per-pin settings search driven trial by trial over scripted curves and
// a scripted judge: which settings it measures and which it keeps.
#include "measurement/pin_settings_search.h"

#include "measurement/contact_detector.h"
#include "measurers/iv_measurer_virtual.h"
#include "product/ivora.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace ivora {
namespace {

// A sine through the whole range: a resistor at every setting, or an ellipse
// (a quarter period behind) when `loop`.
IVCurve curve_at(const MeasurementSettings& settings, bool loop) {
    std::vector<double> voltages, currents;
    const double full_scale = settings.max_voltage / settings.internal_resistance;
    for (int k = 0; k < 100; ++k) {
        const double phase = 2 * 3.14159265358979323846 * k / 100;
        voltages.push_back(0.5 * settings.max_voltage * std::sin(phase));
        currents.push_back(0.5 * full_scale * std::sin(phase + (loop ? 1.5 : 0.0)));
    }
    return IVCurve(currents, voltages);
}

struct Searched {
    std::vector<MeasurementSettings> measured;
    MeasurementSettings result = IVMeasurerVirtual::default_settings();
    std::shared_ptr<const PinSearchFindings> findings;
};

Searched run(bool loop, const PinSettingsSearch::Judge& judge, const PinSettingsSearch::Allowed& allowed,
             const MeasurementSettings& live = IVMeasurerVirtual::default_settings()) {
    IVMeasurerVirtual measurer;
    const Ivora product;
    PinSettingsSearch search(measurer, product.mparams, live, judge, allowed);
    Searched result;
    for (std::optional<MeasurementSettings> trial = search.first_trial(); trial;
         trial = search.take_curve(curve_at(*trial, loop))) {
        result.measured.push_back(*trial);
    }
    EXPECT_LE(static_cast<int>(result.measured.size()), search.most_trials());
    result.result = search.result();
    result.findings = search.findings();
    return result;
}

const auto every_setting = [](const MeasurementSettings&) { return true; };
const auto computed_open = [](const MeasurementSettings& settings) { return !open_curve_needs_measuring(settings); };

TEST(PinSettingsSearch, KeepsTheSettingThatTellsTheSmallestChangeMostClearly) {
    // 20 % at 47.5 kohm, most clearly at 12 V; 50 % elsewhere.
    const auto judge = [](const IVCurve&, const MeasurementSettings& settings, LoadParts) {
        if (settings.internal_resistance != 47500.0) return TrialSight{{Sight::resolves, 0.5}, 0.9, {}};
        return TrialSight{{Sight::resolves, 0.2}, settings.max_voltage / 100.0, {}};
    };
    const Searched found = run(false, judge, every_setting);
    EXPECT_EQ(found.result.internal_resistance, 47500.0);
    EXPECT_EQ(found.result.max_voltage, 12.0);
    // Without a loop the live frequency stays and no other is tried after the range search's.
    EXPECT_EQ(found.result.probe_signal_frequency, 100);
    std::set<int> frequencies;
    for (std::size_t i = 3; i < found.measured.size(); ++i)
        frequencies.insert(found.measured[i].probe_signal_frequency);
    EXPECT_EQ(frequencies, std::set<int>{100});
    // The live settings first, each candidate after the range search's two trials once, all keeping the live
    // precharge delay.
    EXPECT_EQ(found.measured.front(), IVMeasurerVirtual::default_settings());
    for (std::size_t b = 0; b < found.measured.size(); ++b) {
        EXPECT_EQ(found.measured[b].precharge_delay, IVMeasurerVirtual::default_settings().precharge_delay);
        for (std::size_t a = 0; b > 2 && a < b; ++a) EXPECT_FALSE(found.measured[a] == found.measured[b]);
    }
    EXPECT_EQ(found.findings->trials.at(*found.findings->chosen).settings, found.result);
}

TEST(PinSettingsSearch, ALoopTriesTheNeighbouringFrequenciesThatAreAllowed) {
    // The range search stays at 10 kHz here; only the frequency below tells
    // anything, and the one above needs its open curve measured.
    const auto judge = [](const IVCurve&, const MeasurementSettings& settings, LoadParts) {
        if (settings.probe_signal_frequency == 1000) return TrialSight{{Sight::resolves, 0.3}, 0.6, {}};
        return TrialSight{{Sight::blind, std::nullopt}, 0.1, {}};
    };
    const Searched found = run(true, judge, computed_open);
    for (const MeasurementSettings& settings : found.measured)
        EXPECT_FALSE(open_curve_needs_measuring(settings)) << settings.probe_signal_frequency;
    EXPECT_EQ(found.result.probe_signal_frequency, 1000);
}

TEST(PinSettingsSearch, APartALaterTrialShowsIsWatchedInTheEarlierOnes) {
    // The live settings tell 20 % of the part they show, but a later trial at
    // 47.5 kohm shows another part there, whose change they do not tell.
    std::vector<LoadParts> known_at_live;
    const auto judge = [&known_at_live](const IVCurve&, const MeasurementSettings& settings, LoadParts known) {
        if (settings == IVMeasurerVirtual::default_settings()) {
            known_at_live.push_back(known);
            if (known.resistive) return TrialSight{{Sight::blind, std::nullopt}, 0.1, {false, true}};
            return TrialSight{{Sight::resolves, 0.2}, 0.9, {false, true}};
        }
        if (settings.internal_resistance == 47500.0) return TrialSight{{Sight::resolves, 0.5}, 0.6, LoadParts::both()};
        return TrialSight{{Sight::blind, std::nullopt}, 0.0, {}};
    };
    const Searched found = run(false, judge, every_setting);
    EXPECT_EQ(found.result.internal_resistance, 47500.0);
    EXPECT_EQ(found.findings->parts, LoadParts::both());
    ASSERT_FALSE(known_at_live.empty());
    EXPECT_EQ(known_at_live.front(), LoadParts{});
    EXPECT_EQ(known_at_live.back(), LoadParts::both());
    EXPECT_EQ(found.findings->trials.front().sight.resolution.sight, Sight::blind);
}

TEST(PinSettingsSearch, OpenOrShortEverywhereKeepsTheLiveSettings) {
    for (const Sight sight : {Sight::open_like, Sight::short_like}) {
        const auto judge = [sight](const IVCurve&, const MeasurementSettings&, LoadParts) {
            return TrialSight{{sight, std::nullopt}, 0.0, {}};
        };
        const Searched found = run(false, judge, every_setting);
        EXPECT_EQ(found.result, IVMeasurerVirtual::default_settings());
        EXPECT_EQ(found.findings->saw_contact(), sight == Sight::short_like);
    }
    // A setting that looks like open is never kept over a blind one.
    const auto judge = [](const IVCurve&, const MeasurementSettings& settings, LoadParts) {
        if (settings.internal_resistance == 4750.0) return TrialSight{{Sight::blind, std::nullopt}, 0.0, {}};
        return TrialSight{{Sight::open_like, 0.1}, 1.0, {}};
    };
    EXPECT_EQ(run(false, judge, every_setting).result.internal_resistance, 4750.0);
}

}  // namespace
}  // namespace ivora
