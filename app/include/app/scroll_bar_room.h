// Room for the scroll bar of an area that scrolls only vertically: the area
// stays as wide as its contents need plus the bar, so that the bar, when a
// low screen makes it show, comes beside the contents instead of over their
// right edge. The contents' needs follow their texts (the score, the
// language), so the width is kept in step whenever they lay out again.
#pragma once

#include <QObject>

class QScrollArea;

namespace ivora {

class ScrollBarRoom : public QObject {
    Q_OBJECT

public:
    // Watches the contents `area` holds now; a child of `area`.
    explicit ScrollBarRoom(QScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _fit();

    QScrollArea* _area;
};

}  // namespace ivora
