// Colours and labels of the failure map.
#include "history/failure_map.h"

#include <algorithm>

namespace ivora::history {

QColor failure_colour(const PinFailures& failures) {
    if (failures.tested <= 0) return verdict_colour(Verdict::untested);
    if (failures.failed <= 0) return verdict_colour(Verdict::pass);
    // A pin that ever failed stands out from the green ones: amber for a rare
    // failure, deepening to red for one in every run.
    const double share = std::min(1.0, double(failures.failed) / failures.tested);
    const QColor never = verdict_colour(Verdict::suspect);
    const QColor always = verdict_colour(Verdict::fail);
    const auto mix = [share](int from, int to) { return int(from + (to - from) * share + 0.5); };
    return QColor(mix(never.red(), always.red()), mix(never.green(), always.green()), mix(never.blue(), always.blue()));
}

std::vector<PinMarker> failure_markers(const Board& board, const std::map<int, PinFailures>& counts) {
    std::vector<PinMarker> markers;
    int index = 0;
    for (const Element& element : board.elements) {
        for (const Pin& pin : element.pins) {
            const auto found = counts.find(index);
            const PinFailures failures = found == counts.end() ? PinFailures{} : found->second;
            const QString label = failures.failed > 0
                                      ? QString("%1: %2/%3").arg(index).arg(failures.failed).arg(failures.tested)
                                      : QString();
            markers.push_back(PinMarker{QPointF(pin.x, pin.y), label, failure_colour(failures)});
            ++index;
        }
    }
    return markers;
}

}  // namespace ivora::history
