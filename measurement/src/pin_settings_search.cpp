// The per-pin settings search: the live settings, the range search's two
// trials, then the neighbouring sensitivities, voltages and frequencies,
// each stage around the best setting so far.
#include "measurement/pin_settings_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace ivora {

namespace {

bool close(double a, double b) {
    return std::abs(a - b) <= 1e-6 * std::max(std::abs(a), std::abs(b));
}

// Lower is better: a setting that tells a change before one that does not,
// before one where the pin looks like the open or the short circuit; then the
// smaller change told, then the clearer.
std::tuple<int, double, double> rank(const TrialSight& sight) {
    const Resolution& resolution = sight.resolution;
    const int kind = resolution.sight == Sight::resolves ? 0 : resolution.sight == Sight::blind ? 1 : 2;
    const double infinity = std::numeric_limits<double>::infinity();
    return {kind, resolution.smallest_change.value_or(infinity),
            std::isnan(sight.change_score) ? infinity : -sight.change_score};
}

// The option index `step` (-1 or +1) from `index`, which has a neighbour that way.
std::size_t stepped(std::size_t index, int step) {
    return step < 0 ? index - 1 : index + 1;
}

}  // namespace

bool PinSearchFindings::saw_contact() const {
    return std::any_of(trials.begin(), trials.end(),
                       [](const SearchTrial& trial) { return trial.sight.resolution.sight != Sight::open_like; });
}

PinSettingsSearch::PinSettingsSearch(IVMeasurerBase& measurer, const ProductBase::ParameterMap& parameters,
                                     MeasurementSettings live, Judge judge, Allowed allowed)
    : _range_search(measurer, parameters),
      _live(std::move(live)),
      _judge(std::move(judge)),
      _allowed(std::move(allowed)) {
    for (const MeasurementParameterOption& option : parameters.at(ProductParameter::frequency).options)
        _frequencies.emplace_back(option.value.at(0).get<int>(), option.value.at(1).get<int>());
    for (const MeasurementParameterOption& option : parameters.at(ProductParameter::sensitive).options)
        _resistances.push_back(option.value.get<double>());
    for (const MeasurementParameterOption& option : parameters.at(ProductParameter::voltage).options)
        _voltages.push_back(option.value.get<double>());
}

MeasurementSettings PinSettingsSearch::first_trial() {
    // Cleared rather than replaced: the findings are shared from construction on.
    *_findings = PinSearchFindings();
    _stage = Stage::live;
    _walk = 0;
    _queue.clear();
    _trial = _live;
    return _live;
}

void PinSettingsSearch::_judge_trial(const IVCurve& curve) {
    _findings->trials.push_back({*_trial, curve, _judge(curve, *_trial, _findings->parts)});
    const LoadParts parts = _findings->parts | _findings->trials.back().sight.shown;
    if (parts == _findings->parts) return;
    _findings->parts = parts;
    for (SearchTrial& trial : _findings->trials) trial.sight = _judge(trial.curve, trial.settings, parts);
}

std::optional<MeasurementSettings> PinSettingsSearch::take_curve(const IVCurve& curve) {
    _judge_trial(curve);
    // The range search's trials keep the live precharge delay like every other
    // candidate; its rules look only at the options and the curves.
    const auto with_live_delay = [this](std::optional<MeasurementSettings> settings) {
        if (settings) settings->precharge_delay = _live.precharge_delay;
        return settings;
    };
    if (_stage == Stage::live) {
        _stage = Stage::range;
        _trial = with_live_delay(_range_search.first_trial());
        return _trial;
    }
    if (_stage == Stage::range) {
        _trial = with_live_delay(_range_search.take_curve(curve));
        if (_trial) return _trial;
        // The range search's decision is where the neighbours are looked for.
        _centre = *_indexes_of(_range_search.result());
        // Without a loop the frequency changes nothing of the curve: the live
        // one is kept, and no other is tried (at the lowest ones a trial
        // takes a quarter of a second).
        _reactive = std::any_of(_findings->trials.begin(), _findings->trials.end(), [](const SearchTrial& trial) {
            const double full_scale =
                trial.settings.max_voltage * trial.settings.max_voltage / trial.settings.internal_resistance;
            return std::abs(loop_area(trial.curve)) / (4.0 * full_scale) >= reactive_area;
        });
        const std::optional<Indexes> live = _indexes_of(_live);
        if (!_reactive && live) _centre.frequency = live->frequency;
        _stage = Stage::sensitivity;
        _queue = _stage_candidates();
    }
    _trial = _next_candidate();
    if (!_trial) {
        _stage = Stage::done;
        _findings->chosen = _best(nullptr);
    }
    return _trial;
}

MeasurementSettings PinSettingsSearch::result() {
    return _findings->chosen ? _findings->trials[*_findings->chosen].settings : _live;
}

int PinSettingsSearch::most_trials() const {
    return 1 + Searcher::trial_count + static_cast<int>(_resistances.size() + _voltages.size()) +
           static_cast<int>((_frequencies.size() - 1) * _resistances.size());
}

MeasurementSettings PinSettingsSearch::_settings_for(const Indexes& indexes) const {
    MeasurementSettings settings = _live;
    settings.probe_signal_frequency = _frequencies[indexes.frequency].first;
    settings.sampling_rate = _frequencies[indexes.frequency].second;
    settings.internal_resistance = _resistances[indexes.resistance];
    settings.max_voltage = _voltages[indexes.voltage];
    return settings;
}

std::optional<PinSettingsSearch::Indexes> PinSettingsSearch::_indexes_of(const MeasurementSettings& settings) const {
    const auto frequency = std::find_if(_frequencies.begin(), _frequencies.end(), [&](const auto& option) {
        return option.first == settings.probe_signal_frequency;
    });
    const auto resistance = std::find_if(_resistances.begin(), _resistances.end(),
                                         [&](double value) { return close(value, settings.internal_resistance); });
    const auto voltage = std::find_if(_voltages.begin(), _voltages.end(),
                                      [&](double value) { return close(value, settings.max_voltage); });
    if (frequency == _frequencies.end() || resistance == _resistances.end() || voltage == _voltages.end())
        return std::nullopt;
    return Indexes{static_cast<std::size_t>(frequency - _frequencies.begin()),
                   static_cast<std::size_t>(resistance - _resistances.begin()),
                   static_cast<std::size_t>(voltage - _voltages.begin())};
}

std::vector<PinSettingsSearch::Indexes> PinSettingsSearch::_stage_candidates() const {
    std::vector<Indexes> candidates;
    switch (_stage) {
        case Stage::sensitivity:
            for (std::size_t r = 0; r < _resistances.size(); ++r)
                candidates.push_back({_centre.frequency, r, _centre.voltage});
            break;
        case Stage::voltage:
            // A lower voltage than the range search's would clip nothing more
            // and leaves the product's noise larger against the curve.
            for (std::size_t v = _centre.voltage + 1; v < _voltages.size(); ++v)
                candidates.push_back({_centre.frequency, _centre.resistance, v});
            break;
        case Stage::frequency:
            // Every sensitivity: the load's impedance follows the frequency.
            for (const int step : _frequency_steps()) {
                for (std::size_t r = 0; r < _resistances.size(); ++r)
                    candidates.push_back({stepped(_centre.frequency, step), r, _centre.voltage});
            }
            break;
        default:
            break;
    }
    return candidates;
}

std::optional<MeasurementSettings> PinSettingsSearch::_next_candidate() {
    while (true) {
        while (!_queue.empty()) {
            const MeasurementSettings settings = _settings_for(_queue.front());
            _queue.erase(_queue.begin());
            if (_allowed(settings) && !_measured(settings)) return settings;
        }
        // The stage is done: the next one starts from its best setting.
        const Indexes centre = _centre;
        const auto same_but = [&](auto differs) {
            return _best([=](const Indexes& indexes) { return differs(indexes, centre); });
        };
        std::optional<std::size_t> best;
        switch (_stage) {
            case Stage::sensitivity:
                best = same_but([](const Indexes& i, const Indexes& c) {
                    return i.frequency == c.frequency && i.voltage == c.voltage;
                });
                _stage = Stage::voltage;
                break;
            case Stage::voltage:
                best = same_but([](const Indexes& i, const Indexes& c) {
                    return i.frequency == c.frequency && i.resistance == c.resistance;
                });
                _stage = Stage::frequency;
                break;
            case Stage::frequency: {
                // Walked on, one frequency at a time, while the next one sees
                // no less: a resistor beside a capacitor may show only a decade
                // or two below where the capacitor does, and a capacitor that
                // looks like a short only lower down.
                const auto best_at = [&](std::size_t frequency) {
                    return _best(
                        [&](const Indexes& i) { return i.frequency == frequency && i.voltage == centre.voltage; });
                };
                const std::optional<std::size_t> here = best_at(centre.frequency);
                int step_taken = 0;
                for (const int step : _frequency_steps()) {
                    const std::optional<std::size_t> there = best_at(stepped(centre.frequency, step));
                    if (!there || (best && !(_rank_of(*there) < _rank_of(*best)))) continue;
                    best = there;
                    step_taken = step;
                }
                if (!best || (here && _rank_of(*here) < _rank_of(*best))) return std::nullopt;
                _walk = step_taken;
                break;
            }
            default:
                return std::nullopt;
        }
        if (best) _centre = *_indexes_of(_findings->trials[*best].settings);
        _queue = _stage_candidates();
    }
}

std::optional<std::size_t> PinSettingsSearch::_best(const std::function<bool(const Indexes&)>& filter) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < _findings->trials.size(); ++i) {
        const SearchTrial& trial = _findings->trials[i];
        // The live settings are the operator's (or measured open) even where others would not be allowed.
        const bool live = i == 0;
        if (!live && !_allowed(trial.settings)) continue;
        if (filter) {
            const std::optional<Indexes> indexes = _indexes_of(trial.settings);
            if (!indexes || !filter(*indexes)) continue;
        }
        // The first of equals wins: the live settings, then the earlier trials.
        if (!best || rank(trial.sight) < rank(_findings->trials[*best].sight)) best = i;
    }
    return best;
}

std::tuple<int, double, double> PinSettingsSearch::_rank_of(std::size_t trial) const {
    return rank(_findings->trials[trial].sight);
}

std::vector<int> PinSettingsSearch::_frequency_steps() const {
    if (!_reactive) return {};
    std::vector<int> steps;
    if (_walk != 0) {
        steps.push_back(_walk);
    } else {
        // A capacitor that looks like a short shows lower down, one that looks like an open higher up.
        const std::optional<std::size_t> centre = _best([this](const Indexes& i) {
            return i.frequency == _centre.frequency && i.resistance == _centre.resistance &&
                   i.voltage == _centre.voltage;
        });
        const Sight sight = centre ? _findings->trials[*centre].sight.resolution.sight : Sight::blind;
        if (sight != Sight::open_like) steps.push_back(-1);
        if (sight != Sight::short_like) steps.push_back(1);
    }
    std::vector<int> inside;
    for (const int step : steps) {
        if ((step > 0 || _centre.frequency > 0) && stepped(_centre.frequency, step) < _frequencies.size())
            inside.push_back(step);
    }
    return inside;
}

bool PinSettingsSearch::_measured(const MeasurementSettings& settings) const {
    return std::any_of(_findings->trials.begin(), _findings->trials.end(),
                       [&](const SearchTrial& trial) { return trial.settings == settings; });
}

}  // namespace ivora
