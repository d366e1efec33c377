// The board photo with pin markers drawn on it, for reports and exported
// pictures: a filled circle per pin in the marker's colour, with its label
// (the pin number, or a name such as "U1.8") beside it.
#pragma once

#include "model/verdict.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <vector>

namespace ivora {

struct PinMarker {
    QPointF position;  // pixels of the board picture
    QString label;
    QColor colour;
};

// A copy of `photo` with every marker drawn on it. Marker and label sizes
// follow the picture's size, so they stay readable when the picture is
// printed at page width. Without a photo (a null image) the markers are drawn
// on a white canvas that spans them with a margin.
QImage draw_pin_markers(const QImage& photo, const std::vector<PinMarker>& markers);

// The colour of a verdict wherever results are drawn: green pass, amber
// suspect, red fail, grey untested.
QColor verdict_colour(Verdict verdict);

}  // namespace ivora
