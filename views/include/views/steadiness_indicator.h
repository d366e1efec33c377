// A bar beside the score that the operator reads from the corner of an eye:
// empty while the probe is lifted, filling as successive curves agree, full
// and green once the pin is recorded.
#pragma once

#include <QWidget>

namespace ivora {

class SteadinessIndicator : public QWidget {
    Q_OBJECT

public:
    explicit SteadinessIndicator(QWidget* parent = nullptr);

    // `fill` is clamped to [0, 1]; `recorded` shows the bar full in the colour of a record.
    void set_state(double fill, bool recorded);
    double fill() const { return _fill; }
    bool recorded() const { return _recorded; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _fill = 0.0;
    bool _recorded = false;
};

}  // namespace ivora
