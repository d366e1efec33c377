// The IV-curve viewer on a shown widget: curves, scale, texts and cursors
// placed, selected, dragged and removed with synthesized mouse events.
#include "views/ivc_viewer.h"

#include "views/plot_math.h"

#include "model/measurement.h"

#include <gtest/gtest.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace ivora {
namespace {

class IvcViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer.resize(700, 500);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }

    IvcViewer& plot() { return *viewer.plot(); }

    QPoint pixel_of(double x, double y) {
        return QPoint(static_cast<int>(std::lround(plot().canvasMap(QwtPlot::xBottom).transform(x))),
                      static_cast<int>(std::lround(plot().canvasMap(QwtPlot::yLeft).transform(y))));
    }

    void press(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(plot().canvas(), button, {}, pixel_of(x, y));
        QTest::mouseRelease(plot().canvas(), button, {}, pixel_of(x, y));
    }

    void drag(QPointF from, QPointF to) {
        QWidget* canvas = plot().canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, pixel_of(from.x(), from.y()));
        const QPoint target = pixel_of(to.x(), to.y());
        QMouseEvent move(QEvent::MouseMove, target, canvas->mapToGlobal(target), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, target);
    }

    std::vector<QwtPlotMarker*> markers() {
        std::vector<QwtPlotMarker*> found;
        for (QwtPlotItem* item : plot().itemList(QwtPlotItem::Rtti_PlotMarker))
            found.push_back(static_cast<QwtPlotMarker*>(item));
        return found;
    }

    Viewer viewer;
};

TEST_F(IvcViewerTest, StartsAtMinimumBordersThenFollowsOnlyTheScale) {
    EXPECT_EQ(plot().axisInterval(QwtPlot::xBottom), QwtInterval(-1.0, 1.0));
    EXPECT_EQ(plot().axisInterval(QwtPlot::yLeft), QwtInterval(-0.5, 0.5));

    PlotCurve* reference = plot().add_curve();
    PlotCurve* test = plot().add_curve();
    EXPECT_EQ(plot().curves().size(), 2u);
    // A measured record goes in directly; the axes take the stored scale, not the data.
    test->set_curve(IVCurve({0.0, 0.02, 0.0}, {-5.0, 0.0, 5.0}));
    ASSERT_EQ(test->dataSize(), 4u);
    EXPECT_EQ(test->sample(3), test->sample(0));
    EXPECT_DOUBLE_EQ(test->sample(1).y(), 20.0);
    EXPECT_EQ(plot().axisInterval(QwtPlot::xBottom), QwtInterval(-1.5, 1.5));
    EXPECT_EQ(plot().axisInterval(QwtPlot::yLeft), QwtInterval(-0.4, 0.4));
    EXPECT_EQ(reference->dataSize(), 0u);

    plot().set_scale(12.0, 30.0);
    EXPECT_EQ(plot().axisInterval(QwtPlot::xBottom), QwtInterval(-12.0, 12.0));
    test->clear_curve();
    EXPECT_EQ(test->dataSize(), 0u);
    EXPECT_FALSE(test->get_curve());
    EXPECT_EQ(plot().axisInterval(QwtPlot::yLeft), QwtInterval(-30.0, 30.0));
}

TEST_F(IvcViewerTest, MinimumBordersAreStoredAbsoluteAndSignalled) {
    QSignalSpy changed(&plot(), &IvcViewer::min_borders_changed);
    plot().set_scale(2.0, 1.0);
    plot().set_min_borders(-3.0, 0.25);
    EXPECT_EQ(plot().get_min_borders(), std::make_pair(3.0, 0.25));
    EXPECT_EQ(plot().axisInterval(QwtPlot::xBottom), QwtInterval(-2.0, 2.0));
    plot().clear_min_borders();
    EXPECT_EQ(plot().get_min_borders(), std::make_pair(1.0, 0.5));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(IvcViewerTest, MinorStepsFollowTheScale) {
    struct Case {
        double voltage, current;
        std::pair<double, double> steps;
    };
    const Case cases[] = {
        {1.5, 0.4, {0.2, 0.05}},  // 0.05 mA lines around a medium line at 0.1
        {12.0, 30.0, {1.0, 5.0}},
        {0.01, 1.0, {0.0, 0.1}},  // spacing 0.002 V comes out as 0
    };
    for (const Case& c : cases) {
        plot().set_scale(c.voltage, c.current);
        const auto steps = plot().get_minor_axis_step();
        EXPECT_DOUBLE_EQ(steps.first, c.steps.first) << c.voltage;
        EXPECT_DOUBLE_EQ(steps.second, c.steps.second) << c.current;
    }
}

// The inside of the canvas as the screen shows it.
QImage shown_canvas(IvcViewer& plot) {
    const QRect inside = plot.canvas()->contentsRect();
    return plot.canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(inside);
}

// The same picture with every item drawn onto an image, past any cache the
// canvas keeps for the screen.
QImage drawn_directly(IvcViewer& plot) {
    const QRect inside = plot.canvas()->contentsRect();
    QImage image(plot.canvas()->size(), QImage::Format_RGB32);
    image.fill(plot.canvasBackground().color());
    QPainter painter(&image);
    painter.setClipRect(inside);
    plot.drawCanvas(&painter);
    painter.end();
    return image.copy(inside);
}

using Changes = std::vector<std::pair<const char*, std::function<void()>>>;

// Each change alters what the screen shows, and the screen shows what drawing
// the items anew shows, not a picture kept from before.
void expect_each_change_shown(IvcViewer& plot, const Changes& changes) {
    QImage before = shown_canvas(plot);
    ASSERT_TRUE(before == drawn_directly(plot));
    for (const auto& [change, apply] : changes) {
        apply();
        const QImage after = shown_canvas(plot);
        EXPECT_FALSE(after == before) << change;
        EXPECT_TRUE(after == drawn_directly(plot)) << change;
        before = after;
    }
}

// Background, grid and axis lines are painted from a picture kept between
// repaints: after each change of scale, size, division or shown items the
// screen must show what drawing the items anew shows, not the picture of before.
TEST_F(IvcViewerTest, CanvasFollowsScaleSizeDivisionAndCentreTextInBothStyles) {
    Viewer dotted_on_black(nullptr, false, QColor(255, 255, 255), QColor(0, 0, 0), QColor(255, 0, 0), false);
    dotted_on_black.resize(700, 500);
    dotted_on_black.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dotted_on_black));

    for (Viewer* shown : {&viewer, &dotted_on_black}) {
        IvcViewer& plot = *shown->plot();
        plot.add_curve()->set_curve(Curve({-1.0, 0.0, 1.0}, {-0.3, 0.1, 0.3}));
        const Changes changes = {{"scale", [&] { plot.set_scale(12.0, 30.0); }},
                                 {"size",
                                  [&] {
                                      shown->resize(530, 410);
                                      QApplication::processEvents();
                                  }},
                                 {"division",
                                  [&] {
                                      plot.setAxisMaxMajor(QwtPlot::xBottom, 2);
                                      plot.replot();
                                  }},
                                 // The canvas fills the background again while the centre text hides the grid.
                                 {"centre text", [&] { plot.set_center_text("НЕТ ПОДКЛЮЧЕНИЯ"); }},
                                 {"centre text cleared", [&] { plot.clear_center_text(); }}};
        expect_each_change_shown(plot, changes);
    }
}

// The legend too is painted from a picture: a new title or colour, a curve
// leaving the legend or a new size must show on the next repaint, as drawn anew.
TEST_F(IvcViewerTest, LegendFollowsTitlesAndSize) {
    IvcViewer& plot = *viewer.plot();
    PlotCurve* a = plot.add_curve();
    PlotCurve* b = plot.add_curve();
    a->set_curve(Curve({-1.0, 0.0, 1.0}, {-0.3, 0.1, 0.3}));
    a->set_legend_title("A: test");
    b->set_legend_title("B: эталон");
    const Changes changes = {{"title", [&] { b->set_legend_title("B: reference"); }},
                             {"colour", [&] { b->set_curve_params(QColor(0, 200, 0)); }},
                             {"curve left the legend", [&] { b->set_legend_title(""); }},
                             {"size",
                              [&] {
                                  viewer.resize(530, 410);
                                  QApplication::processEvents();
                              }},
                             {"title back", [&] { b->set_legend_title("B: эталон"); }}};
    expect_each_change_shown(plot, changes);
}

// The inside of the canvas as the window's screen holds it after the pending
// repaints: what partial repaints left there, unlike a grab, which draws anew.
QImage on_screen_canvas(IvcViewer& plot) {
    QApplication::processEvents();
    QWidget* canvas = plot.canvas();
    const QRect inside = canvas->contentsRect();
    const QPoint at = canvas->mapTo(canvas->window(), inside.topLeft());
    const QImage window = canvas->screen()->grabWindow(canvas->window()->winId()).toImage();
    return window.convertToFormat(QImage::Format_RGB32).copy(QRect(at, inside.size()));
}

// The area the canvas's repaints covered.
class RepaintedArea : public QObject {
public:
    explicit RepaintedArea(QWidget& canvas) { canvas.installEventFilter(this); }
    long long pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<long long>(rect.width()) * rect.height();
        }
        return false;
    }
};

// New samples repaint the canvas only where the curves were and where they
// go; the screen must still show what drawing everything anew shows, for
// curves that move, shrink, leave, come back, run far off the canvas or
// hold a sample that is not a number.
TEST_F(IvcViewerTest, NewSamplesRepaintOnlyWhereTheCurvesWereAndGo) {
    PlotCurve* a = plot().add_curve();
    PlotCurve* b = plot().add_curve();
    b->set_curve_params(QColor(0, 128, 255, 200));
    a->set_legend_title("A: test");
    std::vector<double> loop_voltages, loop_currents;
    for (int k = 0; k < 100; ++k) {
        loop_voltages.push_back(1.4 * std::sin(2 * M_PI * k / 100));
        loop_currents.push_back(0.3 * std::sin(2 * M_PI * k / 100 + 0.5));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Changes changes = {{"first curve",
                              [&] {
                                  a->set_curve(Curve({-1.0, 0.0, 1.0}, {-0.3, 0.1, 0.3}));
                              }},
                             {"second curve",
                              [&] {
                                  b->set_curve(Curve({-1.2, 1.2}, {0.2, -0.2}));
                              }},
                             {"moved",
                              [&] {
                                  a->set_curve(Curve({-0.5, 0.5}, {0.3, 0.35}));
                              }},
                             {"a long loop", [&] { a->set_curve(Curve(loop_voltages, loop_currents)); }},
                             {"a short one",
                              [&] {
                                  a->set_curve(Curve({0.1, 0.2}, {0.0, 0.05}));
                              }},
                             {"left", [&] { b->clear_curve(); }},
                             {"back",
                              [&] {
                                  b->set_curve(Curve({-1.2, 1.2}, {-0.2, 0.2}));
                              }},
                             {"far off the canvas",
                              [&] {
                                  a->set_curve(Curve({-100.0, 100.0}, {-1e30, 1e30}));
                              }},
                             {"not a number",
                              [&] {
                                  a->set_curve(Curve({0.0, nan, 1.0}, {0.0, 0.1, nan}));
                              }},
                             {"after it", [&] {
                                  a->set_curve(Curve({-1.0, 1.0}, {0.1, 0.12}));
                              }}};
    ASSERT_TRUE(on_screen_canvas(plot()) == drawn_directly(plot()));
    for (const auto& [change, apply] : changes) {
        apply();
        EXPECT_TRUE(on_screen_canvas(plot()) == drawn_directly(plot())) << change;
    }

    RepaintedArea repainted(*plot().canvas());
    a->set_curve(Curve({0.1, 0.2}, {0.0, 0.05}));
    on_screen_canvas(plot());
    const QSize canvas = plot().canvas()->contentsRect().size();
    EXPECT_GT(repainted.pixels, 0);
    EXPECT_LT(repainted.pixels, canvas.width() * canvas.height() / 4) << "a short curve repainted the whole canvas";
}

TEST_F(IvcViewerTest, CentreTextHidesThePlotUntilCleared) {
    PlotCurve* curve = plot().add_curve();
    plot().set_state_adding_cursor(true);
    press(0.5, 0.1);
    const std::size_t items_shown = plot().itemList().size();

    plot().set_center_text("НЕТ ПОДКЛЮЧЕНИЯ");
    ASSERT_EQ(plot().itemList().size(), 1u);
    QwtPlotItem* marker = plot().itemList().front();
    plot().set_center_text("НЕТ ПОДКЛЮЧЕНИЯ");
    EXPECT_EQ(plot().itemList().size(), 1u);
    EXPECT_EQ(plot().itemList().front(), marker);
    plot().set_center_text("Другой текст");
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_EQ(markers().front()->label().text(), "Другой текст");
    EXPECT_EQ(markers().front()->value(), QPointF(0.0, 0.0));

    // Data set while hidden shows up when the plot comes back.
    curve->set_curve(Curve({0.0, 1.0}, {0.0, 0.001}));
    EXPECT_EQ(curve->plot(), nullptr);
    plot().clear_center_text();
    EXPECT_FALSE(plot().center_text());
    EXPECT_EQ(plot().itemList().size(), items_shown);
    EXPECT_EQ(curve->plot(), &plot());
    EXPECT_EQ(curve->dataSize(), 3u);
}

TEST_F(IvcViewerTest, LowerTextSitsInTheLowerLeftCorner) {
    plot().set_lower_text("caption");
    plot().set_lower_text("caption");
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_EQ(markers().front()->value(), QPointF(-1.5, -0.4));
    plot().set_scale(5.0, 2.0);
    EXPECT_EQ(markers().front()->value(), QPointF(-5.0, -2.0));
    // The centre text hides the rest but not the caption.
    plot().set_center_text("status");
    EXPECT_EQ(markers().size(), 2u);
    plot().clear_center_text();
    plot().clear_lower_text();
    EXPECT_TRUE(markers().empty());
}

// The legend lists the titled curves and nothing else: no untitled curve,
// axis line or cursor cross.
TEST_F(IvcViewerTest, LegendHoldsOnlyTitledCurves) {
    PlotCurve* a = plot().add_curve();
    PlotCurve* b = plot().add_curve();
    plot().add_curve();
    plot().set_state_adding_cursor(true);
    press(0.5, 0.1);
    a->set_legend_title("A: test");
    b->set_legend_title("B: ref");
    std::vector<QString> listed;
    for (QwtPlotItem* item : plot().itemList()) {
        if (item->testItemAttribute(QwtPlotItem::Legend)) listed.push_back(item->title().text());
    }
    EXPECT_EQ(listed, (std::vector<QString>{"A: test", "B: ref"}));
    b->set_legend_title("");
    EXPECT_FALSE(b->testItemAttribute(QwtPlotItem::Legend));
}

TEST_F(IvcViewerTest, AddingModeAddsCursorsEvenOnTopOfOthers) {
    press(0.5, 0.1);  // no mode: nothing happens
    EXPECT_TRUE(plot().cursors().cursors().empty());
    EXPECT_FALSE(plot().cursors().current_index());

    plot().set_state_adding_cursor(true);
    press(0.5, 0.1);
    const auto& cursors = plot().cursors().cursors();
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(plot().cursors().current_index(), 0u);
    EXPECT_EQ(cursors[0]->color(), IvcCursors::current_color);
    const QPointF expected = plot().canvas_to_plot(pixel_of(0.5, 0.1));
    EXPECT_EQ(cursors[0]->label_text().toStdString(), cursor_label(expected.x(), expected.y()));
    EXPECT_EQ(std::round(cursors[0]->x() * 100) / 100, cursors[0]->x());

    press(0.5, 0.1);
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(plot().cursors().current_index(), 1u);
    EXPECT_EQ(cursors[0]->color(), IvcCursors::last_color);
    EXPECT_EQ(cursors[1]->color(), IvcCursors::current_color);

    press(-0.5, -0.1, Qt::RightButton);
    EXPECT_EQ(cursors.size(), 2u);
}

TEST_F(IvcViewerTest, PressSelectsNearCursorAndDragMovesIt) {
    plot().set_state_adding_cursor(true);
    press(-0.5, -0.2);
    press(0.5, 0.2);
    plot().set_state_adding_cursor(false);

    press(-0.5, -0.2);
    EXPECT_EQ(plot().cursors().current_index(), 0u);
    press(1.0, -0.3);  // far from both: the current cursor stays
    EXPECT_EQ(plot().cursors().current_index(), 0u);

    drag({0.5, 0.2}, {1.0, 0.3});
    const auto& cursors = plot().cursors().cursors();
    EXPECT_EQ(plot().cursors().current_index(), 1u);
    EXPECT_EQ(QPointF(cursors[1]->x(), cursors[1]->y()), plot().canvas_to_plot(pixel_of(1.0, 0.3)));
    EXPECT_EQ(cursors[0]->color(), IvcCursors::last_color);
}

TEST_F(IvcViewerTest, RemovingModeDropsTheCurrentCursor) {
    plot().set_state_adding_cursor(true);
    press(-0.5, -0.2);
    press(0.5, 0.2);
    plot().set_state_adding_cursor(false);
    plot().set_state_removing_cursor(true);
    press(-0.5, -0.2);
    ASSERT_EQ(plot().cursors().cursors().size(), 1u);
    EXPECT_FALSE(plot().cursors().current_index());
    // With no current cursor a drag moves nothing and a press removes nothing.
    drag({1.0, 0.0}, {1.2, 0.1});
    press(1.2, 0.1);
    ASSERT_EQ(plot().cursors().cursors().size(), 1u);
    EXPECT_NEAR(plot().cursors().cursors()[0]->x(), 0.5, 0.01);
}

TEST_F(IvcViewerTest, CrossKeepsItsPixelSizeAcrossScales) {
    plot().set_state_adding_cursor(true);
    press(0.5, 0.1);
    for (double voltage : {1.5, 12.0}) {
        plot().set_scale(voltage, voltage);
        plot().redraw_cursors();
        const QwtScaleMap x_map = plot().canvasMap(QwtPlot::xBottom);
        int arms = 0;
        for (QwtPlotItem* item : plot().itemList(QwtPlotItem::Rtti_PlotCurve)) {
            auto* curve = static_cast<QwtPlotCurve*>(item);
            if (curve->pen().style() != Qt::SolidLine || curve->pen().color() != Qt::white) continue;
            if (curve->sample(0).y() != curve->sample(1).y()) continue;  // the vertical arm
            EXPECT_NEAR(x_map.transform(curve->sample(1).x()) - x_map.transform(curve->sample(0).x()),
                        2 * IvcCursor::CROSS_SIZE, 1e-6);
            ++arms;
        }
        EXPECT_EQ(arms, 1) << voltage;
    }
}

}  // namespace
}  // namespace ivora
