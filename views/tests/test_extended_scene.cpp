// The picture view driven by synthesized mouse and wheel events: zoom limits,
// fit to window, panning, component clicks, selection and dragging.
#include "views/extended_scene.h"

#include "core/errors.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace ivora {
namespace {

// A 20 × 20 square that records what the view tells it.
class Square : public AbstractComponent {
public:
    explicit Square(QPointF position, bool draggable = true, bool unique_selection = true)
        : AbstractComponent(draggable, true, unique_selection) {
        new QGraphicsRectItem(-10, -10, 20, 20, this);
        setPos(position);
    }
    void select(bool is_selected = true) override { selected = is_selected; }
    void update_scale(double scale) override { last_scale = scale; }

    bool selected = false;
    double last_scale = 0.0;
};

class Label : public Square {
    using Square::Square;
};

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

class ExtendedSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(600, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QPoint at(QPointF scene_point) { return view.mapFromScene(scene_point); }

    void press(QPoint position, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(view.viewport(), button, modifiers, position);
    }
    void release(QPoint position, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(view.viewport(), button, {}, position);
    }
    void move_to(QPoint position) {
        QMouseEvent event(QEvent::MouseMove, position, view.viewport()->mapToGlobal(position), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void wheel(int angle, QPoint position = QPoint(300, 300)) {
        QWheelEvent event(QPointF(position), QPointF(view.viewport()->mapToGlobal(position)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    ExtendedScene view{picture(1000, 1000)};
};

TEST_F(ExtendedSceneTest, WheelZoomStopsAtTheMinimumScale) {
    struct Case {
        double start;  // reached by fitting the 1000-pixel picture into start × 1000 pixels
        int angle;
        double result;
    };
    const Case cases[] = {
        {0.105, -120, 0.105},                                         // 0.0924 would be below the minimum
        {0.2, -120, 0.176},     {1.0, 120, 1.12}, {1.0, -1000, 1.0},  // a factor of 0 is refused
        {0.1, 240, 0.1 * 1.24},
    };
    for (const Case& c : cases) {
        view.scale_to_window_size(c.start * 1000, c.start * 1000);
        auto* square = new Square({500, 500});
        view.add_component(square);
        wheel(c.angle);
        EXPECT_NEAR(view.scale_factor(), c.result, 1e-12) << c.start << " " << c.angle;
        EXPECT_NEAR(view.transform().m11(), c.result, 1e-12);
        EXPECT_NEAR(square->last_scale, c.result, 1e-12);
    }
}

TEST_F(ExtendedSceneTest, ZoomKeepsThePointUnderThePointer) {
    view.scale_to_window_size(1200, 1200);  // picture larger than the window
    const QPoint pointer(150, 420);
    const QPointF before = view.mapToScene(pointer);
    wheel(120, pointer);
    wheel(120, pointer);
    const QPointF after = view.mapToScene(pointer);
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);
}

TEST_F(ExtendedSceneTest, FitToWindowUsesTheSmallerRatioAboveTheMinimum) {
    view.clear_scene();
    view.set_background(picture(1200, 1200));
    view.scale_to_window_size(600, 600);
    EXPECT_DOUBLE_EQ(view.scale_factor(), 0.5);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 0.5);
    view.scale_to_window_size(600, 300);
    EXPECT_DOUBLE_EQ(view.scale_factor(), 0.25);
    view.scale_to_window_size(100, 100);
    EXPECT_DOUBLE_EQ(view.scale_factor(), 0.1);

    view.clear_scene();
    EXPECT_THROW(view.scale_to_window_size(600, 600), ValueError);
}

TEST_F(ExtendedSceneTest, BackgroundOnlyAfterClearing) {
    view.add_component(new Square({10, 10}));
    view.scale_to_window_size(300, 300);
    const int items = view.scene()->items().size();
    try {
        view.set_background(picture(10, 10));
        FAIL() << "a second background was accepted";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "Call 'clear_scene' first!");
    }
    EXPECT_EQ(view.scene()->items().size(), items);

    view.clear_scene();
    EXPECT_TRUE(view.scene()->items().isEmpty());
    EXPECT_TRUE(view.all_components().empty());
    EXPECT_DOUBLE_EQ(view.scale_factor(), 1.0);
    EXPECT_TRUE(view.transform().isIdentity());
    EXPECT_NO_THROW(view.set_background(picture(10, 10)));
}

TEST_F(ExtendedSceneTest, ComponentsByClassInTheOrderOfAdding) {
    auto* first = new Square({1, 1});
    auto* label = new Label({2, 2});
    auto* last = new Square({3, 3});
    for (AbstractComponent* component : std::initializer_list<AbstractComponent*>{first, label, last})
        view.add_component(component);
    EXPECT_EQ(view.all_components(), (std::vector<AbstractComponent*>{first, label, last}));
    EXPECT_EQ(view.all_components<Square>(), (std::vector<Square*>{first, label, last}));
    EXPECT_EQ(view.all_components<Label>(), std::vector<Label*>{label});
    EXPECT_DOUBLE_EQ(first->last_scale, 1.0);  // told the scale when added
}

TEST_F(ExtendedSceneTest, LeftPressSelectsAndCtrlDragsComponent) {
    auto* other = new Square({100, 100});
    auto* square = new Square({300, 300});
    view.add_component(other);
    view.add_component(square);
    other->selected = true;
    QSignalSpy clicked(&view, &ExtendedScene::on_component_left_click);
    QSignalSpy moved(&view, &ExtendedScene::on_component_moved);
    QSignalSpy right(&view, &ExtendedScene::on_right_click);

    // A plain press selects but never moves: a stray drag must not shift a pin.
    press(at({302, 298}));
    EXPECT_TRUE(square->selected);
    EXPECT_NE(view.drag_state(), ExtendedScene::DragState::drag_component);
    release(at({302, 298}));
    EXPECT_EQ(moved.count(), 0);
    clicked.clear();

    press(at({302, 298}), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(view.drag_state(), ExtendedScene::DragState::drag_component);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].value<AbstractComponent*>(), square);
    EXPECT_TRUE(square->selected);
    EXPECT_FALSE(other->selected);  // unique selection
    // The origin jumps to the pointer.
    move_to(at({400, 350}));
    EXPECT_EQ(square->pos(), QPointF(400, 350));
    EXPECT_EQ(moved.count(), 0);
    release(at({400, 350}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].value<AbstractComponent*>(), square);
    EXPECT_EQ(view.drag_state(), ExtendedScene::DragState::no_drag);

    // A click without movement still reports the move.
    press(at({400, 350}), Qt::LeftButton, Qt::ControlModifier);
    release(at({400, 350}));
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(right.count(), 0);
}

TEST_F(ExtendedSceneTest, NoDraggingWhenNotAllowedOrNotDraggable) {
    auto* square = new Square({300, 300});
    auto* fixed = new Square({100, 100}, false, false);
    view.add_component(square);
    view.add_component(fixed);
    view.allow_drag(false);
    EXPECT_FALSE(view.is_drag_allowed());
    QSignalSpy clicked(&view, &ExtendedScene::on_component_left_click);
    QSignalSpy moved(&view, &ExtendedScene::on_component_moved);
    const QTransform transform = view.transform();

    press(at({300, 300}), Qt::LeftButton, Qt::ControlModifier);
    move_to(at({350, 350}));
    release(at({350, 350}));
    EXPECT_TRUE(square->selected);
    EXPECT_EQ(square->pos(), QPointF(300, 300));
    EXPECT_EQ(view.transform(), transform);  // no panning either

    view.allow_drag(true);
    press(at({100, 100}), Qt::LeftButton, Qt::ControlModifier);
    move_to(at({150, 150}));
    release(at({150, 150}));
    EXPECT_TRUE(fixed->selected);
    EXPECT_TRUE(square->selected);  // not a unique selection
    EXPECT_EQ(fixed->pos(), QPointF(100, 100));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(ExtendedSceneTest, DraggingThePictureKeepsTheGrabbedPointUnderThePointer) {
    view.scale_to_window_size(2000, 2000);  // scale 2: the picture overflows the window
    const QPoint start(300, 300);
    const QPointF grabbed = view.mapToScene(start);
    press(start);
    EXPECT_EQ(view.drag_state(), ExtendedScene::DragState::drag);
    EXPECT_EQ(view.dragMode(), QGraphicsView::ScrollHandDrag);
    move_to(QPoint(250, 220));
    const QPointF under = view.mapToScene(QPoint(250, 220));
    EXPECT_NEAR(under.x(), grabbed.x(), 1.0);
    EXPECT_NEAR(under.y(), grabbed.y(), 1.0);
    release(QPoint(250, 220));
    EXPECT_EQ(view.dragMode(), QGraphicsView::NoDrag);
    EXPECT_EQ(view.drag_state(), ExtendedScene::DragState::no_drag);
}

TEST_F(ExtendedSceneTest, RightAndMiddlePresses) {
    auto* square = new Square({300, 300});
    view.add_component(square);
    QSignalSpy component_right(&view, &ExtendedScene::on_component_right_click);
    QSignalSpy right(&view, &ExtendedScene::on_right_click);
    QSignalSpy left(&view, &ExtendedScene::on_component_left_click);
    QSignalSpy middle(&view, &ExtendedScene::on_middle_click);

    press(at({300, 300}), Qt::RightButton);
    ASSERT_EQ(component_right.count(), 1);
    EXPECT_EQ(component_right[0][0].value<AbstractComponent*>(), square);
    EXPECT_EQ(right.count(), 0);
    EXPECT_FALSE(square->selected);

    const QPoint empty = at({700, 650});
    press(empty, Qt::RightButton);
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right[0][0].toPointF(), view.mapToScene(empty));
    press(empty, Qt::MiddleButton);
    EXPECT_EQ(middle.count(), 1);
    EXPECT_EQ(component_right.count(), 1);
    EXPECT_EQ(left.count(), 0);
}

TEST_F(ExtendedSceneTest, ResizingKeepsTheTransform) {
    view.scale_to_window_size(600, 600);
    const QTransform transform = view.transform();
    view.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(view.transform(), transform);
    EXPECT_DOUBLE_EQ(view.scale_factor(), 0.6);
}

}  // namespace
}  // namespace ivora
