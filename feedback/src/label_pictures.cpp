// Painting of a plain-text label from pictures of the texts it showed.
#include "label_pictures.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

namespace ivora {

namespace {

// About a megabyte for the score label; a live score mostly moves among a few texts.
constexpr int kept_pictures = 16;

}  // namespace

LabelPictures::LabelPictures(QLabel& label) : QObject(&label), _label(label), _pictures(kept_pictures) {
    label.installEventFilter(this);
}

bool LabelPictures::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &_label || event->type() != QEvent::Paint) return false;
    const QString key = _key();
    QImage* picture = _pictures.object(key);
    if (!picture) {
        picture = new QImage(_draw());
        _pictures.insert(key, picture);
    }
    QPainter painter(&_label);
    painter.drawImage(0, 0, *picture);
    return true;
}

QString LabelPictures::_key() const {
    const QPalette::ColorGroup group = _label.isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The text last: no other part holds the separator, so no two labels share a key.
    return QStringList{QString::number(_label.width()),
                       QString::number(_label.height()),
                       QString::number(_label.devicePixelRatioF()),
                       QString::number(_label.palette().color(group, _label.foregroundRole()).rgba()),
                       _label.font().key(),
                       QString::number(static_cast<int>(_label.alignment())),
                       QString::number(_label.margin()),
                       _label.text()}
        .join(QLatin1Char('|'));
}

QImage LabelPictures::_draw() const {
    const qreal ratio = _label.devicePixelRatioF();
    QImage picture((QSizeF(_label.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The font as the label's own screen resolves it.
    painter.setFont(QFont(_label.font(), &_label));
    QStyleOption option;
    option.initFrom(&_label);
    // As a plain-text label draws itself.
    const int margin = _label.margin();
    const QRect rect = _label.contentsRect().adjusted(margin, margin, -margin, -margin);
    const bool right_to_left = _label.text().isRightToLeft();
    const int flags = QStyle::visualAlignment(right_to_left ? Qt::RightToLeft : Qt::LeftToRight, _label.alignment()) |
                      (right_to_left ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    _label.style()->drawItemText(&painter, rect, flags, option.palette, _label.isEnabled(), _label.text(),
                                 _label.foregroundRole());
    return picture;
}

}  // namespace ivora
