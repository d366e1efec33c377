// The failure map: every pin of a board coloured by how often it failed over
// the chosen runs, from the pass colour (never) to the fail colour (every time),
// grey where no run recorded it, with the counts in its label.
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

// One marker per pin, in board order, labelled "<pin number>: <failed>/<tested>",
// which reads the same in every language.
std::vector<PinMarker> failure_markers(const Board& board, const std::map<int, PinFailures>& counts);

}  // namespace ivora::history
