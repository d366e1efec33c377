// The failure map: every pin of a board coloured by how often it failed over
// the chosen runs, in a scale of its own that no verdict uses: white for a
// pin that never failed, deepening to dark blue for one that failed in every
// run, pale grey where no run recorded it. Suspect verdicts count as no failure.
#pragma once

#include "history/history_store.h"
#include "model/board.h"
#include "model/board_picture.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <map>
#include <vector>

namespace ivora::history {

QColor failure_colour(const PinFailures& failures);
// The colour of a share of failures from 0 to 1 (clamped): the legend's scale.
QColor failure_share_colour(double share);

// "отказов из N прогонов": the legend's caption, in the chosen language.
QString failure_legend_text(int runs);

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
// "<pin name>: <failed>/<tested>" and the more often a pin failed, the
// earlier its label gets its place; the others carry no label, so that
// dense boards stay readable.
std::vector<PinMarker> failure_markers(const Board& board, const std::map<int, PinFailures>& counts);

// The board photo with the markers (labels drawn only where they fit) and,
// to its right, the legend over `runs` runs and the most often failed pins
// (at most `listed`), so that every one of them is named even when its label
// found no room on the picture.
QImage failure_map_picture(const Board& board, const std::map<int, PinFailures>& counts, int runs, int listed = 20);

}  // namespace ivora::history
