// Pin markers, the board view that numbers them, and the board window.
#include "views/board_view.h"

#include "core/errors.h"
#include "model/board.h"

#include <QGraphicsEllipseItem>
#include <QImage>
#include <QVBoxLayout>

#include <string>

namespace ivora {

namespace {

QPen pen_with_fallback(const QColor& color, std::optional<double> width, double fallback) {
    return QPen(color, width && *width != 0.0 ? *width : fallback);
}

// The marker keeps one size on screen: its scene size shrinks as the view zooms in.
constexpr double kScreenSize = 5.0;
constexpr double kSelectedGrowth = 2.5;

}  // namespace

// --- Pen -------------------------------------------------------------------------------

QColor Pen::color() { return QColor::fromHslF(0.5, 0.75, 0.5); }

QPen Pen::get_pin_pen(std::optional<double> width) { return pen_with_fallback(color(), width, 1.43); }

QPen Pen::get_purple_pen(std::optional<double> width) {
    return pen_with_fallback(QColor(255, 0, 255), width, 0.67);
}

// --- GraphicsManualPinItem ---------------------------------------------------------

GraphicsManualPinItem::GraphicsManualPinItem(const QPointF& position, int number)
    : AbstractComponent(true, true, true), _number(number) {
    setPos(position);
    setZValue(Z::NEW_MANUAL_ELEMENT_PIN);
}

double GraphicsManualPinItem::point_radius() const {
    return _ellipses.empty() ? 0.0 : _ellipses[0].item->rect().width() / 2;
}

double GraphicsManualPinItem::ring_radius() const {
    return _ellipses.size() < 2 ? 0.0 : _ellipses[1].item->rect().width() / 2;
}

void GraphicsManualPinItem::select(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    _redraw();
}

void GraphicsManualPinItem::update_scale(double scale) {
    if (_ellipses.empty()) _create_ellipses();
    _scale_factor = kScreenSize / scale;
    _redraw();
}

QRectF GraphicsManualPinItem::boundingRect() const { return _bounds; }

void GraphicsManualPinItem::_create_ellipses() {
    const QPen point_pen = Pen::get_pin_pen();
    auto* point = new QGraphicsEllipseItem(this);
    point->setBrush(point_pen.color());
    auto* ring = new QGraphicsEllipseItem(this);
    ring->setBrush(Qt::NoBrush);
    _ellipses = {{point, Pen::pin_point_radius, point_pen}, {ring, Pen::pin_inner_radius, Pen::get_purple_pen()}};
    for (const Ellipse& ellipse : _ellipses) ellipse.item->setZValue(Z::NEW_MANUAL_ELEMENT_PIN);
}

void GraphicsManualPinItem::_redraw() {
    setZValue(_selected ? Z::SELECTED_ELEMENT_PIN : Z::NEW_MANUAL_ELEMENT_PIN);
    if (!_scale_factor) return;
    prepareGeometryChange();
    const double growth = _selected ? kSelectedGrowth : 1.0;
    for (const Ellipse& ellipse : _ellipses) {
        const double radius = *_scale_factor * ellipse.base_radius * growth;
        ellipse.item->setRect(-radius, -radius, 2 * radius, 2 * radius);
        QPen pen = ellipse.base_pen;
        pen.setWidthF(ellipse.base_pen.widthF() * *_scale_factor);
        ellipse.item->setPen(pen);
    }
    // Cached: the scene asks for it far more often than the marker changes.
    _bounds = childrenBoundingRect();
}

// --- BoardView -------------------------------------------------------------------------

BoardView::BoardView(const std::optional<QPixmap>& background, QWidget* parent)
    : ExtendedScene(background, 0.001, parent) {
    connect(this, &ExtendedScene::on_component_left_click, this, &BoardView::_on_component_left_click);
    connect(this, &ExtendedScene::on_component_moved, this, &BoardView::_on_component_moved);
}

void BoardView::add_point(const QPointF& position, int number) {
    add_component(new GraphicsManualPinItem(position, number));
}

void BoardView::select_point(int number) {
    for (GraphicsManualPinItem* marker : all_components<GraphicsManualPinItem>()) {
        if (marker->number() != number) continue;
        remove_all_selections();
        marker->select(true);
        return;
    }
    throw ValueError("No such pin " + std::to_string(number));
}

void BoardView::_on_component_left_click(AbstractComponent* component) {
    if (auto* marker = dynamic_cast<GraphicsManualPinItem*>(component)) emit point_selected(marker->number());
}

void BoardView::_on_component_moved(AbstractComponent* component) {
    if (auto* marker = dynamic_cast<GraphicsManualPinItem*>(component))
        emit point_moved(marker->number(), marker->pos());
}

// --- BoardWidget -----------------------------------------------------------------------

QPixmap board_picture_to_pixmap(const QImage& picture) {
    // Converting first gives palette and grey pictures their own colours and
    // keeps any alpha channel, whatever the platform's preferred format.
    return QPixmap::fromImage(picture.convertToFormat(QImage::Format_ARGB32));
}

BoardWidget::BoardWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    _workspace = new BoardView(std::nullopt, this);
    layout->addWidget(_workspace);
    setStyleSheet("background-color:black;");
}

void BoardWidget::set_board(const Board& board) {
    _workspace->clear_scene();
    if (board.image && !board.image->isNull()) {
        _workspace->set_background(board_picture_to_pixmap(*board.image));
        _workspace->scale_to_window_size(width(), height());
    }
    int number = 0;
    for (const Element& element : board.elements)
        for (const Pin& pin : element.pins) add_point(pin.x, pin.y, number++);
}

void BoardWidget::add_point(double x, double y, int number) { _workspace->add_point(QPointF(x, y), number); }

}  // namespace ivora
