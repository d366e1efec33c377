// Registration of a design onto the board photo: a transform fitted to pads
// the operator has found on the photo, and moving a plan onto a retaken one.
#pragma once

#include "model/board.h"

#include <optional>
#include <vector>

namespace ivora::design {

// Picture = (a x + b y + tx, c x + d y + ty).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point apply(const Point& point) const;
    // Pixels per design unit: the square root of the area scale.
    double scale() const;
    bool mirrors() const { return a * d - b * c < 0; }
};

// Two pads fix a similarity (shift, turn, one scale); three or more an affine
// map (also a photo taken at a slant or scanned with unequal scales).
enum class FitKind { similarity, affine };

struct Correspondence {
    Point design;   // mm
    Point picture;  // px
};

struct Fit {
    Transform transform;
    double residual_px = 0;      // root mean square over the pads given
    double residual_mm = 0;      // the same in design millimetres
    double max_residual_px = 0;  // the worst pad
};

// The least-squares fit of `kind` to the pads. `mirrored` for a photo of the
// bottom side, which shows the design turned over (left and right swapped).
// ValueError when there are too few pads for the kind (2 / 3), or they lie
// on one spot (or, for an affine fit, on one line).
Fit fit_transform(const std::vector<Correspondence>& pairs, FitKind kind, bool mirrored);

// The residual of a fit from a plan's picture onto another in millimetres,
// from the plan's picture scale; NaN when the plan does not know it.
double residual_mm(const Fit& fit, std::optional<double> pixels_per_mm);

// Moves every pin and element centre of `board` by `transform` (the old
// picture onto a retaken one), its picture scale with them; references,
// results and names stay as they are.
void move_plan(Board& board, const Transform& transform);

}  // namespace ivora::design
