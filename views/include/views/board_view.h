// The board view: the board picture with a labelled marker on every pin of
// the plan. BoardView is the picture view specialised for pin markers;
// BoardWidget holds it, filled from a plan (a board in pin order).
#pragma once

#include "views/extended_scene.h"

#include <QFont>
#include <QPen>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QImage;

namespace ivora {

class Board;
class Element;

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
};

// The label of pin `number`, the pin at `index` of `element`: the number
// alone, or with the element's name and the pin's name (or its place on the
// element, from 1) when the element has a name: "12 U1.8".
QString pin_label(int number, const Element& element, std::size_t index);

// A pin marker: a filled point inside a ring with the pin's label beside it,
// drawn at one size on screen whatever the zoom. Sizes are screen pixels.
class GraphicsManualPinItem : public AbstractComponent {
public:
    GraphicsManualPinItem(const QPointF& position, int number, const QString& label = QString());

    int number() const { return _number; }
    const QString& label() const { return _label; }
    bool is_selected() const { return _selected; }
    // Radius of the ring, which is the marker's hit area.
    double ring_radius() const;
    // The label's rectangle around the marker's centre.
    const QRectF& label_rect() const { return _label_rect; }
    // The label of the selected marker shows whatever this says.
    bool label_shown() const { return _label_shown || _selected; }
    void show_label(bool shown);

    void select(bool selected = true) override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    // Draws the marker centred at `centre` on a painter in screen pixels.
    void draw(QPainter* painter, const QPointF& centre) const;

    // The point's fill: a verdict or failure-map colour, or the plain
    // marker colour again when given an invalid colour.
    void set_fill(const QColor& fill);
    QColor fill() const;
    // A warning badge beside the ring, apart from any fill: the pin's curve
    // differs from the other pins of its net.
    void set_flagged(bool flagged);
    bool flagged() const { return _flagged; }

    static QFont label_font();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void _redraw();

    int _number;
    QString _label;
    QRectF _label_rect;
    bool _label_shown = true;
    bool _selected = false;
    bool _flagged = false;
    QColor _fill;
};

class BoardView : public ExtendedScene {
    Q_OBJECT

public:
    explicit BoardView(const std::optional<QImage>& background = std::nullopt, QWidget* parent = nullptr);
    ~BoardView() override;

    // Adds a marker; its label shows when it overlaps no label or marker shown before.
    void add_point(const QPointF& position, int number, const QString& label = QString());
    // Deletes every marker, keeping the picture, zoom and panning.
    void remove_points();
    // Selects the first marker with that number, deselecting the others, and
    // pans the view to it when it lies outside the view; ValueError "No such
    // pin N" when there is none. Emits nothing.
    void select_point(int number);
    // Marks a pin with a fill colour and a tool-tip (test verdicts, failure
    // counts); an invalid colour and an empty text give the plain marker.
    // ValueError "No such pin N" when there is none.
    void set_point_style(int number, const QColor& fill, const QString& tool_tip = QString());
    // Shows or takes off the marker's warning badge (a pin that differs from
    // its net); ValueError "No such pin N" when there is none.
    void set_point_flag(int number, bool flagged);
    // Decides again which labels show in the view: in pin order, each label
    // that would cover a marker or a label shown before hides.
    void layout_labels();

signals:
    void point_selected(int number);
    void point_moved(int number, QPointF position);
    // A right click on a marker.
    void point_context_menu(int number, QPoint global_position);

protected:
    void view_changed() override;
    // Draws the markers over the picture.
    void drawForeground(QPainter* painter, const QRectF& exposed) override;

private:
    class LabelSpace;

    GraphicsManualPinItem& _marker(int number) const;
    void _keep_in_sight(const GraphicsManualPinItem& marker);
    QRectF _screen_rect(const GraphicsManualPinItem& marker, const QRectF& local) const;
    void _take_marker_space(const GraphicsManualPinItem& marker);
    void _place_label(GraphicsManualPinItem& marker);
    void _on_component_left_click(AbstractComponent* component);
    void _on_component_right_click(AbstractComponent* component);
    void _on_component_moved(AbstractComponent* component);

    // What the markers and shown labels in and around the view cover.
    std::unique_ptr<LabelSpace> _label_space;
};

// The board picture as the view draws it, in its own colours whatever its
// pixel format, transparency kept: the picture itself (its pixels shared, not
// copied) when it is 32-bit RGB or premultiplied ARGB, which draw without
// conversion; otherwise a premultiplied ARGB copy.
QImage board_picture_for_view(const QImage& picture);

class BoardWidget : public QWidget {
    Q_OBJECT

public:
    explicit BoardWidget(QWidget* parent = nullptr);

    // Rebuilds the scene: the board's picture fitted to the window, then one
    // marker per pin, numbered element by element in pin order (the order of a
    // measurement plan, which is a board).
    void set_board(const Board& board);
    // Replaces the markers by the board's pins, keeping picture, zoom and panning.
    void show_pins(const Board& board);
    void add_point(double x, double y, int number, const QString& label = QString());
    BoardView* workspace() const { return _workspace; }

private:
    void _add_pins(const Board& board);

    BoardView* _workspace;
};

}  // namespace ivora
