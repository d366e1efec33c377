// A bar beside the score that the operator reads from the corner of an eye:
// empty while the probe is lifted, filling as successive curves agree, full
// and green once the pin is recorded; blue while an open curve held counts
// down to its record, so that the wait is never taken for a curve settling.
#pragma once

#include <QColor>
#include <QWidget>

namespace ivora {

class SteadinessIndicator : public QWidget {
    Q_OBJECT

public:
    explicit SteadinessIndicator(QWidget* parent = nullptr);

    // `fill` is clamped to [0, 1]; `recorded` shows the bar full in the colour
    // of a record; `open_hold` the fill as the open hold's countdown.
    void set_state(double fill, bool recorded, bool open_hold = false);
    double fill() const { return _fill; }
    bool recorded() const { return _recorded; }
    bool open_hold() const { return _open_hold; }
    static QColor open_hold_colour() { return QColor(50, 110, 220); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _fill = 0.0;
    bool _recorded = false;
    bool _open_hold = false;
};

}  // namespace ivora
