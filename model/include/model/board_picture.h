// The board photo with pin markers drawn on it, for reports and exported
// pictures: a filled circle per pin in the marker's colour, with its label
// (the pin number, or a name such as "U1.8") beside it.
#pragma once

#include "model/verdict.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace ivora {

struct PinMarker {
    QPointF position;  // pixels of the board picture
    QString label;
    QColor colour;
    // Labels are placed from the highest priority down (in marker order
    // among equals), each where it still fits.
    double label_priority = 0;
};

// A copy of `photo` with every marker drawn on it. Marker and label sizes
// follow the picture's size, so they stay readable when the picture is
// printed at page width. A label goes beside its marker at the first corner
// where it covers no marker and no label placed before it and stays on the
// picture; on a dense board a label that fits nowhere is left out rather
// than drawn over others. Without a photo (a null image) the markers are
// drawn on a white canvas that spans them with a margin.
QImage draw_pin_markers(const QImage& photo, const std::vector<PinMarker>& markers);

// Where draw_pin_markers() puts each marker's label on a picture of `size`
// (markers at their positions on it): nothing for a marker without label or
// whose label fits nowhere.
std::vector<std::optional<QRectF>> pin_label_boxes(const QSize& size, const std::vector<PinMarker>& markers);

// The colour of a verdict wherever results are drawn: green pass, amber
// suspect, red fail, grey untested.
QColor verdict_colour(Verdict verdict);

}  // namespace ivora
