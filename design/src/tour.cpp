// Nearest neighbour tours polished by 2-opt reversals.
#include "design/tour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ivora::design {

namespace {

double distance(const Point& p, const Point& q) {
    const double dx = p.first - q.first;
    const double dy = p.second - q.second;
    return std::sqrt(dx * dx + dy * dy);
}

std::vector<std::size_t> nearest_neighbour(const std::vector<Point>& points, std::size_t start) {
    std::vector<std::size_t> order{start};
    std::vector<bool> visited(points.size(), false);
    visited[start] = true;
    for (std::size_t step = 1; step < points.size(); ++step) {
        const Point& here = points[order.back()];
        std::size_t best = 0;
        double best_distance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!visited[i] && distance(here, points[i]) < best_distance) {
                best = i;
                best_distance = distance(here, points[i]);
            }
        visited[best] = true;
        order.push_back(best);
    }
    return order;
}

// Reverses order[i+1..j] wherever that shortens the open path; the first
// point stays where the walk starts.
void two_opt(const std::vector<Point>& points, std::vector<std::size_t>& order) {
    const std::size_t n = order.size();
    // Bounded so that a pathological set cannot keep it busy; real boards settle in a few passes.
    for (int pass = 0; pass < 50; ++pass) {
        bool improved = false;
        for (std::size_t i = 0; i + 2 < n; ++i) {
            const Point& a = points[order[i]];
            const Point& b = points[order[i + 1]];
            const double ab = distance(a, b);
            for (std::size_t j = i + 2; j < n; ++j) {
                const Point& c = points[order[j]];
                double change = distance(a, c) - ab;
                if (j + 1 < n) {
                    const Point& d = points[order[j + 1]];
                    change += distance(b, d) - distance(c, d);
                }
                if (change < -1e-9) {
                    std::reverse(order.begin() + std::ptrdiff_t(i) + 1, order.begin() + std::ptrdiff_t(j) + 1);
                    improved = true;
                    break;
                }
            }
        }
        if (!improved) return;
    }
}

}  // namespace

std::vector<std::size_t> walk_order(const std::vector<Point>& points, std::optional<Point> from) {
    if (points.empty()) return {};
    std::size_t start = 0;
    if (from) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < points.size(); ++i)
            if (distance(*from, points[i]) < best) {
                best = distance(*from, points[i]);
                start = i;
            }
    }
    std::vector<std::size_t> order = nearest_neighbour(points, start);
    two_opt(points, order);
    return order;
}

double path_length(const std::vector<Point>& points, const std::vector<std::size_t>& order) {
    double length = 0;
    for (std::size_t i = 1; i < order.size(); ++i) length += distance(points[order[i - 1]], points[order[i]]);
    return length;
}

}  // namespace ivora::design
