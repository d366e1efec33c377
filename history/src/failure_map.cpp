// Colours, labels and the picture of the failure map.
#include "history/failure_map.h"

#include "model/pin_names.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ivora::history {

namespace {

// Never recorded: apart from white (never failed) and from the verdicts' grey.
const QColor unrecorded(0xe4, 0xe4, 0xe4);
const QColor never_failed(Qt::white);
const QColor always_failed(0x08, 0x30, 0x8c);

double share_of(const PinFailures& failures) {
    return failures.tested <= 0 ? 0.0 : std::min(1.0, double(failures.failed) / failures.tested);
}

struct ListedPin {
    QString name;
    PinFailures failures;
};

// The most often failed pins first (by share, then by count, then in board order).
std::vector<ListedPin> most_failed(const Board& board, const std::vector<PinFailures>& failures, int listed) {
    std::vector<std::size_t> order;
    for (std::size_t pin = 0; pin < failures.size(); ++pin)
        if (failures[pin].failed > 0) order.push_back(pin);
    std::stable_sort(order.begin(), order.end(), [&failures](std::size_t a, std::size_t b) {
        const double share_a = share_of(failures[a]), share_b = share_of(failures[b]);
        return share_a != share_b ? share_a > share_b : failures[a].failed > failures[b].failed;
    });
    if (order.size() > std::size_t(listed)) order.resize(std::size_t(listed));
    std::vector<ListedPin> pins;
    for (std::size_t pin : order) pins.push_back({QString::fromStdString(pin_display_name(board, pin)), failures[pin]});
    return pins;
}

QString count_text(const PinFailures& failures) {
    return QString("%1/%2").arg(failures.failed).arg(failures.tested);
}

// The side panel: caption, the scale from 0 to `runs`, and the list.
void draw_panel(QPainter& painter, const QRectF& area, int runs, const std::vector<ListedPin>& pins, double line) {
    painter.fillRect(area, Qt::white);
    const double margin = line * 0.8;
    double y = area.top() + margin;
    const double left = area.left() + margin, width = area.width() - 2 * margin;
    painter.setPen(Qt::black);
    const QRectF caption(left, y, width, line * 2.4);
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, failure_legend_text(runs));
    y += line * 2.6;
    QLinearGradient scale(left, 0, left + width, 0);
    scale.setColorAt(0, never_failed);
    scale.setColorAt(1, always_failed);
    const QRectF bar(left, y, width, line);
    painter.setBrush(scale);
    painter.drawRect(bar);
    y += line * 1.1;
    painter.drawText(QRectF(left, y, width, line), Qt::AlignLeft, "0");
    painter.drawText(QRectF(left, y, width, line), Qt::AlignRight, QString::number(runs));
    y += line * 1.8;
    if (pins.empty()) return;
    painter.drawText(QRectF(left, y, width, line * 1.2), Qt::AlignLeft,
                     QCoreApplication::translate("history", "Чаще всего отказывали:"));
    y += line * 1.4;
    for (const ListedPin& pin : pins) {
        if (y + line > area.bottom()) break;
        painter.setBrush(failure_colour(pin.failures));
        painter.drawEllipse(QRectF(left, y + line * 0.15, line * 0.7, line * 0.7));
        const QRectF text(left + line, y, width - line, line);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(pin.name, Qt::ElideRight, int(text.width() * 0.65)));
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, count_text(pin.failures));
        y += line * 1.2;
    }
}

}  // namespace

QColor failure_share_colour(double share) {
    const double t = std::clamp(share, 0.0, 1.0);
    const auto mix = [t](int from, int to) { return int(from + (to - from) * t + 0.5); };
    return QColor(mix(never_failed.red(), always_failed.red()), mix(never_failed.green(), always_failed.green()),
                  mix(never_failed.blue(), always_failed.blue()));
}

QColor failure_colour(const PinFailures& failures) {
    if (failures.tested <= 0) return unrecorded;
    return failure_share_colour(share_of(failures));
}

QString failure_legend_text(int runs) {
    // "из 1 прогона", "из 21 прогона", but "из 11 прогонов" and "из 5 прогонов".
    const bool singular = runs % 10 == 1 && runs % 100 != 11;
    return (singular ? QCoreApplication::translate("history", "отказов из %1 прогона")
                     : QCoreApplication::translate("history", "отказов из %1 прогонов"))
        .arg(runs);
}

std::vector<PinFailures> failures_per_pin(const Board& board, const std::map<int, PinFailures>& counts) {
    std::vector<PinFailures> pins;
    for (const Element& element : board.elements) {
        for (std::size_t pin = 0; pin < element.pins.size(); ++pin) {
            const auto found = counts.find(int(pins.size()));
            pins.push_back(found == counts.end() ? PinFailures{} : found->second);
        }
    }
    return pins;
}

std::vector<PinFailureStyle> failure_styles(const Board& board, const std::map<int, PinFailures>& counts) {
    std::vector<PinFailureStyle> styles;
    for (const PinFailures& failures : failures_per_pin(board, counts))
        styles.push_back({failure_colour(failures), failures});
    return styles;
}

std::vector<PinMarker> failure_markers(const Board& board, const std::map<int, PinFailures>& counts) {
    const std::vector<PinFailures> failures = failures_per_pin(board, counts);
    std::vector<PinMarker> markers;
    for (const Element& element : board.elements) {
        for (const Pin& pin : element.pins) {
            const std::size_t index = markers.size();
            const PinFailures& pin_failures = failures[index];
            const QString label = pin_failures.failed > 0 ? QString::fromStdString(pin_display_name(board, index)) +
                                                                ": " + count_text(pin_failures)
                                                          : QString();
            // A share ranks first; among equal shares, more failures.
            const double priority = share_of(pin_failures) * 1e6 + pin_failures.failed;
            markers.push_back(PinMarker{QPointF(pin.x, pin.y), label, failure_colour(pin_failures), priority});
        }
    }
    return markers;
}

QImage failure_map_picture(const Board& board, const std::map<int, PinFailures>& counts, int runs, int listed) {
    const QImage photo = draw_pin_markers(board.image.value_or(QImage()), failure_markers(board, counts));
    // The panel's text follows the picture's size as the markers do.
    const double line = std::max(14.0, std::max(photo.width(), photo.height()) / 45.0);
    const std::vector<ListedPin> pins = most_failed(board, failures_per_pin(board, counts), listed);
    const int panel_width = int(line * 14);
    const int height = std::max(photo.height(), int(line * (7 + 1.2 * double(pins.size()))));
    QImage picture(photo.width() + panel_width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, photo);
    QFont font = painter.font();
    font.setPixelSize(int(std::round(line * 0.8)));
    painter.setFont(font);
    draw_panel(painter, QRectF(photo.width(), 0, panel_width, height), runs, pins, line);
    painter.end();
    return picture;
}

}  // namespace ivora::history
