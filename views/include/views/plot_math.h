// Arithmetic of the IV-curve plot that needs no widget: unit conversion, the
// points of a closed loop, grid steps, cursor nearness and cursor labels.
#pragma once

#include <QList>
#include <QPointF>
#include <QVector>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ivora {

// Currents are stored in amperes and drawn in milliamperes.
double to_milliamperes(double amperes);

// Rounds to two decimal places, the resolution of cursor positions and steps.
double round_to_hundredths(double value);

// The plot points of a measured loop: (volt, milliampere) for every sample and
// the first sample once more at the end, so that the line closes. Samples
// beyond the shorter of the two sequences are ignored; no samples give no points.
QVector<QPointF> closed_loop_points(const std::vector<double>& voltages, const std::vector<double>& currents);

// The minor grid spacing from the minor tick positions of one axis: the
// smallest gap between neighbouring ticks, each gap rounded to hundredths.
// Major ticks are not in the list, so the smallest gap is the true spacing.
// Fewer than two ticks give 0, as does a spacing below 0.005.
double minor_step_from_ticks(QList<double> ticks);

// Index of the cursor near `point`: one whose distance on each axis is
// strictly below k_radius times that axis' step. Of several near cursors the
// last one wins; none near gives nothing. A zero step finds nothing.
std::optional<std::size_t> find_near_cursor(const std::vector<QPointF>& cursors, QPointF point,
                                            std::pair<double, double> steps, double k_radius);

// "1.5 В, -0.25 мА" (volts, milliamperes; translated): each coordinate as the
// shortest text that reads back as the same double, with at least one digit
// after the point.
std::string cursor_label(double x, double y);

}  // namespace ivora
