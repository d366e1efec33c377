// The steadiness bar: a frame, and inside it the share of agreeing curves.
#include "views/steadiness_indicator.h"

#include <QPainter>

#include <algorithm>

namespace ivora {

SteadinessIndicator::SteadinessIndicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SteadinessIndicator::set_state(double fill, bool recorded) {
    fill = recorded ? 1.0 : std::clamp(fill, 0.0, 1.0);
    if (fill == _fill && recorded == _recorded) return;
    _fill = fill;
    _recorded = recorded;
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
    // Amber while the curves settle, green once steady or recorded.
    const QColor colour = _recorded || _fill >= 1.0 ? QColor(40, 170, 70) : QColor(235, 160, 30);
    QRectF bar = frame.adjusted(2, 2, -2, -2);
    bar.setWidth(bar.width() * _fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(bar, 2, 2);
}

}  // namespace ivora
