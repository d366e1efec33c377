// The settings search run before a pin's reference is written: besides the
// range and loop area rules of the optimal-settings search, it measures the
// pin under neighbouring options and keeps the settings under which the
// comparator tells the smallest change of the pin's part, and never those
// where its curve looks like the open or the short circuit, unless every
// setting does.
#pragma once

#include "measurement/resolution.h"
#include "measurement/searcher.h"
#include "measurement/trial_search.h"
#include "measurers/iv_measurer_base.h"
#include "model/measurement.h"
#include "product/product_base.h"

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace ivora {

// How a trial's curve was judged as a reference under its settings: what it
// resolves, and how clearly its smallest change told shows, as
// change_score() gives it (where none is told, told_share() of the largest
// tried): the higher the clearer; both watching the parts of the load known
// from the pin's trials so far. And the parts of the load the curve shows,
// as shown_parts() gives them.
struct TrialSight {
    Resolution resolution;
    double change_score = 0.0;
    LoadParts shown;
};

// One curve the search measured, with the settings it was measured under and how it was judged.
struct SearchTrial {
    MeasurementSettings settings;
    IVCurve curve;
    TrialSight sight;
};

// What a search found, kept apart from the search so that it outlives the
// search object: every trial in measuring order and the index of the chosen one.
struct PinSearchFindings {
    std::vector<SearchTrial> trials;
    std::optional<std::size_t> chosen;
    // The parts of the pin's load some trial showed; every trial is judged watching them all.
    LoadParts parts;
    // Whether any trial differed from the open circuit: the probe touched something.
    bool saw_contact() const;
};

class PinSettingsSearch : public TrialSearch {
public:
    using Judge = std::function<TrialSight(const IVCurve&, const MeasurementSettings&, LoadParts known)>;
    using Allowed = std::function<bool(const MeasurementSettings&)>;

    // `live` are the settings the pin is seen under now; they are the first
    // trial and the choice when no other setting sees more. Other candidates
    // keep the live precharge delay; those `allowed` refuses are not measured
    // (settings whose open curve is not known, say). `judge` judges every
    // trial's curve watching the parts known so far, and again when a later
    // trial shows a part none had: a resistor beside a capacitor shows where
    // the capacitor does not outweigh it, and a setting where it does must not
    // pass for one that sees the resistor's change. ValueError from Searcher
    // for too few options.
    PinSettingsSearch(IVMeasurerBase& measurer, const ProductBase::ParameterMap& parameters, MeasurementSettings live,
                      Judge judge, Allowed allowed);

    MeasurementSettings first_trial() override;
    std::optional<MeasurementSettings> take_curve(const IVCurve& curve) override;
    MeasurementSettings result() override;
    int most_trials() const override;

    // Shared with whoever needs them after the search is gone.
    std::shared_ptr<const PinSearchFindings> findings() const { return _findings; }

    // A loop enclosing this share of the measuring rectangle (as the range
    // search measures it) marks a load whose curve depends on the frequency;
    // a device's noise alone encloses about a fifth of it around a resistor.
    static constexpr double reactive_area = 0.02;

private:
    struct Indexes {
        std::size_t frequency;
        std::size_t resistance;
        std::size_t voltage;
    };
    enum class Stage { live, range, sensitivity, voltage, frequency, done };

    MeasurementSettings _settings_for(const Indexes& indexes) const;
    std::optional<Indexes> _indexes_of(const MeasurementSettings& settings) const;
    // The next candidate of the present stage (moving on through the stages)
    // that is allowed and not yet measured; nothing when all are done.
    std::optional<MeasurementSettings> _next_candidate();
    std::vector<Indexes> _stage_candidates() const;
    // The best trial among those whose option indexes pass `filter`, of all without one.
    std::optional<std::size_t> _best(const std::function<bool(const Indexes&)>& filter) const;
    bool _measured(const MeasurementSettings& settings) const;
    void _judge_trial(const IVCurve& curve);
    // How a trial ranks among the others: lower is better.
    std::tuple<int, double, double> _rank_of(std::size_t trial) const;
    // Where the frequency stage looks from its centre: -1 a frequency lower, +1 higher.
    std::vector<int> _frequency_steps() const;

    Searcher _range_search;
    MeasurementSettings _live;
    Judge _judge;
    Allowed _allowed;
    std::vector<std::pair<int, int>> _frequencies;  // probe signal frequency, sampling rate (Hz)
    std::vector<double> _resistances;
    std::vector<double> _voltages;
    Stage _stage = Stage::live;
    std::optional<MeasurementSettings> _trial;
    Indexes _centre{0, 0, 0};
    bool _reactive = false;  // some trial showed a loop  // where the neighbouring candidates are taken around
    int _walk = 0;           // the frequency stage's direction once it has left its first centre
    std::vector<Indexes> _queue;
    std::shared_ptr<PinSearchFindings> _findings = std::make_shared<PinSearchFindings>();
};

}  // namespace ivora
