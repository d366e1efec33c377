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

std::vector<PinFailures> failures_per_pin(const Board& board, const std::map<int, PinFailures>& counts) {
    std::vector<PinFailures> pins;
    for (const Element& element : board.elements) {
        for (std::size_t pin = 0; pin < element.pins.size(); ++pin) {
            const auto found = counts.find(int(pins.size()));
            pins.push_back(found == counts.end() ? PinFailures{} : found->second);
        }
    }
    return pins;
}

std::vector<PinFailureStyle> failure_styles(const Board& board, const std::map<int, PinFailures>& counts) {
    std::vector<PinFailureStyle> styles;
    for (const PinFailures& failures : failures_per_pin(board, counts))
        styles.push_back({failure_colour(failures), failures});
    return styles;
}

std::vector<PinMarker> failure_markers(const Board& board, const std::map<int, PinFailures>& counts) {
    const std::vector<PinFailures> failures = failures_per_pin(board, counts);
    std::vector<PinMarker> markers;
    for (const Element& element : board.elements) {
        for (const Pin& pin : element.pins) {
            const int index = int(markers.size());
            const PinFailures& pin_failures = failures[index];
            const QString label =
                pin_failures.failed > 0
                    ? QString("%1: %2/%3").arg(index).arg(pin_failures.failed).arg(pin_failures.tested)
                    : QString();
            markers.push_back(PinMarker{QPointF(pin.x, pin.y), label, failure_colour(pin_failures)});
        }
    }
    return markers;
}

}  // namespace ivora::history
