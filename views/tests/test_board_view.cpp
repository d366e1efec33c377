// Pin markers, the board view's pin signals and the board window filled from a board.
#include "views/board_view.h"

#include "core/errors.h"
#include "model/board.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace ivora {
namespace {

TEST(Pen, PaletteAndFallbackWidths) {
    const QColor color = Pen::color();
    EXPECT_EQ(color.red(), 32);
    EXPECT_EQ(color.green(), 223);
    EXPECT_EQ(color.blue(), 223);
    EXPECT_DOUBLE_EQ(Pen::get_pin_pen().widthF(), 1.43);
    EXPECT_DOUBLE_EQ(Pen::get_pin_pen(0.0).widthF(), 1.43);
    EXPECT_DOUBLE_EQ(Pen::get_pin_pen(3.0).widthF(), 3.0);
    EXPECT_DOUBLE_EQ(Pen::get_purple_pen().widthF(), 0.67);
    EXPECT_EQ(Pen::get_purple_pen().color(), QColor(255, 0, 255));
}

TEST(PinLabel, NumberAloneOrWithElementAndPinName) {
    Element unnamed({Pin(0, 0), Pin(1, 1)});
    Element named({Pin(0, 0), Pin(1, 1)}, "U1");
    named.pins[1].name = "VCC";
    EXPECT_EQ(pin_label(4, unnamed, 1), "4");
    EXPECT_EQ(pin_label(7, named, 0), "7 U1.1");  // unnamed pin: its place on the element
    EXPECT_EQ(pin_label(8, named, 1), "8 U1.VCC");
}

QImage picture(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(Qt::darkGray);
    return image;
}

Board board_with_pins(std::optional<QImage> image) {
    return Board({Element({Pin(100, 100), Pin(300, 200)}), Element({Pin(500, 400)})}, std::move(image));
}

class BoardWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(600, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    BoardView& view() { return *window.workspace(); }
    std::vector<GraphicsManualPinItem*> markers() { return view().all_components<GraphicsManualPinItem>(); }
    QPoint at(QPointF scene_point) { return view().mapFromScene(scene_point); }

    BoardWidget window;
};

TEST_F(BoardWidgetTest, SetBoardFitsThePictureAndNumbersPinsInPlanOrder) {
    window.set_board(board_with_pins(picture(1200, 1200)));
    const double fitted = view().scale_factor();
    EXPECT_DOUBLE_EQ(fitted, std::min(window.width() / 1200.0, window.height() / 1200.0));
    ASSERT_EQ(markers().size(), 3u);
    const QPointF positions[] = {{100, 100}, {300, 200}, {500, 400}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(markers()[i]->number(), i);
        EXPECT_EQ(markers()[i]->pos(), positions[i]);
        EXPECT_EQ(markers()[i]->label(), QString::number(i));
    }
    EXPECT_TRUE(view().has_background());

    // A board without picture replaces it all: markers at their coordinates at scale 1.
    window.set_board(Board({Element({Pin(7, 8)})}));
    EXPECT_FALSE(view().has_background());
    EXPECT_DOUBLE_EQ(view().scale_factor(), 1.0);
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_EQ(markers()[0]->pos(), QPointF(7, 8));
    window.add_point(20, 30, 1);
    EXPECT_EQ(markers().size(), 2u);
}

TEST_F(BoardWidgetTest, MarkersKeepTheirScreenSizeAtEveryZoom) {
    window.set_board(board_with_pins(picture(1200, 1200)));
    auto screen_size = [&] {
        return markers()[0]->deviceTransform(view().viewportTransform()).mapRect(markers()[0]->boundingRect()).size();
    };
    const QSizeF fitted = screen_size();
    view().zoom(3.0, QPoint(300, 300));
    EXPECT_EQ(screen_size(), fitted);
}

TEST_F(BoardWidgetTest, ShowPinsKeepsZoomAndPanning) {
    window.set_board(board_with_pins(picture(1200, 1200)));
    view().zoom(2.0, QPoint(100, 100));
    const QTransform transform = view().transform();
    Board fewer({Element({Pin(300, 200)}, std::string("R4"))});
    window.show_pins(fewer);
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_EQ(markers()[0]->label(), "0 R4.1");
    EXPECT_EQ(view().transform(), transform);
}

// Labels of pins 40 scene units apart: shown side by side at scale 1; zoomed
// out to 4 pixels apart, every label but the last would cover markers.
TEST_F(BoardWidgetTest, LabelsHideWhenTheyWouldOverlap) {
    std::vector<Pin> row;
    for (int i = 0; i < 5; ++i) row.emplace_back(100 + 40 * i, 300);
    window.set_board(Board({Element(row)}, picture(600, 600)));
    auto shown = [&] {
        std::vector<bool> labels;
        for (GraphicsManualPinItem* marker : markers()) labels.push_back(marker->label_shown());
        return labels;
    };
    ASSERT_DOUBLE_EQ(view().scale_factor(), 1.0);
    EXPECT_EQ(shown(), std::vector<bool>(5, true));
    view().scale_to_window_size(60, 60);  // scale 0.1: 4 pixels apart
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true}));
    view().select_point(1);  // the current pin's label always shows
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, false, true}));
    view().scale_to_window_size(600, 600);
    EXPECT_EQ(shown(), std::vector<bool>(5, true));
}

TEST_F(BoardWidgetTest, SelectingAPinOutsideTheViewBringsItIntoTheMiddle) {
    window.set_board(Board({Element({Pin(100, 100), Pin(800, 650), Pin(1190, 990)})}, picture(1200, 1000)));
    view().scale_to_window_size(1200, 1200);  // scale 1: the picture overflows the view
    ASSERT_FALSE(view().visible_scene_rect().contains(QPointF(800, 650)));
    view().select_point(1);
    const QPointF middle = view().mapToScene(view().viewport()->rect().center());
    EXPECT_NEAR(middle.x(), 800, 2);
    EXPECT_NEAR(middle.y(), 650, 2);
    // A pin in the picture's corner comes as far in as the picture allows.
    view().select_point(2);
    EXPECT_TRUE(view().visible_scene_rect().contains(QPointF(1190, 990)));
    // A pin already in sight does not move the view.
    const QTransform transform = view().transform();
    view().select_point(1);
    EXPECT_EQ(view().transform(), transform);
}

TEST_F(BoardWidgetTest, SelectPointIsUniqueAndRejectsUnknownNumbers) {
    window.set_board(board_with_pins(std::nullopt));
    QSignalSpy selected(&view(), &BoardView::point_selected);
    view().select_point(1);
    view().select_point(1);
    EXPECT_TRUE(markers()[1]->is_selected());
    view().select_point(2);
    EXPECT_FALSE(markers()[1]->is_selected());
    EXPECT_TRUE(markers()[2]->is_selected());
    EXPECT_EQ(markers()[2]->zValue(), Z::SELECTED_ELEMENT_PIN);
    try {
        view().select_point(7);
        FAIL() << "an unknown pin was selected";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "No such pin 7");
    }
    EXPECT_TRUE(markers()[2]->is_selected());
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(BoardWidgetTest, PointStyleColoursOneMarkerAndCanBeCleared) {
    window.set_board(board_with_pins(std::nullopt));
    view().set_point_style(1, Qt::red, "fail");
    EXPECT_EQ(markers()[1]->fill(), QColor(Qt::red));
    EXPECT_EQ(markers()[1]->toolTip(), "fail");
    EXPECT_EQ(markers()[0]->fill(), Pen::get_pin_pen().color());
    view().set_point_style(1, QColor());
    EXPECT_EQ(markers()[1]->fill(), Pen::get_pin_pen().color());
    EXPECT_TRUE(markers()[1]->toolTip().isEmpty());
    EXPECT_THROW(view().set_point_style(9, Qt::red), ValueError);
}

TEST_F(BoardWidgetTest, ClickAndCtrlDragEmitPinSignals) {
    window.set_board(board_with_pins(std::nullopt));
    std::vector<bool> selected_at_signal;
    QObject::connect(&view(), &BoardView::point_selected,
                     [&](int number) { selected_at_signal.push_back(markers()[number]->is_selected()); });
    QSignalSpy selected(&view(), &BoardView::point_selected);
    QSignalSpy moved(&view(), &BoardView::point_moved);
    QSignalSpy right(&view(), &ExtendedScene::on_right_click);
    QSignalSpy menu(&view(), &BoardView::point_context_menu);

    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, at({300, 200}));
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, at({300, 200}));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 1);
    EXPECT_EQ(selected_at_signal, std::vector<bool>{false});  // signalled before the selection changes
    EXPECT_TRUE(markers()[1]->is_selected());
    EXPECT_EQ(moved.count(), 0) << "a plain click moves nothing";
    QTest::mousePress(view().viewport(), Qt::LeftButton, Qt::ControlModifier, at({300, 200}));
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, Qt::ControlModifier, at({300, 200}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 1);
    EXPECT_EQ(moved[0][1].toPointF(), QPointF(300, 200));

    QTest::mousePress(view().viewport(), Qt::RightButton, {}, at({500, 400}));
    EXPECT_EQ(right.count(), 0);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toInt(), 2);
    QTest::mousePress(view().viewport(), Qt::RightButton, {}, at({400, 100}));
    ASSERT_EQ(right.count(), 1);

    view().allow_drag(false);
    QTest::mousePress(view().viewport(), Qt::LeftButton, Qt::ControlModifier, at({100, 100}));
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, Qt::ControlModifier, at({100, 100}));
    EXPECT_EQ(selected.count(), 3);
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(BoardWidgetTest, MarkersAreDrawnAtTheirPinsAndTheCurrentOneStandsOut) {
    window.set_board(Board({Element({Pin(50, 50), Pin(150, 50)})}));
    view().select_point(1);
    view().set_point_style(0, Qt::red);
    QApplication::processEvents();
    const QImage shown = view().viewport()->grab().toImage();
    auto colour_at = [&](QPointF scene_point, int dx) {
        const QPoint pixel = at(scene_point) + QPoint(dx, 0);
        return QColor(shown.pixel(pixel));
    };
    // Edges are smoothed, so colours are compared with some slack.
    auto close_to = [](const QColor& shown_colour, const QColor& expected) {
        return std::abs(shown_colour.red() - expected.red()) < 16 &&
               std::abs(shown_colour.green() - expected.green()) < 16 &&
               std::abs(shown_colour.blue() - expected.blue()) < 16;
    };
    EXPECT_TRUE(close_to(colour_at({50, 50}, 0), Qt::red)) << "the verdict colour fills the point";
    EXPECT_TRUE(close_to(colour_at({50, 50}, -6), QColor(255, 0, 255)));  // the ring of a plain marker
    EXPECT_TRUE(close_to(colour_at({150, 50}, 0), Pen::color()));
    EXPECT_TRUE(close_to(colour_at({150, 50}, -11), QColor(255, 230, 0)));  // the current pin's wider ring
    EXPECT_TRUE(close_to(colour_at({100, 50}, 0), Qt::black));
}

TEST_F(BoardWidgetTest, AFlaggedMarkerCarriesABadgeWhateverItsFill) {
    window.set_board(Board({Element({Pin(50, 50), Pin(150, 50)})}));
    view().select_point(1);
    for (int pin : {0, 1}) {
        view().set_point_style(pin, Qt::red);
        view().set_point_flag(pin, true);
    }
    EXPECT_TRUE(markers()[0]->flagged());
    EXPECT_EQ(markers()[0]->fill(), QColor(Qt::red)) << "the flag leaves the verdict's colour alone";
    // The badge is white, up and left of the ring, where nothing else is.
    auto badge_white = [&](QPointF scene_point, double ring_radius) {
        QApplication::processEvents();
        const QImage shown = view().viewport()->grab().toImage();
        const int away = int(std::lround(ring_radius + 3));
        const QPoint centre = at(scene_point) - QPoint(away, away);
        int white = 0;
        for (int y = centre.y() - 6; y <= centre.y() + 5; ++y)
            for (int x = centre.x() - 6; x <= centre.x() + 6; ++x) white += QColor(shown.pixel(x, y)).lightness() > 230;
        return white > 10;  // none without the badge
    };
    EXPECT_TRUE(badge_white({50, 50}, 6.5));
    EXPECT_TRUE(badge_white({150, 50}, 11.0)) << "beside the current pin's wider ring too";
    view().set_point_flag(0, false);
    EXPECT_FALSE(markers()[0]->flagged());
    EXPECT_FALSE(badge_white({50, 50}, 6.5));
    EXPECT_THROW(view().set_point_flag(9, true), ValueError);
}

TEST(BoardPictureForView, ShowsEveryFormatInItsOwnColours) {
    QImage palette(4, 2, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    palette.fill(0);
    palette.setPixel(3, 1, 1);
    QImage grey(4, 2, QImage::Format_Grayscale8);
    grey.fill(QColor(90, 90, 90));
    QImage transparent(4, 2, QImage::Format_ARGB32);
    // Alpha values that survive the premultiplied form exactly.
    transparent.fill(QColor(10, 20, 30));
    transparent.setPixel(0, 0, qRgba(0, 0, 0, 0));
    transparent.setPixel(1, 0, qRgba(255, 255, 255, 128));

    for (const QImage& image : {palette, grey, transparent, picture(4, 2)}) {
        const QImage shown = board_picture_for_view(image);
        EXPECT_EQ(shown.size(), image.size());
        EXPECT_TRUE(shown.format() == QImage::Format_RGB32 || shown.format() == QImage::Format_ARGB32_Premultiplied)
            << shown.format();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32))
            << image.format();
    }
    EXPECT_EQ(board_picture_for_view(palette).pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(board_picture_for_view(transparent).pixel(1, 0)), 128);
}

TEST(BoardPictureForView, DrawsAPhotoFromTheBoardsOwnPixels) {
    const QImage photo = picture(40, 30);
    EXPECT_EQ(board_picture_for_view(photo).constBits(), photo.constBits());
    const QImage premultiplied = picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(board_picture_for_view(premultiplied).constBits(), premultiplied.constBits());
}

}  // namespace
}  // namespace ivora
