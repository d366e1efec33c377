// Choosing the pads to probe, naming them and ordering them for the walk.
#include "design/plan.h"

#include "design/tour.h"

#include <map>

namespace ivora::design {

namespace {

struct Chosen {
    std::size_t footprint;
    std::vector<std::size_t> pads;
};

bool reachable(const Footprint& footprint, const Pad& pad, const std::optional<Side>& side) {
    return !side || footprint.side == *side || pad.kind == PadKind::through_hole;
}

// The pad each net is tested at when one pin per net is asked for: a
// through-hole pad where the net has one (easiest to hold a probe on), else
// the first in the design.
std::map<std::string, std::pair<std::size_t, std::size_t>> net_representatives(const Design& design,
                                                                               const PlanOptions& options) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> chosen;
    for (std::size_t f = 0; f < design.footprints.size(); ++f) {
        const Footprint& footprint = design.footprints[f];
        for (std::size_t p = 0; p < footprint.pads.size(); ++p) {
            const Pad& pad = footprint.pads[p];
            if (!is_probed(pad) || !reachable(footprint, pad, options.side)) continue;
            const auto [it, added] = chosen.emplace(pad.net, std::make_pair(f, p));
            const Pad& held = design.footprints[it->second.first].pads[it->second.second];
            if (!added && held.kind != PadKind::through_hole && pad.kind == PadKind::through_hole) it->second = {f, p};
        }
    }
    return chosen;
}

Point centroid(const std::vector<Point>& points) {
    Point sum{0, 0};
    for (const Point& point : points) {
        sum.first += point.first;
        sum.second += point.second;
    }
    return {sum.first / double(points.size()), sum.second / double(points.size())};
}

}  // namespace

bool is_probed(const Pad& pad) {
    return !pad.number.empty() && pad.kind != PadKind::unplated_hole && !pad.net.empty();
}

Board build_plan(const Design& design, const PlanOptions& options, const Transform& to_picture) {
    const auto representatives = net_representatives(design, options);
    std::vector<Chosen> chosen;
    for (std::size_t f = 0; f < design.footprints.size(); ++f) {
        const Footprint& footprint = design.footprints[f];
        if (footprint.pads.empty()) {
            if (!options.side || footprint.side == *options.side) chosen.push_back({f, {}});
            continue;
        }
        Chosen element{f, {}};
        for (std::size_t p = 0; p < footprint.pads.size(); ++p) {
            const Pad& pad = footprint.pads[p];
            if (!is_probed(pad) || !reachable(footprint, pad, options.side)) continue;
            if (options.one_pin_per_net && !options.full_nets.count(pad.net) &&
                representatives.at(pad.net) != std::make_pair(f, p))
                continue;
            element.pads.push_back(p);
        }
        if (!element.pads.empty()) chosen.push_back(std::move(element));
    }

    std::vector<Element> elements;
    for (const Chosen& item : chosen) {
        const Footprint& footprint = design.footprints[item.footprint];
        Element element;
        element.name = footprint.designator;
        if (!footprint.package.empty()) element.package = footprint.package;
        element.side = side_key(footprint.side);
        element.center = Point{footprint.position.x, footprint.position.y};
        std::map<std::string, int> seen;
        for (std::size_t p : item.pads) {
            const Pad& pad = footprint.pads[p];
            Pin pin(pad.position.x, pad.position.y);
            const int count = ++seen[pad.number];
            pin.name = count == 1 ? pad.number : pad.number + "#" + std::to_string(count);
            pin.net = pad.net;
            element.pins.push_back(std::move(pin));
        }
        elements.push_back(std::move(element));
    }
    // Ordered in design coordinates, so that the walk does not hang on the
    // registration, then placed on the picture.
    Board board;
    if (!options.short_walk) {
        board.elements = std::move(elements);
        move_plan(board, to_picture);
        return board;
    }
    // Side by side (top first); on each, the elements in a short tour of their
    // centres, and each element's pins from the one nearest where the hand is.
    std::optional<Point> hand;
    for (const std::string side : {"top", "bottom"}) {
        std::vector<std::size_t> indices;
        std::vector<Point> centres;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (elements[i].side != side) continue;
            std::vector<Point> points;
            for (const Pin& pin : elements[i].pins) points.emplace_back(pin.x, pin.y);
            indices.push_back(i);
            centres.push_back(points.empty() ? *elements[i].center : centroid(points));
        }
        for (std::size_t k : walk_order(centres, hand)) {
            Element element = std::move(elements[indices[k]]);
            std::vector<Point> points;
            for (const Pin& pin : element.pins) points.emplace_back(pin.x, pin.y);
            std::vector<Pin> pins;
            for (std::size_t p : walk_order(points, hand)) pins.push_back(std::move(element.pins[p]));
            element.pins = std::move(pins);
            hand = element.pins.empty() ? *element.center : Point{element.pins.back().x, element.pins.back().y};
            board.elements.push_back(std::move(element));
        }
    }
    move_plan(board, to_picture);
    return board;
}

double walk_length(const Board& board) {
    std::vector<Point> points;
    for (const Element& element : board.elements)
        for (const Pin& pin : element.pins) points.emplace_back(pin.x, pin.y);
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    return path_length(points, order);
}

}  // namespace ivora::design
