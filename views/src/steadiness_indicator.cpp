// The steadiness bar: a frame, and inside it the share of agreeing curves.
#include "views/steadiness_indicator.h"

#include <QPainter>

#include <algorithm>

namespace ivora {

SteadinessIndicator::SteadinessIndicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SteadinessIndicator::set_state(double fill, bool recorded, bool open_hold) {
    fill = recorded ? 1.0 : std::clamp(fill, 0.0, 1.0);
    open_hold = open_hold && !recorded;
    if (fill == _fill && recorded == _recorded && open_hold == _open_hold) return;
    _fill = fill;
    _recorded = recorded;
    _open_hold = open_hold;
    update();
}

QSize SteadinessIndicator::sizeHint() const {
    return {160, 14};
}

void SteadinessIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(frame, 3, 3);
    if (_fill <= 0.0) return;
    // Amber while the curves settle, blue while an open hold counts down,
    // green once steady or recorded.
    QColor colour(235, 160, 30);
    if (_open_hold) {
        colour = open_hold_colour();
    } else if (_recorded || _fill >= 1.0) {
        colour = QColor(40, 170, 70);
    }
    QRectF bar = frame.adjusted(2, 2, -2, -2);
    bar.setWidth(bar.width() * _fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(bar, 2, 2);
}

}  // namespace ivora
