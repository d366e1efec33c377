// A zoomable, pannable picture view: a background picture with interactive
// components on top, wheel zoom about the pointer, panning by dragging the
// empty picture, selecting components, dragging them with Ctrl held, and
// click signals.
#pragma once

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QPointF>

#include <optional>
#include <vector>

namespace ivora {

class PictureItem;

// Base of everything placed on an ExtendedScene. It paints nothing: its child
// items draw it, and their bounding rectangle is its own and its hit area.
class AbstractComponent : public QGraphicsItem {
public:
    explicit AbstractComponent(bool draggable = true, bool selectable = true, bool unique_selection = true);

    bool draggable() const { return _draggable; }
    bool selectable() const { return _selectable; }
    bool unique_selection() const { return _unique_selection; }

    virtual void select(bool selected = true);
    // Called with the view's zoom factor whenever it changes.
    virtual void update_scale(double scale);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    bool _draggable;
    bool _selectable;
    bool _unique_selection;
};

class ExtendedScene : public QGraphicsView {
    Q_OBJECT

public:
    enum class DragState { no_drag, drag, drag_component };

    static constexpr double minimum_scale = 0.1;

    explicit ExtendedScene(const std::optional<QImage>& background = std::nullopt, double zoom_speed = 0.001,
                           QWidget* parent = nullptr);

    // Deletes every item, forgets the background and returns to scale 1.
    void clear_scene();
    // Deletes the components, keeping the background, zoom and panning.
    void remove_components();
    // Puts the picture at the scene origin; ValueError when one is already set.
    // The view draws the image it is given, sharing its pixels, so a picture
    // in a format slow to draw should be converted first (board_view.h).
    void set_background(const QImage& background);
    // The scene takes ownership of the component.
    void add_component(AbstractComponent* component);
    void allow_drag(bool allow = true) { _drag_allowed = allow; }
    bool is_drag_allowed() const { return _drag_allowed; }
    void remove_all_selections();

    // The components of class T (or derived from it), in the order of adding.
    template <class T = AbstractComponent>
    std::vector<T*> all_components() const {
        std::vector<T*> found;
        for (AbstractComponent* component : _components)
            if (T* match = dynamic_cast<T*>(component)) found.push_back(match);
        return found;
    }

    // Zooms by `factor` keeping the scene point under the view `position` in place.
    void zoom(double factor, const QPoint& position);
    // Pans the view by `delta` scene units.
    void move(const QPointF& delta);
    // Fits the background into a window of that size, never below minimum_scale.
    // ValueError without a background.
    void scale_to_window_size(double width, double height);

    double scale_factor() const { return _scale; }
    // The view's part of the scene.
    QRectF visible_scene_rect() const;
    DragState drag_state() const { return _drag_state; }
    bool has_background() const { return _background != nullptr; }

signals:
    // Qualified type names, so that the signal arguments match the registered meta type.
    void on_component_left_click(ivora::AbstractComponent* component);
    void on_component_right_click(ivora::AbstractComponent* component);
    void on_component_moved(ivora::AbstractComponent* component);
    void on_right_click(QPointF scene_position);
    void on_middle_click();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Called whenever the zoom, the panning or the view's size may have changed.
    virtual void view_changed() {}
    // The view keeps its transform when resized: no re-fit.
    void resizeEvent(QResizeEvent* event) override;

private:
    AbstractComponent* _component_at(const QPoint& position) const;
    void _on_left_press(const QPoint& position, Qt::KeyboardModifiers modifiers);
    void _update_component_scales();

    double _zoom_speed;
    QPointF _press_point;
    DragState _drag_state = DragState::no_drag;
    AbstractComponent* _current_component = nullptr;
    double _scale = 1.0;
    QGraphicsScene* _scene;
    PictureItem* _background = nullptr;
    std::vector<AbstractComponent*> _components;
    bool _drag_allowed = true;
};

}  // namespace ivora

// Lets component pointers travel in QVariant, as signal spies and queued connections need.
Q_DECLARE_METATYPE(ivora::AbstractComponent*)
