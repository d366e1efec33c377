// The failure map: every pin of a board coloured by how often it failed over
// the chosen runs: the pass colour when it never failed, amber to red as its
// failures grow to every run, grey where no run recorded it.
#pragma once

#include "history/history_store.h"
#include "model/board.h"
#include "model/board_picture.h"

#include <QColor>
#include <QString>

#include <map>
#include <vector>

namespace ivora::history {

QColor failure_colour(const PinFailures& failures);

// The failure-map marker of one pin.
struct PinFailureStyle {
    QColor colour;
    PinFailures failures;
};

// One style per pin of `board`, in board order (the order of the markers).
std::vector<PinFailureStyle> failure_styles(const Board& board, const std::map<int, PinFailures>& counts);

// The counts of every pin of a board, in board order: nothing counted for a
// pin that no run recorded.
std::vector<PinFailures> failures_per_pin(const Board& board, const std::map<int, PinFailures>& counts);

// One marker per pin, in board order. Pins that failed are labelled
// "<pin number>: <failed>/<tested>", which reads the same in every language;
// the others carry no label, so that dense boards stay readable.
std::vector<PinMarker> failure_markers(const Board& board, const std::map<int, PinFailures>& counts);

}  // namespace ivora::history
