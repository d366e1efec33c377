// Test runs: recorded curves, their scores and verdicts per pin.
#include "measurement/test_run.h"

#include "core/errors.h"
#include "measurement/ivc_comparator.h"
#include "product/product_base.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace ivora {

namespace {

QDateTime time_from_text(const std::string& text) {
    return QDateTime::fromString(QString::fromStdString(text), Qt::ISODate).toUTC();
}

std::string time_to_text(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate).toStdString();
}

// The same elements with the same numbers of pins.
bool same_layout(const Board& first, const Board& second) {
    if (first.elements.size() != second.elements.size()) return false;
    for (std::size_t e = 0; e < first.elements.size(); ++e) {
        if (first.elements[e].pins.size() != second.elements[e].pins.size()) return false;
    }
    return true;
}

bool has_reference(const Pin& pin) {
    return std::any_of(pin.measurements.begin(), pin.measurements.end(),
                       std::mem_fn(&Measurement::counts_as_reference));
}

}  // namespace

CurveScorer comparator_scorer(IVCComparator& comparator, const ProductBase& product, ChannelChoice channels) {
    return [&comparator, &product, channels](const Measurement& reference, const Measurement& recorded) {
        comparator.set_noise_of(product, reference.settings);
        comparator.set_channel_bounds(channels_between(reference.recorded_with, recorded.recorded_with, channels));
        return comparator.compare_ivc(reference.ivc, recorded.ivc);
    };
}

TestRun::TestRun(const Board& board, CurveScorer scorer, VerdictThresholds thresholds)
    : _board(board), _scorer(std::move(scorer)), _thresholds(thresholds), _locations(pin_locations(board)) {
    _results.reserve(_locations.size());
    for (std::size_t index = 0; index < _locations.size(); ++index) {
        const Pin& stored = pin(index);
        const Measurement* recorded = test_result(stored);
        if (!recorded) {
            _results.emplace_back();
            continue;
        }
        _results.push_back(PinResult{*recorded, _score(stored, *recorded), time_from_text(*recorded->recorded_at)});
    }
}

const Pin& TestRun::pin(std::size_t index) const {
    if (index >= _locations.size())
        throw LookupError("Pin " + std::to_string(index) + " is not on the board of " +
                          std::to_string(_locations.size()) + " pins");
    const PinLocation& at = _locations[index];
    return _board.elements[at.element].pins[at.pin];
}

VerdictThresholds TestRun::thresholds_of(std::size_t index) const {
    return pin_thresholds(_thresholds, pin(index).pass_threshold);
}

Verdict TestRun::verdict(std::size_t index) const {
    const std::optional<PinResult>& stored = result(index);
    // A pin of a net recorded without a reference is judged by its net alone.
    if (stored && std::isnan(stored->score) && pin(index).net && !has_reference(pin(index))) return Verdict::untested;
    return verdict_of(stored ? std::optional<double>(stored->score) : std::nullopt, thresholds_of(index));
}

VerdictCounts TestRun::counts() const {
    VerdictCounts counts{};
    for (std::size_t index = 0; index < pin_count(); ++index) ++counts[static_cast<std::size_t>(verdict(index))];
    return counts;
}

const PinResult& TestRun::record(std::size_t index, IVCurve curve, MeasurementSettings settings, const QDateTime& time,
                                 const std::string& measurer) {
    const Pin& target = pin(index);
    if (!target.get_reference_measurement() && !target.net)
        throw ValueError("Pin " + std::to_string(index) +
                         " has no reference curve to be tested against nor a net to be checked with");
    Measurement recorded(std::move(settings), std::move(curve), std::nullopt, std::nullopt, false);
    recorded.recorded_at = time_to_text(time);
    recorded.recorded_with = measurer;
    const double score = _score(target, recorded);
    return _results[index].emplace(PinResult{std::move(recorded), score, time.toUTC()});
}

void TestRun::save_into(Board& board) const {
    if (!same_layout(board, _board))
        throw ValueError("The board's elements and pins differ from those the test run was made on");
    for (std::size_t index = 0; index < _locations.size(); ++index) {
        const PinLocation& at = _locations[index];
        const std::optional<PinResult>& stored = _results[index];
        set_test_result(board.elements[at.element].pins[at.pin],
                        stored ? std::optional<Measurement>(stored->recorded) : std::nullopt);
    }
}

double TestRun::_score(const Pin& pin, const Measurement& recorded) const {
    const std::optional<Measurement> reference = pin.get_reference_measurement();
    return reference ? _scorer(*reference, recorded) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace ivora
