// The scroll bar's room beside a scroll area's contents.
#include "app/scroll_bar_room.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace ivora {

ScrollBarRoom::ScrollBarRoom(QScrollArea* area) : QObject(area), _area(area) {
    _area->widget()->installEventFilter(this);
    _fit();
}

bool ScrollBarRoom::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) _fit();
    return QObject::eventFilter(watched, event);
}

void ScrollBarRoom::_fit() {
    _area->setMinimumWidth(_area->widget()->minimumSizeHint().width() + _area->verticalScrollBar()->sizeHint().width());
}

}  // namespace ivora
