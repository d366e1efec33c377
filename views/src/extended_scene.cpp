// The zoomable picture view and the base of the components placed on it.
#include "views/extended_scene.h"

#include "core/errors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace ivora {

// --- AbstractComponent -----------------------------------------------------------

AbstractComponent::AbstractComponent(bool draggable, bool selectable, bool unique_selection)
    : _draggable(draggable), _selectable(selectable), _unique_selection(unique_selection) {
    // Children draw the component; skipping its own empty paint saves time
    // on boards with thousands of markers.
    setFlag(QGraphicsItem::ItemHasNoContents);
}

void AbstractComponent::select(bool) {}

void AbstractComponent::update_scale(double) {}

QRectF AbstractComponent::boundingRect() const {
    return childrenBoundingRect();
}

void AbstractComponent::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

// --- PictureItem ---------------------------------------------------------------------

// The background: an image drawn as it is. A pixmap item would hold a second
// copy of a board photo that the board already holds decoded.
class PictureItem : public QGraphicsItem {
public:
    explicit PictureItem(QImage picture) : _picture(std::move(picture)) {}

    QSizeF size() const { return _picture.size(); }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size()); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->drawImage(QPointF(0, 0), _picture);
    }

private:
    QImage _picture;
};

// --- ExtendedScene -------------------------------------------------------------------

namespace {

// Runs `change` on the view transform without the view re-anchoring it.
template <class Change>
void without_anchor(QGraphicsView& view, Change change) {
    const QGraphicsView::ViewportAnchor anchor = view.transformationAnchor();
    view.setTransformationAnchor(QGraphicsView::NoAnchor);
    change();
    view.setTransformationAnchor(anchor);
}

}  // namespace

ExtendedScene::ExtendedScene(const std::optional<QImage>& background, double zoom_speed, QWidget* parent)
    : QGraphicsView(parent), _zoom_speed(zoom_speed), _scene(new QGraphicsScene(this)) {
    qRegisterMetaType<AbstractComponent*>();
    if (background) set_background(*background);
    setScene(_scene);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorUnderMouse);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(QBrush(QColor(0, 0, 0)));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ExtendedScene::clear_scene() {
    remove_components();
    _scene->clear();
    _background = nullptr;
    resetTransform();
    _scale = 1.0;
    view_changed();
}

void ExtendedScene::remove_components() {
    _current_component = nullptr;
    _drag_state = DragState::no_drag;
    // Newest first: the scene drops an item from the end of its item list in
    // constant time but from the front in linear time, which made clearing a
    // board of thousands of markers quadratic.
    while (!_components.empty()) {
        delete _components.back();
        _components.pop_back();
    }
}

void ExtendedScene::set_background(const QImage& background) {
    if (_background) throw ValueError("Call 'clear_scene' first!");
    _background = new PictureItem(background);
    _scene->addItem(_background);
}

void ExtendedScene::add_component(AbstractComponent* component) {
    _components.push_back(component);
    _scene->addItem(component);
    component->update_scale(_scale);
}

void ExtendedScene::remove_all_selections() {
    for (AbstractComponent* component : _components) component->select(false);
}

void ExtendedScene::zoom(double factor, const QPoint& position) {
    without_anchor(*this, [&] {
        const QPointF before = mapToScene(position);
        scale(factor, factor);
        const QPointF shift = mapToScene(position) - before;
        translate(shift.x(), shift.y());
    });
}

void ExtendedScene::move(const QPointF& delta) {
    without_anchor(*this, [&] { translate(delta.x(), delta.y()); });
    view_changed();
}

QRectF ExtendedScene::visible_scene_rect() const {
    return mapToScene(viewport()->rect()).boundingRect();
}

void ExtendedScene::scale_to_window_size(double width, double height) {
    if (!_background) throw ValueError("No background picture to fit");
    const QSizeF size = _background->size();
    const double factor = std::max(minimum_scale, std::min(width / size.width(), height / size.height()));
    resetTransform();
    _scale = factor;
    zoom(factor, QPoint(0, 0));
    view_changed();
}

void ExtendedScene::_update_component_scales() {
    for (AbstractComponent* component : _components) component->update_scale(_scale);
}

AbstractComponent* ExtendedScene::_component_at(const QPoint& position) const {
    for (QGraphicsItem* item : items(position))
        if (auto* component = dynamic_cast<AbstractComponent*>(item)) return component;
    return nullptr;
}

// --- Events --------------------------------------------------------------------------

void ExtendedScene::wheelEvent(QWheelEvent* event) {
    const double factor = 1.0 + event->angleDelta().y() * _zoom_speed;
    if (_scale * factor < minimum_scale && factor < 1.0) return;
    zoom(factor, event->position().toPoint());
    _scale *= factor;
    _update_component_scales();
    view_changed();
}

void ExtendedScene::mousePressEvent(QMouseEvent* event) {
    // Presses are handled here alone: items get no mouse events of their own.
    switch (event->button()) {
        case Qt::LeftButton:
            _on_left_press(event->pos(), event->modifiers());
            break;
        case Qt::RightButton:
            if (AbstractComponent* component = _component_at(event->pos()))
                emit on_component_right_click(component);
            else
                emit on_right_click(mapToScene(event->pos()));
            break;
        case Qt::MiddleButton:
            emit on_middle_click();
            break;
        default:
            break;
    }
}

void ExtendedScene::_on_left_press(const QPoint& position, Qt::KeyboardModifiers modifiers) {
    _press_point = mapToScene(position);
    AbstractComponent* component = _component_at(position);
    if (!component) {
        _drag_state = DragState::drag;
        setDragMode(QGraphicsView::ScrollHandDrag);
        return;
    }
    emit on_component_left_click(component);
    // A receiver may have rebuilt the scene; the component is gone then.
    if (std::find(_components.begin(), _components.end(), component) == _components.end()) return;
    if (component->selectable()) {
        if (component->unique_selection()) remove_all_selections();
        component->select(true);
    }
    // Only a deliberate Ctrl-drag moves a component: a plain click must never shift a pin.
    if (component->draggable() && _drag_allowed && modifiers.testFlag(Qt::ControlModifier)) {
        _drag_state = DragState::drag_component;
        _current_component = component;
    }
}

void ExtendedScene::mouseMoveEvent(QMouseEvent* event) {
    const QPointF scene_position = mapToScene(event->pos());
    if (_drag_state == DragState::drag)
        move(scene_position - _press_point);
    else if (_drag_state == DragState::drag_component && _current_component)
        _current_component->setPos(scene_position);
}

void ExtendedScene::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setDragMode(QGraphicsView::NoDrag);
    AbstractComponent* moved = _drag_state == DragState::drag_component ? _current_component : nullptr;
    _drag_state = DragState::no_drag;
    _current_component = nullptr;
    if (moved) emit on_component_moved(moved);
}

void ExtendedScene::resizeEvent(QResizeEvent*) {
    view_changed();
}

}  // namespace ivora
