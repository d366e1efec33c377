// Walk orders that keep the probing hand's travel short.
#pragma once

#include "model/board.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace ivora::design {

// An open path through every point: nearest neighbour from `start` (the
// point nearest `from` when given, else the first), then improved by 2-opt
// until no reversal shortens it. Indices into `points`.
std::vector<std::size_t> walk_order(const std::vector<Point>& points, std::optional<Point> from = std::nullopt);

// The length of the open path through `points` in `order`.
double path_length(const std::vector<Point>& points, const std::vector<std::size_t>& order);

}  // namespace ivora::design
