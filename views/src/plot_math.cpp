// Widget-free arithmetic of the IV-curve plot.
#include "views/plot_math.h"

#include "core/number_format.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ivora {

double to_milliamperes(double amperes) {
    return amperes * 1000.0;
}

double round_to_hundredths(double value) {
    return std::round(value * 100.0) / 100.0;
}

QVector<QPointF> closed_loop_points(const std::vector<double>& voltages, const std::vector<double>& currents) {
    const std::size_t count = std::min(voltages.size(), currents.size());
    QVector<QPointF> points;
    if (count == 0) return points;
    points.reserve(static_cast<int>(count) + 1);
    for (std::size_t i = 0; i < count; ++i) points.append(QPointF(voltages[i], to_milliamperes(currents[i])));
    points.append(points.front());
    return points;
}

double minor_step_from_ticks(QList<double> ticks) {
    if (ticks.size() < 2) return 0.0;
    std::sort(ticks.begin(), ticks.end());
    double step = std::numeric_limits<double>::infinity();
    for (int i = 1; i < ticks.size(); ++i) step = std::min(step, round_to_hundredths(ticks[i] - ticks[i - 1]));
    return step;
}

std::optional<std::size_t> find_near_cursor(const std::vector<QPointF>& cursors, QPointF point,
                                            std::pair<double, double> steps, double k_radius) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < cursors.size(); ++i) {
        const bool near_x = std::abs(cursors[i].x() - point.x()) < k_radius * steps.first;
        const bool near_y = std::abs(cursors[i].y() - point.y()) < k_radius * steps.second;
        if (near_x && near_y) found = i;
    }
    return found;
}

std::string cursor_label(double x, double y) {
    return QCoreApplication::translate("t", "%1 В, %2 мА")
        .arg(QString::fromStdString(format_number(x)), QString::fromStdString(format_number(y)))
        .toStdString();
}

}  // namespace ivora
