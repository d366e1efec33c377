// Pin markers, the board view that numbers them, and the board window.
#include "views/board_view.h"

#include "core/errors.h"
#include "model/board.h"

#include <QGraphicsEllipseItem>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace ivora {

namespace {

QPen pen_with_fallback(const QColor& color, std::optional<double> width, double fallback) {
    return QPen(color, width && *width != 0.0 ? *width : fallback);
}

// The marker keeps one size on screen: its scene size shrinks as the view zooms in.
constexpr double kScreenSize = 5.0;
constexpr double kSelectedGrowth = 2.5;

// An ellipse of a marker. All markers look the same on screen at a given zoom,
// so each look is stroked once into a cached sprite and then only copied:
// stroking thousands of wide outlines made every zoom step lag.
class MarkerEllipse : public QGraphicsEllipseItem {
public:
    using QGraphicsEllipseItem::QGraphicsEllipseItem;

    // The outline of a full ellipse reaches half the pen width beyond the
    // rectangle. The base class strokes the whole outline to learn this,
    // which dominated loading and zooming a large board.
    QRectF boundingRect() const override {
        const double half_pen = pen().style() == Qt::NoPen ? 0.0 : pen().widthF() / 2;
        return rect().adjusted(-half_pen, -half_pen, half_pen, half_pen);
    }

    QPainterPath shape() const override {
        QPainterPath path;
        path.addEllipse(boundingRect());
        return path;
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override {
        const QTransform transform = painter->worldTransform();
        if (transform.type() > QTransform::TxScale) return QGraphicsEllipseItem::paint(painter, option, widget);
        const qreal pixel_ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage& sprite = _sprite(transform.m11(), transform.m22(), pixel_ratio);
        const QPointF centre = transform.map(rect().center());
        const QSizeF size = QSizeF(sprite.size()) / pixel_ratio;
        painter->save();
        painter->resetTransform();
        painter->drawImage(QPointF(centre.x() - size.width() / 2, centre.y() - size.height() / 2), sprite);
        painter->restore();
    }

private:
    // Everything that decides how the ellipse looks on the device.
    using SpriteKey = std::tuple<double, double, double, double, QRgb, int, QRgb, qreal>;

    const QImage& _sprite(double scale_x, double scale_y, qreal pixel_ratio) const {
        // A handful of looks per zoom step; the cache is emptied now and then
        // so that looks of earlier zoom steps do not pile up. Images rather
        // than pixmaps, which must not outlive the application object.
        static std::map<SpriteKey, QImage> sprites;
        const SpriteKey key{
            rect().width() * scale_x, rect().height() * scale_y, pen().widthF() * scale_x, scale_y / scale_x,
            pen().color().rgba(),     brush().style(),           brush().color().rgba(),   pixel_ratio};
        if (auto found = sprites.find(key); found != sprites.end()) return found->second;
        if (sprites.size() >= 64) sprites.clear();
        return sprites.emplace(key, _render(scale_x, scale_y, pixel_ratio)).first->second;
    }

    QImage _render(double scale_x, double scale_y, qreal pixel_ratio) const {
        const QRectF bounds = QTransform::fromScale(scale_x, scale_y).mapRect(boundingRect());
        const QSize pixels(static_cast<int>(std::ceil(bounds.width() * pixel_ratio)) + 2,
                           static_cast<int>(std::ceil(bounds.height() * pixel_ratio)) + 2);
        QImage sprite(pixels, QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(pixel_ratio);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(pixels.width() / (2 * pixel_ratio), pixels.height() / (2 * pixel_ratio));
        painter.scale(scale_x, scale_y);
        painter.translate(-rect().center());
        painter.setPen(pen());
        painter.setBrush(brush());
        painter.drawEllipse(rect());
        return sprite;
    }
};

}  // namespace

// --- Pen -------------------------------------------------------------------------------

QColor Pen::color() {
    return QColor::fromHslF(0.5, 0.75, 0.5);
}

QPen Pen::get_pin_pen(std::optional<double> width) {
    return pen_with_fallback(color(), width, 1.43);
}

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

QRectF GraphicsManualPinItem::boundingRect() const {
    return _bounds;
}

void GraphicsManualPinItem::set_fill(const QColor& fill) {
    _fill = fill;
    if (!_ellipses.empty()) _ellipses[0].item->setBrush(this->fill());
}

QColor GraphicsManualPinItem::fill() const {
    return _fill.isValid() ? _fill : Pen::get_pin_pen().color();
}

void GraphicsManualPinItem::_create_ellipses() {
    const QPen point_pen = Pen::get_pin_pen();
    auto* point = new MarkerEllipse(this);
    point->setBrush(fill());
    auto* ring = new MarkerEllipse(this);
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

GraphicsManualPinItem& BoardView::_marker(int number) const {
    for (GraphicsManualPinItem* marker : all_components<GraphicsManualPinItem>()) {
        if (marker->number() == number) return *marker;
    }
    throw ValueError("No such pin " + std::to_string(number));
}

void BoardView::select_point(int number) {
    GraphicsManualPinItem& marker = _marker(number);
    remove_all_selections();
    marker.select(true);
}

void BoardView::set_point_style(int number, const QColor& fill, const QString& tool_tip) {
    GraphicsManualPinItem& marker = _marker(number);
    marker.set_fill(fill);
    marker.setToolTip(tool_tip);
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
    // The picture is fitted to the window's size, so the view must fill it.
    layout->setContentsMargins(0, 0, 0, 0);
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

void BoardWidget::add_point(double x, double y, int number) {
    _workspace->add_point(QPointF(x, y), number);
}

}  // namespace ivora
