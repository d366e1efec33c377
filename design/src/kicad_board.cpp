// KiCad boards: footprints and pads from the S-expression file, placed as the
// board editor places them (footprint rotation, then the board position).
#include "design/importers.h"

#include "sexpr.h"

#include <charconv>
#include <cmath>
#include <set>

namespace ivora::design {

namespace {

// KiCad 5 wrote 20171130; files before it used another pad syntax.
constexpr long oldest_version = 20171130;
constexpr double pi = 3.14159265358979323846;
constexpr int arc_segments = 16;

// Where in the file a node is, for messages: "kicad_pcb > footprint "U3" > pad "2"".
struct Path {
    std::string text;
    Path then(const std::string& step) const { return {text + " > " + step}; }
};

[[noreturn]] void fail(const Path& path, const SNode& node, const std::string& what) {
    throw DesignError(path.text + " (line " + std::to_string(node.line) + "): " + what);
}

double number(const SNode& atom, const Path& path) {
    if (atom.is_list) fail(path, atom, "a number expected, found a list");
    double value = 0;
    const char* begin = atom.atom.data();
    const char* end = begin + atom.atom.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        fail(path, atom, "a number expected, found \"" + atom.atom + "\"");
    return value;
}

// The numbers of a list such as (at x y angle): at least `needed` of them.
std::vector<double> numbers(const SNode& list, std::size_t needed, const Path& path) {
    std::vector<double> values;
    for (const SNode& child : list.children) {
        if (child.is_list) break;
        values.push_back(number(child, path));
    }
    if (values.size() < needed)
        fail(path, list, std::to_string(needed) + " numbers expected, found " + std::to_string(values.size()));
    return values;
}

const SNode& required(const SNode& list, std::string_view head, const Path& path) {
    const SNode* found = list.find(head);
    if (!found) fail(path, list, "no (" + std::string(head) + " ...)");
    return *found;
}

// The first atom of a list, e.g. the layer of (layer "F.Cu").
std::string first_atom(const SNode& list) {
    for (const SNode& child : list.children)
        if (!child.is_list) return child.atom;
    return {};
}

DesignPoint point_of(const SNode& list, const Path& path) {
    const std::vector<double> values = numbers(list, 2, path.then(list.atom));
    return {values[0], values[1]};
}

// KiCad turns by degrees counter-clockwise on screen, where y points down.
DesignPoint rotated(const DesignPoint& point, double degrees) {
    const double angle = degrees * pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {point.x * c + point.y * s, -point.x * s + point.y * c};
}

PadKind pad_kind(const std::string& type, const Path& path, const SNode& pad) {
    if (type == "thru_hole") return PadKind::through_hole;
    if (type == "smd") return PadKind::smd;
    if (type == "connect") return PadKind::edge_connector;
    if (type == "np_thru_hole") return PadKind::unplated_hole;
    fail(path, pad, "unknown pad type \"" + type + "\"");
}

// (net 3 "GND") in KiCad 6; (net "GND") in later versions; (net 3 GND) in 5.
std::string net_of(const SNode& pad, const std::vector<std::string>& nets_by_code) {
    const SNode* net = pad.find("net");
    if (!net) return {};
    std::vector<std::string> atoms;
    for (const SNode& child : net->children)
        if (!child.is_list) atoms.push_back(child.atom);
    if (atoms.size() >= 2) return atoms[1];
    if (atoms.size() == 1) {
        long code = 0;
        const std::string& text = atoms[0];
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), code);
        if (error == std::errc() && stop == text.data() + text.size())
            return code >= 0 && std::size_t(code) < nets_by_code.size() ? nets_by_code[code] : std::string();
        return text;
    }
    return {};
}

// The designator and value: fp_text in KiCad 5 and 6, properties later.
void read_fields(const SNode& node, Footprint& footprint) {
    for (const SNode* text : node.all("fp_text")) {
        if (text->children.size() < 2 || text->children[0].is_list || text->children[1].is_list) continue;
        if (text->children[0].atom == "reference") footprint.designator = text->children[1].atom;
        if (text->children[0].atom == "value") footprint.value = text->children[1].atom;
    }
    for (const SNode* property : node.all("property")) {
        if (property->children.size() < 2 || property->children[0].is_list || property->children[1].is_list) continue;
        if (property->children[0].atom == "Reference") footprint.designator = property->children[1].atom;
        if (property->children[0].atom == "Value") footprint.value = property->children[1].atom;
    }
}

Footprint read_footprint(const SNode& node, const Path& board_path, std::size_t index,
                         const std::vector<std::string>& nets_by_code) {
    Path path = board_path.then(node.atom + "[" + std::to_string(index) + "]");
    Footprint footprint;
    read_fields(node, footprint);
    if (!footprint.designator.empty()) path = board_path.then(node.atom + " \"" + footprint.designator + "\"");
    footprint.package = first_atom(node);
    const SNode& layer = required(node, "layer", path);
    const std::string layer_name = first_atom(layer);
    if (layer_name == "B.Cu")
        footprint.side = Side::bottom;
    else if (layer_name != "F.Cu")
        fail(path.then("layer"), layer, "a footprint on \"" + layer_name + "\", not on F.Cu or B.Cu");
    const SNode& at = required(node, "at", path);
    const std::vector<double> placement = numbers(at, 2, path.then("at"));
    footprint.position = {placement[0], placement[1]};
    footprint.rotation = placement.size() > 2 ? placement[2] : 0.0;
    std::size_t pad_index = 0;
    for (const SNode* pad_node : node.all("pad")) {
        Path pad_path = path.then("pad[" + std::to_string(pad_index++) + "]");
        if (pad_node->children.size() < 2 || pad_node->children[0].is_list || pad_node->children[1].is_list)
            fail(pad_path, *pad_node, "a pad needs a number and a type");
        Pad pad;
        pad.number = pad_node->children[0].atom;
        if (!pad.number.empty()) pad_path = path.then("pad \"" + pad.number + "\"");
        pad.kind = pad_kind(pad_node->children[1].atom, pad_path, *pad_node);
        const SNode& pad_at = required(*pad_node, "at", pad_path);
        const DesignPoint local = point_of(pad_at, pad_path);
        const DesignPoint turned = rotated(local, footprint.rotation);
        pad.position = {footprint.position.x + turned.x, footprint.position.y + turned.y};
        pad.net = net_of(*pad_node, nets_by_code);
        footprint.pads.push_back(std::move(pad));
    }
    return footprint;
}

void add_arc(std::vector<Segment>& outline, const DesignPoint& center, double radius, double start_angle,
             double sweep) {
    DesignPoint previous{center.x + radius * std::cos(start_angle), center.y + radius * std::sin(start_angle)};
    for (int i = 1; i <= arc_segments; ++i) {
        const double angle = start_angle + sweep * i / arc_segments;
        const DesignPoint next{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
        outline.push_back({previous, next});
        previous = next;
    }
}

// The circle through three points, as KiCad 6 gives arcs (start, mid, end).
void add_three_point_arc(std::vector<Segment>& outline, const DesignPoint& a, const DesignPoint& m,
                         const DesignPoint& b) {
    const double d = 2 * (a.x * (m.y - b.y) + m.x * (b.y - a.y) + b.x * (a.y - m.y));
    if (std::fabs(d) < 1e-12) {
        outline.push_back({a, b});
        return;
    }
    const double a2 = a.x * a.x + a.y * a.y, m2 = m.x * m.x + m.y * m.y, b2 = b.x * b.x + b.y * b.y;
    const DesignPoint c{(a2 * (m.y - b.y) + m2 * (b.y - a.y) + b2 * (a.y - m.y)) / d,
                        (a2 * (b.x - m.x) + m2 * (a.x - b.x) + b2 * (m.x - a.x)) / d};
    const double start = std::atan2(a.y - c.y, a.x - c.x);
    const double through = std::atan2(m.y - c.y, m.x - c.x);
    const double end = std::atan2(b.y - c.y, b.x - c.x);
    auto forward = [](double from, double to) {
        double sweep = to - from;
        while (sweep < 0) sweep += 2 * pi;
        return sweep;
    };
    double sweep = forward(start, end);
    if (forward(start, through) > sweep) sweep -= 2 * pi;  // the arc runs the other way round
    add_arc(outline, c, std::hypot(a.x - c.x, a.y - c.y), start, sweep);
}

// Board edge drawings on Edge.Cuts; other drawings are skipped.
void read_edge(const SNode& node, const Path& path, std::vector<Segment>& outline) {
    const SNode* layer = node.find("layer");
    if (!layer || first_atom(*layer) != "Edge.Cuts") return;
    const Path here = path.then(node.atom);
    if (node.atom == "gr_line") {
        outline.push_back({point_of(required(node, "start", here), here), point_of(required(node, "end", here), here)});
    } else if (node.atom == "gr_rect") {
        const DesignPoint a = point_of(required(node, "start", here), here);
        const DesignPoint b = point_of(required(node, "end", here), here);
        outline.push_back({a, {b.x, a.y}});
        outline.push_back({{b.x, a.y}, b});
        outline.push_back({b, {a.x, b.y}});
        outline.push_back({{a.x, b.y}, a});
    } else if (node.atom == "gr_circle") {
        const DesignPoint c = point_of(required(node, "center", here), here);
        const DesignPoint e = point_of(required(node, "end", here), here);
        add_arc(outline, c, std::hypot(e.x - c.x, e.y - c.y), 0, 2 * pi);
    } else if (node.atom == "gr_arc") {
        const DesignPoint start = point_of(required(node, "start", here), here);
        const DesignPoint end = point_of(required(node, "end", here), here);
        if (const SNode* mid = node.find("mid")) {
            add_three_point_arc(outline, start, point_of(*mid, here), end);
        } else {
            // KiCad 5: the centre, the start point and the angle in degrees (clockwise on screen).
            const double angle = numbers(required(node, "angle", here), 1, here.then("angle"))[0];
            add_arc(outline, start, std::hypot(end.x - start.x, end.y - start.y),
                    std::atan2(end.y - start.y, end.x - start.x), angle * pi / 180.0);
        }
    } else if (node.atom == "gr_poly") {
        std::vector<DesignPoint> points;
        for (const SNode* xy : required(node, "pts", here).all("xy")) points.push_back(point_of(*xy, here));
        for (std::size_t i = 0; i < points.size(); ++i) outline.push_back({points[i], points[(i + 1) % points.size()]});
    }
}

bool keep_list(std::string_view head, int depth) {
    static const std::set<std::string_view, std::less<>> board_items = {
        "version", "net", "footprint", "module", "gr_line", "gr_rect", "gr_arc", "gr_circle", "gr_poly",
    };
    static const std::set<std::string_view, std::less<>> footprint_items = {"layer", "at", "fp_text", "property",
                                                                            "pad"};
    static const std::set<std::string_view, std::less<>> drawing_items = {"layer",  "start", "end", "mid",
                                                                          "center", "angle", "pts", "xy"};
    if (depth == 1) return board_items.count(head) > 0;
    if (depth == 2) return footprint_items.count(head) > 0 || drawing_items.count(head) > 0;
    // Inside pads and polygons: the position, the net and the points.
    return head == "at" || head == "net" || head == "xy";
}

}  // namespace

Design read_kicad_board(std::string_view text) {
    SNode root;
    try {
        root = parse_sexpr(text, keep_list);
    } catch (const ValueError& error) {
        throw DesignError(std::string("KiCad board: ") + error.what());
    }
    const Path path{"kicad_pcb"};
    if (root.atom != "kicad_pcb") fail({"(file)"}, root, "not a KiCad board (it starts with \"" + root.atom + "\")");
    const SNode* version = root.find("version");
    if (!version) fail(path, root, "no (version ...): a KiCad board older than KiCad 5 is not read");
    const double version_value = number(version->children.empty() ? *version : version->children[0], path);
    // Versions are dates such as 20211014; anything far beyond is no version.
    if (!(version_value >= 0 && version_value < 1e9))
        fail(path.then("version"), *version, "a format version out of range");
    const long version_number = long(version_value);
    if (version_number < oldest_version)
        fail(path.then("version"), *version,
             "KiCad board format version " + std::to_string(version_number) +
                 " is older than KiCad 5 (20171130) and is not read; open and save it in a newer KiCad");
    std::vector<std::string> nets_by_code;
    for (const SNode* net : root.all("net")) {
        if (net->children.size() < 2 || net->children[0].is_list) continue;
        const double code = number(net->children[0], path.then("net"));
        if (code < 0 || code > 1e7) fail(path.then("net"), *net, "a net code out of range");
        if (nets_by_code.size() <= std::size_t(code)) nets_by_code.resize(std::size_t(code) + 1);
        nets_by_code[std::size_t(code)] = net->children[1].atom;
    }
    Design design;
    std::size_t index = 0;
    for (const SNode& child : root.children) {
        if (!child.is_list) continue;
        if (child.atom == "footprint" || child.atom == "module")
            design.footprints.push_back(read_footprint(child, path, index++, nets_by_code));
        else
            read_edge(child, path, design.outline);
    }
    return design;
}

}  // namespace ivora::design
