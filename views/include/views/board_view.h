// The board window: the board picture with a marker on every pin of the plan.
// BoardView is the picture view specialised for pin markers; BoardWidget is the
// top-level window around it, filled from a plan (a board in pin order).
#pragma once

#include "views/extended_scene.h"

#include <QPen>
#include <QWidget>

#include <optional>
#include <vector>

class QGraphicsEllipseItem;
class QImage;

namespace ivora {

class Board;

// Stacking values of markers; the background picture lies at 0.
struct Z {
    static constexpr double NEW_MANUAL_ELEMENT_PIN = 22.0;
    static constexpr double SELECTED_ELEMENT_PIN = 23.0;
};

// Marker palette. A pen getter uses its fallback width when given none or 0.
struct Pen {
    static QColor color();
    static QPen get_pin_pen(std::optional<double> width = std::nullopt);
    static QPen get_purple_pen(std::optional<double> width = std::nullopt);
    static constexpr double pin_point_radius = 0.25;
    static constexpr double pin_inner_radius = 0.833;
};

// A pin marker: a filled point inside a ring, kept at one size on screen.
class GraphicsManualPinItem : public AbstractComponent {
public:
    GraphicsManualPinItem(const QPointF& position, int number);

    int number() const { return _number; }
    bool is_selected() const { return _selected; }
    // Scene radius of the point and of the ring at the present scale.
    double point_radius() const;
    double ring_radius() const;

    void select(bool selected = true) override;
    void update_scale(double scale) override;
    QRectF boundingRect() const override;

    // The point's fill: a verdict or failure-map colour, or the plain
    // marker colour again when given an invalid colour.
    void set_fill(const QColor& fill);
    QColor fill() const;

private:
    struct Ellipse {
        QGraphicsEllipseItem* item;
        double base_radius;
        QPen base_pen;
    };
    void _create_ellipses();
    void _redraw();

    int _number;
    bool _selected = false;
    QColor _fill;
    std::optional<double> _scale_factor;
    std::vector<Ellipse> _ellipses;
    QRectF _bounds;
};

class BoardView : public ExtendedScene {
    Q_OBJECT

public:
    explicit BoardView(const std::optional<QPixmap>& background = std::nullopt, QWidget* parent = nullptr);

    void add_point(const QPointF& position, int number);
    // Selects the first marker with that number, deselecting the others;
    // ValueError "No such pin N" when there is none. Emits nothing.
    void select_point(int number);
    // Marks a pin with a fill colour and a tool-tip (test verdicts, failure
    // counts); an invalid colour and an empty text give the plain marker.
    // ValueError "No such pin N" when there is none.
    void set_point_style(int number, const QColor& fill, const QString& tool_tip = QString());

signals:
    void point_selected(int number);
    void point_moved(int number, QPointF position);

private:
    GraphicsManualPinItem& _marker(int number) const;
    void _on_component_left_click(AbstractComponent* component);
    void _on_component_moved(AbstractComponent* component);
};

// The board picture as a 32-bit ARGB pixmap in its own colours, whatever its
// pixel format; transparency is kept.
QPixmap board_picture_to_pixmap(const QImage& picture);

class BoardWidget : public QWidget {
    Q_OBJECT

public:
    explicit BoardWidget(QWidget* parent = nullptr);

    // Rebuilds the scene: the board's picture fitted to the window, then one
    // marker per pin, numbered element by element in pin order (the order of a
    // measurement plan, which is a board).
    void set_board(const Board& board);
    void add_point(double x, double y, int number);
    BoardView* workspace() const { return _workspace; }

private:
    BoardView* _workspace;
};

}  // namespace ivora
