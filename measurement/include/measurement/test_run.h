// A test run over a board: the recorded curve, score and time of every
// tested pin, with verdicts from the run's thresholds and the pins' own.
// The session that walks the board owns one run per open board and tells
// its views about each pin recorded; the run itself knows no windows.
#pragma once

#include "measurement/channel_context.h"
#include "measurement/verdict_rule.h"
#include "model/test_results.h"

#include <QDateTime>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ivora {

class IVCComparator;
class ProductBase;

// The score of a recorded curve against a reference, 0 alike to 1 unlike.
using CurveScorer = std::function<double(const Measurement& reference, const Measurement& recorded)>;

// Scores with the comparison library under the noise amplitude the product
// gives for the reference's settings, the reference first, as the live
// score does, and with the channel bounds the two records call for (their
// measurers, unless `channels` says one unit or two). Both objects must
// outlive the scorer.
CurveScorer comparator_scorer(IVCComparator& comparator, const ProductBase& product,
                              ChannelChoice channels = ChannelChoice::automatic);

struct PinResult {
    Measurement recorded;  // not a reference; carries its time and measurer
    double score;          // NaN when the pin has no reference to score against
    QDateTime time;        // UTC
};

// Counts of pins per verdict, indexed by the Verdict value.
using VerdictCounts = std::array<std::size_t, 4>;

class TestRun {
public:
    // Takes the results the board holds and scores every one again: a
    // verdict is never read from a file. The board must outlive the run and
    // keep its pins while the run lives; a changed plan needs a new run.
    TestRun(const Board& board, CurveScorer scorer, VerdictThresholds thresholds);

    const Board& board() const { return _board; }
    std::size_t pin_count() const { return _locations.size(); }
    const Pin& pin(std::size_t index) const;
    const PinLocation& location(std::size_t index) const { return _locations.at(index); }

    const VerdictThresholds& thresholds() const { return _thresholds; }
    // What the run scores curves with, for comparisons beside the references'.
    const CurveScorer& scorer() const { return _scorer; }
    void set_thresholds(const VerdictThresholds& thresholds) { _thresholds = thresholds; }
    // The run's thresholds with the pin's own pass threshold applied.
    VerdictThresholds thresholds_of(std::size_t index) const;

    // Nothing for an untested pin.
    const std::optional<PinResult>& result(std::size_t index) const { return _results.at(index); }
    Verdict verdict(std::size_t index) const;
    VerdictCounts counts() const;

    // Records a curve measured on the pin, scored against its reference,
    // replacing any earlier result. A pin on a net may be recorded without a
    // reference: its score is NaN and its verdict untested, and the net check
    // judges it. ValueError for a pin with neither (there is nothing to test
    // it against); LookupError for a pin number outside the board.
    const PinResult& record(std::size_t index, IVCurve curve, MeasurementSettings settings, const QDateTime& time,
                            const std::string& measurer);

    // Writes every result into the pins of `board`, which must have the same
    // plan (ValueError otherwise); pins without a result lose any stored one.
    void save_into(Board& board) const;

private:
    double _score(const Pin& pin, const Measurement& recorded) const;

    const Board& _board;
    CurveScorer _scorer;
    VerdictThresholds _thresholds;
    std::vector<PinLocation> _locations;
    std::vector<std::optional<PinResult>> _results;
};

}  // namespace ivora
