// Least-squares fits of similarity and affine maps on centred coordinates.
#include "design/registration.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ivora::design {

namespace {

struct Centred {
    Point design_mean{0, 0};
    Point picture_mean{0, 0};
    std::vector<Correspondence> pairs;  // both sides centred on their means
};

Centred centred(const std::vector<Correspondence>& pairs, bool mirrored) {
    Centred result;
    for (Correspondence pair : pairs) {
        if (mirrored) pair.design.first = -pair.design.first;
        result.pairs.push_back(pair);
        result.design_mean.first += pair.design.first;
        result.design_mean.second += pair.design.second;
        result.picture_mean.first += pair.picture.first;
        result.picture_mean.second += pair.picture.second;
    }
    const double n = double(pairs.size());
    for (Point* mean : {&result.design_mean, &result.picture_mean}) {
        mean->first /= n;
        mean->second /= n;
    }
    for (Correspondence& pair : result.pairs) {
        pair.design.first -= result.design_mean.first;
        pair.design.second -= result.design_mean.second;
        pair.picture.first -= result.picture_mean.first;
        pair.picture.second -= result.picture_mean.second;
    }
    return result;
}

}  // namespace

Point Transform::apply(const Point& point) const {
    return {a * point.first + b * point.second + tx, c * point.first + d * point.second + ty};
}

double Transform::scale() const {
    return std::sqrt(std::fabs(a * d - b * c));
}

Fit fit_transform(const std::vector<Correspondence>& pairs, FitKind kind, bool mirrored) {
    const std::size_t needed = kind == FitKind::similarity ? 2 : 3;
    if (pairs.size() < needed)
        throw ValueError(std::to_string(needed) + " pads are needed for this fit, " + std::to_string(pairs.size()) +
                         " given");
    const Centred c = centred(pairs, mirrored);
    double sxx = 0, sxy = 0, syy = 0, sxu = 0, syu = 0, sxv = 0, syv = 0;
    for (const Correspondence& pair : c.pairs) {
        const auto [x, y] = pair.design;
        const auto [u, v] = pair.picture;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sxu += x * u;
        syu += y * u;
        sxv += x * v;
        syv += y * v;
    }
    // Tolerances relative to the pads' spread, so the unit does not matter.
    const double spread = sxx + syy;
    if (!(spread > 0)) throw ValueError("The pads given lie on one spot");
    Transform t;
    if (kind == FitKind::similarity) {
        const double alpha = (sxu + syv) / spread;
        const double beta = (sxv - syu) / spread;
        t = {alpha, -beta, beta, alpha, 0, 0};
    } else {
        const double det = sxx * syy - sxy * sxy;
        if (det <= 1e-9 * spread * spread) throw ValueError("The pads given lie on one line");
        t.a = (sxu * syy - syu * sxy) / det;
        t.b = (syu * sxx - sxu * sxy) / det;
        t.c = (sxv * syy - syv * sxy) / det;
        t.d = (syv * sxx - sxv * sxy) / det;
    }
    t.tx = c.picture_mean.first - t.a * c.design_mean.first - t.b * c.design_mean.second;
    t.ty = c.picture_mean.second - t.c * c.design_mean.first - t.d * c.design_mean.second;
    if (mirrored) {
        // Fitted on x turned over: fold that into the map from the design itself.
        t.a = -t.a;
        t.c = -t.c;
    }
    Fit fit;
    fit.transform = t;
    double squares = 0;
    for (const Correspondence& pair : pairs) {
        const Point placed = t.apply(pair.design);
        const double error = std::hypot(placed.first - pair.picture.first, placed.second - pair.picture.second);
        squares += error * error;
        fit.max_residual_px = std::max(fit.max_residual_px, error);
    }
    fit.residual_px = std::sqrt(squares / double(pairs.size()));
    const double scale = t.scale();
    fit.residual_mm = scale > 0 ? fit.residual_px / scale : 0;
    return fit;
}

double residual_mm(const Fit& fit, std::optional<double> pixels_per_mm) {
    const double scale = pixels_per_mm ? *pixels_per_mm * fit.transform.scale() : 0;
    return scale > 0 ? fit.residual_px / scale : std::nan("");
}

void move_plan(Board& board, const Transform& transform) {
    if (board.pixels_per_mm) *board.pixels_per_mm *= transform.scale();
    for (Element& element : board.elements) {
        for (Pin& pin : element.pins) std::tie(pin.x, pin.y) = transform.apply({pin.x, pin.y});
        if (element.center) element.center = transform.apply(*element.center);
        if (element.bounding_zone)
            for (Point& point : *element.bounding_zone) point = transform.apply(point);
    }
}

}  // namespace ivora::design
