// Registering a plan on a retaken photo by clicks: the operator chooses a pin
// of the plan, clicks where it lies on the new photo, and after two points
// (similarity) or three and more (affine) sees the fit's residual; applying
// moves the plan by the fit. Widget-free: a window forwards choices and
// clicks and draws what this holds.
#pragma once

#include "design/registration.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ivora::design {

class ClickRegistration {
public:
    struct Placed {
        std::size_t pin;  // board pin number
        Point pixel;      // on the new photo
    };

    // The plan's pins at their places on its present picture, to be found on
    // a photo of `photo_size` pixels.
    ClickRegistration(const Board& plan, QSize photo_size);

    std::size_t pin_count() const { return _names.size(); }
    // "U1.14", as the plan names the pin everywhere.
    const std::string& pin_name(std::size_t pin) const { return _names.at(pin); }

    // The pin the next click places; LookupError for a number outside the plan.
    void choose(std::size_t pin);
    std::optional<std::size_t> chosen() const { return _chosen; }
    // Places the chosen pin at `pixel` of the photo (again: moves its point)
    // and leaves no pin chosen. Nothing happens, and false comes back, without
    // a chosen pin or for a click outside the photo.
    bool click(const Point& pixel);
    // The points placed, in the order placed.
    const std::vector<Placed>& points() const { return _points; }
    // Takes the last point placed away; nothing when there is none.
    void undo_point();

    // The fit of the points: two make a similarity, three or more an affine
    // map; nothing with fewer or with points on one spot (or, for three and
    // more, on one line). `residual_mm` is NaN when the plan does not know
    // its picture scale.
    const std::optional<Fit>& fit() const { return _fit; }
    // What the points give, for the operator: how many, the residual in px
    // and mm, or what is still missing.
    QString status_text() const;

private:
    void _refit();

    std::vector<std::string> _names;
    std::vector<Point> _places;  // on the plan's present picture
    std::optional<double> _pixels_per_mm;
    QSize _photo_size;
    std::optional<std::size_t> _chosen;
    std::vector<Placed> _points;
    std::optional<Fit> _fit;
};

}  // namespace ivora::design
