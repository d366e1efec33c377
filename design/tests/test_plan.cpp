// Plans from designs: which pads become pins and how they are named, the
// registration onto a synthetic photo, and the walk order.
#include "design/importers.h"
#include "design/picture.h"
#include "design/plan.h"
#include "design/tour.h"
#include "kicad_reference.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

using namespace ivora;
using namespace ivora::design;

namespace {

Design small_design() {
    Footprint u1{"U1", "MCU", "QFP", Side::top, {10, 10}, 0, {}};
    u1.pads = {{"1", {8, 8}, PadKind::smd, "VCC"},
               {"2", {12, 8}, PadKind::smd, "GND"},
               {"14", {12, 12}, PadKind::smd, "GND"},
               {"14", {8, 12}, PadKind::smd, "GND"},  // a thermal pad sharing its number
               {"", {10, 10}, PadKind::smd, "GND"},   // unnumbered: no pin
               {"3", {10, 7}, PadKind::smd, ""}};     // on no net: no pin
    Footprint j1{"J1", "CONN", "HDR", Side::bottom, {30, 10}, 0, {}};
    j1.pads = {{"1", {30, 8}, PadKind::through_hole, "VCC"},
               {"2", {30, 12}, PadKind::smd, "SIG"},
               {"", {34, 10}, PadKind::unplated_hole, ""}};
    Footprint h1{"H1", "", "Hole", Side::top, {40, 40}, 0, {}};
    h1.pads = {{"1", {40, 40}, PadKind::unplated_hole, ""}};
    Footprint marker{"FID1", "", "", Side::top, {0, 0}, 0, {}};
    return {{u1, j1, h1, marker}, {}};
}

std::vector<std::string> pin_names(const Board& board) {
    std::vector<std::string> names;
    for (const Element& element : board.elements)
        for (const Pin& pin : element.pins)
            names.push_back(*element.name + "." + *pin.name + "@" + pin.net.value_or(""));
    return names;
}

}  // namespace

TEST(Plan, ProbedPadsNamesAndChoices) {
    PlanOptions design_order;
    design_order.short_walk = false;
    const Board every = build_plan(small_design(), design_order, {});
    EXPECT_EQ(pin_names(every),
              (std::vector<std::string>{"U1.1@VCC", "U1.2@GND", "U1.14@GND", "U1.14#2@GND", "J1.1@VCC", "J1.2@SIG"}));
    // The hole's element is dropped; the pad-less marker stays as an element.
    ASSERT_EQ(every.elements.size(), 3u);
    EXPECT_EQ(every.elements[1].side, "bottom");
    EXPECT_EQ(every.elements[2].name, "FID1");
    EXPECT_TRUE(every.elements[2].pins.empty());

    PlanOptions one_per_net = design_order;
    one_per_net.one_pin_per_net = true;
    // VCC is taken at the through-hole pad; GND keeps all its pins on request.
    EXPECT_EQ(pin_names(build_plan(small_design(), one_per_net, {})),
              (std::vector<std::string>{"U1.2@GND", "J1.1@VCC", "J1.2@SIG"}));
    one_per_net.full_nets = {"GND"};
    EXPECT_EQ(pin_names(build_plan(small_design(), one_per_net, {})),
              (std::vector<std::string>{"U1.2@GND", "U1.14@GND", "U1.14#2@GND", "J1.1@VCC", "J1.2@SIG"}));

    // From the bottom: its own elements and the top's through-hole pins only.
    PlanOptions bottom = design_order;
    bottom.side = Side::bottom;
    EXPECT_EQ(pin_names(build_plan(small_design(), bottom, {})), (std::vector<std::string>{"J1.1@VCC", "J1.2@SIG"}));
}

TEST(Plan, PlanFromADemoBoardIsAValidBoard) {
    const Design design = read_design_file(demo_board("pic_programmer/pic_programmer.kicad_pcb"));
    const DesignPicture picture = draw_design(design, std::nullopt);
    const Board board = build_plan(design, {}, picture.to_picture);
    std::size_t probed = 0;
    for (const Footprint& footprint : design.footprints)
        for (const Pad& pad : footprint.pads) probed += is_probed(pad);
    EXPECT_EQ(pin_count(board), probed);
    for (const Element& element : board.elements)
        for (const Pin& pin : element.pins) {
            EXPECT_TRUE(QRectF(0, 0, picture.image.width(), picture.image.height()).contains(pin.x, pin.y));
            EXPECT_TRUE(pin.net);
        }
    // The short walk is far shorter than the design's order.
    PlanOptions design_order;
    design_order.short_walk = false;
    EXPECT_LT(walk_length(board), 0.5 * walk_length(build_plan(design, design_order, picture.to_picture)));
}

TEST(Registration, KnownTransformRecoveredFromClicksOnASyntheticPhoto) {
    const Design design = read_design_file(demo_board("video/video.kicad_pcb"));
    // A photo 3000 px wide, turned by 7 degrees, of each side; the bottom
    // photo shows the board turned over.
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "bottom" : "top");
        std::vector<Point> pads;
        double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
        for (const Footprint& footprint : design.footprints)
            for (const Pad& pad : footprint.pads) {
                pads.push_back({pad.position.x, pad.position.y});
                min_x = std::min(min_x, pad.position.x);
                max_x = std::max(max_x, pad.position.x);
                min_y = std::min(min_y, pad.position.y);
                max_y = std::max(max_y, pad.position.y);
            }
        const double angle = 7 * 3.14159265358979 / 180;
        const double scale = 2400 / std::max(max_x - min_x, max_y - min_y);
        const double flip = mirrored ? -1 : 1;
        Transform truth{flip * scale * std::cos(angle),
                        -scale * std::sin(angle),
                        flip * scale * std::sin(angle),
                        scale * std::cos(angle),
                        0,
                        0};
        // The board's middle in the photo's middle, at a fraction of a pixel.
        const Point middle = truth.apply({(min_x + max_x) / 2, (min_y + max_y) / 2});
        truth.tx = 1500.3 - middle.first;
        truth.ty = 1300.6 - middle.second;
        QImage photo(3000, 2600, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        QPainter painter(&photo);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        for (const Point& pad : pads) {
            const Point at = truth.apply(pad);
            painter.drawEllipse(QPointF(at.first, at.second), 4.0, 4.0);
        }
        painter.end();
        // A click near a pad is taken to the centre of the bright blob under it
        // (its brightness-weighted centroid), as the eye finds a pad's middle.
        auto click = [&](const Point& design_point) {
            const Point at = truth.apply(design_point);
            double sx = 0, sy = 0, n = 0;
            for (int y = int(at.second) - 6; y <= int(at.second) + 6; ++y)
                for (int x = int(at.first) - 6; x <= int(at.first) + 6; ++x)
                    if (photo.valid(x, y)) {
                        // Pixel centres; the green floor of the board weighs nothing.
                        const double weight = std::max(0, qRed(photo.pixel(x, y)));
                        sx += weight * (x + 0.5);
                        sy += weight * (y + 0.5);
                        n += weight;
                    }
            EXPECT_GT(n, 0);
            return Point{sx / n, sy / n};
        };
        // Pads with no other near them (the operator clicks a lone pad), far apart.
        std::vector<Point> lone;
        for (const Point& pad : pads) {
            double nearest = 1e9;
            for (const Point& other : pads)
                if (&other != &pad)
                    nearest = std::min(nearest, std::hypot(other.first - pad.first, other.second - pad.second));
            if (nearest * scale > 16) lone.push_back(pad);
        }
        ASSERT_GE(lone.size(), 3u);
        auto extreme = [&](double wx, double wy) {
            return *std::max_element(lone.begin(), lone.end(), [&](const Point& p, const Point& q) {
                return wx * p.first + wy * p.second < wx * q.first + wy * q.second;
            });
        };
        const std::vector<Point> chosen = {extreme(-1, -1), extreme(1, 1), extreme(1, -1)};
        for (const FitKind kind : {FitKind::similarity, FitKind::affine}) {
            std::vector<Correspondence> pairs;
            for (std::size_t i = 0; i < (kind == FitKind::similarity ? 2u : 3u); ++i)
                pairs.push_back({chosen[i], click(chosen[i])});
            const Fit fit = fit_transform(pairs, kind, mirrored);
            EXPECT_EQ(fit.transform.mirrors(), mirrored);
            double worst = 0;
            for (const Point& pad : pads) {
                const Point found = fit.transform.apply(pad);
                const Point expected = truth.apply(pad);
                worst = std::max(worst, std::hypot(found.first - expected.first, found.second - expected.second));
            }
            EXPECT_LT(worst, 0.5);
        }
    }
}

TEST(Registration, ResidualRefusalsAndRetakenPhotos) {
    // Four pads, one clicked 3 px off: the affine fit tells.
    const Transform truth{2, 0, 0, 2, 10, 20};
    std::vector<Correspondence> pairs;
    for (const Point& p : std::vector<Point>{{0, 0}, {10, 0}, {0, 10}, {10, 10}}) pairs.push_back({p, truth.apply(p)});
    pairs[3].picture.first += 3;
    const Fit fit = fit_transform(pairs, FitKind::affine, false);
    EXPECT_NEAR(fit.residual_px, 0.75, 1e-9);  // each pad 0.75 px off after the least-squares spread
    EXPECT_NEAR(fit.residual_mm, fit.residual_px / fit.transform.scale(), 1e-12);
    EXPECT_NEAR(fit.max_residual_px, 0.75, 1e-9);

    EXPECT_THROW(fit_transform({pairs[0]}, FitKind::similarity, false), ValueError);
    EXPECT_THROW(fit_transform({pairs[0], pairs[1]}, FitKind::affine, false), ValueError);
    EXPECT_THROW(fit_transform({pairs[0], pairs[0]}, FitKind::similarity, false), ValueError);
    const Correspondence on_line{{20, 0}, {50, 20}};
    EXPECT_THROW(fit_transform({pairs[0], pairs[1], on_line}, FitKind::affine, false), ValueError);

    // A retaken photo: pins move, their curves and names stay.
    const Measurement reference(MeasurementSettings(10000, 475, 5, 100), IVCurve({0.1, -0.1}, {1, -1}), std::nullopt,
                                std::nullopt, true);
    Pin pin(10, 20, {reference});
    pin.name = "1";
    pin.net = "GND";
    Board board({Element({pin}, std::string("U1"))});
    board.elements[0].center = Point{0, 0};
    move_plan(board, {0, -1, 1, 0, 100, 0});
    EXPECT_EQ(board.elements[0].pins[0].x, 80);
    EXPECT_EQ(board.elements[0].pins[0].y, 10);
    EXPECT_EQ(board.elements[0].center, (Point{100, 0}));
    EXPECT_EQ(board.elements[0].pins[0].measurements, pin.measurements);
    EXPECT_EQ(board.elements[0].pins[0].net, "GND");
}

TEST(Tour, ShortPathsOverPoints) {
    EXPECT_TRUE(walk_order({}).empty());
    EXPECT_EQ(walk_order({{5, 5}}), (std::vector<std::size_t>{0}));
    // Points on a line, shuffled: the walk runs along it from the given end.
    std::vector<Point> line;
    for (int i = 0; i < 50; ++i) line.push_back({double((i * 37) % 50), 0});
    const std::vector<std::size_t> order = walk_order(line, Point{-1, 0});
    EXPECT_DOUBLE_EQ(path_length(line, order), 49);
    EXPECT_EQ(line[order.front()].first, 0);
    std::set<std::size_t> visited(order.begin(), order.end());
    EXPECT_EQ(visited.size(), line.size());

    // Random points: 2-opt never leaves a crossing, and beats nearest neighbour alone.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 100);
    std::vector<Point> points;
    for (int i = 0; i < 300; ++i) points.push_back({coordinate(random), coordinate(random)});
    const std::vector<std::size_t> tour = walk_order(points);
    std::vector<std::size_t> given(points.size());
    for (std::size_t i = 0; i < given.size(); ++i) given[i] = i;
    EXPECT_LT(path_length(points, tour), 0.2 * path_length(points, given));
    for (std::size_t i = 0; i + 3 < tour.size(); ++i)
        for (std::size_t j = i + 2; j + 1 < tour.size(); ++j) {
            const Point &a = points[tour[i]], &b = points[tour[i + 1]], &c = points[tour[j]], &d = points[tour[j + 1]];
            const double now =
                std::hypot(a.first - b.first, a.second - b.second) + std::hypot(c.first - d.first, c.second - d.second);
            const double swapped =
                std::hypot(a.first - c.first, a.second - c.second) + std::hypot(b.first - d.first, b.second - d.second);
            ASSERT_LE(now, swapped + 1e-6) << i << " " << j;
        }
}
