// Pin markers with their labels, the board view that numbers them, and the
// widget that fills it from a board.
#include "views/board_view.h"

#include "core/errors.h"
#include "model/board.h"
#include "model/pin_names.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsScene>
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

// Marker geometry in screen pixels: the point, the ring around it and the
// label's distance from the centre, plain and for the current pin.
struct MarkerLook {
    double point_radius;
    double ring_radius;
    double ring_width;
    QColor ring_colour;
    double label_offset;
};
// A label keeps a gap to its ring wider than a cell of the label space.
const MarkerLook kPlain{4.0, 6.5, 2.0, Pen::get_purple_pen().color(), 12.0};
const MarkerLook kCurrent{6.0, 11.0, 3.0, QColor(255, 230, 0), 17.0};

const MarkerLook& look(bool selected) {
    return selected ? kCurrent : kPlain;
}

double outer_radius(const MarkerLook& marker_look) {
    return marker_look.ring_radius + marker_look.ring_width / 2 + 1;
}

// All markers of one fill and state look the same on screen, so each look is
// drawn once into a sprite and then only copied. Images rather than pixmaps,
// which must not outlive the application object.
const QImage& marker_sprite(const QColor& fill, bool selected, qreal pixel_ratio) {
    using Key = std::tuple<QRgb, bool, qreal>;
    static std::map<Key, QImage> sprites;
    const Key key{fill.rgba(), selected, pixel_ratio};
    if (auto found = sprites.find(key); found != sprites.end()) return found->second;
    // Verdict and failure-map colours are few, but drop them all now and then.
    if (sprites.size() >= 64) sprites.clear();
    const MarkerLook& marker_look = look(selected);
    const int side = static_cast<int>(std::ceil(2 * outer_radius(marker_look) * pixel_ratio));
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(pixel_ratio);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / (2 * pixel_ratio), side / (2 * pixel_ratio));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QPointF(), marker_look.point_radius, marker_look.point_radius);
    painter.setPen(QPen(marker_look.ring_colour, marker_look.ring_width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(), marker_look.ring_radius, marker_look.ring_radius);
    return sprites.emplace(key, std::move(sprite)).first->second;
}

// The warning badge of a flagged marker: a white triangle with a "!" at the
// ring's upper left, clear of the label on the right and of every fill colour.
constexpr double kBadgeHalf = 6.5;

// Far enough out that the badge covers only the ring, never the point's fill.
QPointF badge_centre(double ring_radius) {
    const double away = ring_radius + 3;
    return QPointF(-away, -away);
}

// The badge's box around the marker's centre.
QRectF badge_rect(double ring_radius) {
    const QPointF at = badge_centre(ring_radius);
    return QRectF(at.x() - kBadgeHalf - 1, at.y() - kBadgeHalf - 1, 2 * kBadgeHalf + 2, 1.8 * kBadgeHalf + 2);
}

void draw_badge(QPainter* painter, const QPointF& centre, double ring_radius) {
    const QPointF at = centre + badge_centre(ring_radius);
    const double half = kBadgeHalf;
    const QPolygonF triangle({at + QPointF(0, -half), at + QPointF(half, half * 0.8), at + QPointF(-half, half * 0.8)});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::black, 1.2));
    painter->setBrush(Qt::white);
    painter->drawPolygon(triangle);
    painter->setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::FlatCap));
    painter->drawLine(at + QPointF(0, -half * 0.5), at + QPointF(0, half * 0.2));
    painter->drawLine(at + QPointF(0, half * 0.4), at + QPointF(0, half * 0.65));
    painter->restore();
}

QRectF centred_square(double half_side) {
    return QRectF(-half_side, -half_side, 2 * half_side, 2 * half_side);
}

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

QString pin_label(int number, const Element& element, std::size_t index) {
    const QString number_text = QString::number(number);
    if (!element.name || element.name->empty()) return number_text;
    return number_text + " " + QString::fromStdString(*element.name + "." + pin_name_on_element(element, index));
}

// --- GraphicsManualPinItem ---------------------------------------------------------

GraphicsManualPinItem::GraphicsManualPinItem(const QPointF& position, int number, const QString& label)
    : AbstractComponent(true, true, true), _number(number), _label(label.isEmpty() ? QString::number(number) : label) {
    // The item is the marker's hit area and tool-tip; the board view draws
    // all markers in one pass, which costs far less than the scene painting
    // thousands of items one by one. It paints nothing itself, so the scene
    // skips it when it draws.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges);
    // One size on screen at every zoom: a zoom step then changes no marker.
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    setPos(position);
    setZValue(Z::NEW_MANUAL_ELEMENT_PIN);
    // Not kept in a static: font objects must not outlive the application object.
    const QFontMetricsF metrics(label_font());
    const double height = metrics.height() + 2;
    _label_rect = QRectF(kPlain.label_offset, -height / 2, metrics.horizontalAdvance(_label) + 6, height);
}

QFont GraphicsManualPinItem::label_font() {
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

double GraphicsManualPinItem::ring_radius() const {
    return look(_selected).ring_radius;
}

void GraphicsManualPinItem::show_label(bool shown) {
    if (shown == _label_shown) return;
    _label_shown = shown;
    _redraw();
}

void GraphicsManualPinItem::select(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    setZValue(_selected ? Z::SELECTED_ELEMENT_PIN : Z::NEW_MANUAL_ELEMENT_PIN);
    _redraw();
}

QRectF GraphicsManualPinItem::boundingRect() const {
    // Large enough for either state, so that selecting changes no geometry.
    const QRectF current_label = _label_rect.translated(kCurrent.label_offset - kPlain.label_offset, 0);
    return centred_square(outer_radius(kCurrent)).united(current_label).united(badge_rect(kCurrent.ring_radius));
}

QPainterPath GraphicsManualPinItem::shape() const {
    QPainterPath path;
    path.addEllipse(centred_square(outer_radius(look(_selected))));
    return path;
}

QVariant GraphicsManualPinItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemPositionHasChanged) _redraw();
    return AbstractComponent::itemChange(change, value);
}

void GraphicsManualPinItem::_redraw() {
    // The scene gathers these into one repaint of its views.
    if (scene()) scene()->update();
}

void GraphicsManualPinItem::draw(QPainter* painter, const QPointF& centre) const {
    const qreal pixel_ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage& sprite = marker_sprite(fill(), _selected, pixel_ratio);
    const QSizeF size = QSizeF(sprite.size()) / pixel_ratio;
    painter->drawImage(centre - QPointF(size.width() / 2, size.height() / 2), sprite);
    if (_flagged) draw_badge(painter, centre, look(_selected).ring_radius);
    if (!label_shown()) return;
    const QRectF rect =
        _label_rect.translated(centre.x() + look(_selected).label_offset - kPlain.label_offset, centre.y());
    // Light text on a dark plate reads on any board picture.
    painter->fillRect(rect, QColor(0, 0, 0, _selected ? 220 : 160));
    painter->setFont(label_font());
    painter->setPen(_selected ? kCurrent.ring_colour : QColor(Qt::white));
    painter->drawText(rect, Qt::AlignCenter, _label);
}

void GraphicsManualPinItem::set_fill(const QColor& fill) {
    _fill = fill;
    _redraw();
}

void GraphicsManualPinItem::set_flagged(bool flagged) {
    if (flagged == _flagged) return;
    _flagged = flagged;
    _redraw();
}

QColor GraphicsManualPinItem::fill() const {
    // Asked for every marker on every repaint: made once.
    static const QColor plain = Pen::get_pin_pen().color();
    return _fill.isValid() ? _fill : plain;
}

// --- BoardView -------------------------------------------------------------------------

// Screen area around the view in cells of a few pixels, each either free or
// covered by a marker or a shown label. Coordinates are scene positions
// times the zoom: panning moves everything alike and changes no overlap.
class BoardView::LabelSpace {
public:
    explicit LabelSpace(const QRectF& area)
        : _area(area),
          _columns(static_cast<int>(std::ceil(area.width() / kCell)) + 1),
          _rows(static_cast<int>(std::ceil(area.height() / kCell)) + 1),
          _taken(static_cast<std::size_t>(_columns) * _rows, 0) {}

    bool contains(const QPointF& point) const { return _area.contains(point); }

    bool is_free(const QRectF& rect) const {
        bool free = true;
        _for_cells(rect, [&](std::size_t cell) { return free = !_taken[cell]; });
        return free;
    }

    void take(const QRectF& rect) {
        _for_cells(rect, [&](std::size_t cell) {
            _taken[cell] = 1;
            return true;
        });
    }

private:
    // Rectangles closer than a cell may count as overlapping.
    static constexpr double kCell = 3.0;

    // Visits the cells under `rect` until `visit` returns false.
    template <class Visit>
    void _for_cells(const QRectF& rect, Visit visit) const {
        const int left = std::max(0, static_cast<int>((rect.left() - _area.left()) / kCell));
        const int right = std::min(_columns - 1, static_cast<int>((rect.right() - _area.left()) / kCell));
        const int top = std::max(0, static_cast<int>((rect.top() - _area.top()) / kCell));
        const int bottom = std::min(_rows - 1, static_cast<int>((rect.bottom() - _area.top()) / kCell));
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                if (!visit(static_cast<std::size_t>(row) * _columns + column)) return;
    }

    QRectF _area;
    int _columns;
    int _rows;
    std::vector<unsigned char> _taken;  // bytes: faster to set than packed bits
};

BoardView::BoardView(const std::optional<QImage>& background, QWidget* parent)
    : ExtendedScene(background, 0.001, parent) {
    connect(this, &ExtendedScene::on_component_left_click, this, &BoardView::_on_component_left_click);
    connect(this, &ExtendedScene::on_component_right_click, this, &BoardView::_on_component_right_click);
    connect(this, &ExtendedScene::on_component_moved, this, &BoardView::_on_component_moved);
    layout_labels();
}

BoardView::~BoardView() = default;

void BoardView::add_point(const QPointF& position, int number, const QString& label) {
    auto* marker = new GraphicsManualPinItem(position, number, label);
    add_component(marker);
    if (!_label_space->contains(marker->pos() * scale_factor())) return;
    _take_marker_space(*marker);
    _place_label(*marker);
}

void BoardView::remove_points() {
    remove_components();
    layout_labels();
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
    _keep_in_sight(marker);
}

void BoardView::_keep_in_sight(const GraphicsManualPinItem& marker) {
    const QRectF visible = visible_scene_rect();
    const double margin = outer_radius(kCurrent) / scale_factor();
    if (visible.adjusted(margin, margin, -margin, -margin).contains(marker.pos())) return;
    move(visible.center() - marker.pos());
}

void BoardView::set_point_style(int number, const QColor& fill, const QString& tool_tip) {
    GraphicsManualPinItem& marker = _marker(number);
    marker.set_fill(fill);
    marker.setToolTip(tool_tip);
}

void BoardView::set_point_flag(int number, bool flagged) {
    _marker(number).set_flagged(flagged);
}

void BoardView::view_changed() {
    layout_labels();
}

void BoardView::drawForeground(QPainter* painter, const QRectF& exposed) {
    // Markers keep one size on screen, so they are drawn in viewport pixels:
    // those whose box reaches the exposed part, the current one last, on top.
    const QTransform to_screen = viewportTransform();
    const QRectF area = to_screen.mapRect(exposed);
    // A marker's box (with its badge) reaches this far left, up and down from its centre; its
    // label makes it reach further right, which only the box itself tells.
    const double reach = std::max(outer_radius(kCurrent), -badge_rect(kCurrent.ring_radius).left());
    const QRectF near_area = area.adjusted(-reach, -reach, reach, reach);
    const GraphicsManualPinItem* current = nullptr;
    painter->save();
    painter->resetTransform();
    for (const GraphicsManualPinItem* marker : all_components<GraphicsManualPinItem>()) {
        const QPointF centre = to_screen.map(marker->pos());
        if (centre.x() > near_area.right() || centre.y() < near_area.top() || centre.y() > near_area.bottom()) continue;
        if (!area.intersects(marker->boundingRect().translated(centre))) continue;
        if (marker->is_selected())
            current = marker;
        else
            marker->draw(painter, centre);
    }
    if (current) current->draw(painter, to_screen.map(current->pos()));
    painter->restore();
}

void BoardView::layout_labels() {
    // The labels of markers just outside the view decide those inside too.
    const double margin = 100.0;
    const QRectF visible = visible_scene_rect();
    const QRectF area(visible.topLeft() * scale_factor(), visible.size() * scale_factor());
    _label_space = std::make_unique<LabelSpace>(area.adjusted(-margin, -margin, margin, margin));
    std::vector<GraphicsManualPinItem*> nearby;
    for (GraphicsManualPinItem* marker : all_components<GraphicsManualPinItem>()) {
        if (_label_space->contains(marker->pos() * scale_factor())) nearby.push_back(marker);
    }
    for (const GraphicsManualPinItem* marker : nearby) _take_marker_space(*marker);
    for (GraphicsManualPinItem* marker : nearby) _place_label(*marker);
}

void BoardView::_take_marker_space(const GraphicsManualPinItem& marker) {
    _label_space->take(_screen_rect(marker, centred_square(outer_radius(kPlain))));
}

void BoardView::_place_label(GraphicsManualPinItem& marker) {
    const QRectF label = _screen_rect(marker, marker.label_rect());
    marker.show_label(_label_space->is_free(label));
    if (marker.label_shown()) _label_space->take(label);
}

QRectF BoardView::_screen_rect(const GraphicsManualPinItem& marker, const QRectF& local) const {
    return local.translated(marker.pos() * scale_factor());
}

void BoardView::_on_component_left_click(AbstractComponent* component) {
    if (auto* marker = dynamic_cast<GraphicsManualPinItem*>(component)) emit point_selected(marker->number());
}

void BoardView::_on_component_right_click(AbstractComponent* component) {
    if (auto* marker = dynamic_cast<GraphicsManualPinItem*>(component))
        emit point_context_menu(marker->number(), QCursor::pos());
}

void BoardView::_on_component_moved(AbstractComponent* component) {
    if (auto* marker = dynamic_cast<GraphicsManualPinItem*>(component))
        emit point_moved(marker->number(), marker->pos());
}

// --- BoardWidget -----------------------------------------------------------------------

QImage board_picture_for_view(const QImage& picture) {
    // A photo decodes to 32-bit RGB: the board's own pixels are drawn, so the
    // picture is held once. Palette and grey pictures get their colours, and
    // plain ARGB would be converted again on every paint.
    if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

BoardWidget::BoardWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // The picture is fitted to the widget's size, so the view must fill it.
    layout->setContentsMargins(0, 0, 0, 0);
    _workspace = new BoardView(std::nullopt, this);
    layout->addWidget(_workspace);
    // Only the view: an unscoped rule would also paint the markers' tool-tips black on black.
    setStyleSheet("QGraphicsView { background-color: black; }");
}

void BoardWidget::set_board(const Board& board) {
    _workspace->clear_scene();
    if (board.image && !board.image->isNull()) {
        _workspace->set_background(board_picture_for_view(*board.image));
        _workspace->scale_to_window_size(width(), height());
    }
    _add_pins(board);
}

void BoardWidget::show_pins(const Board& board) {
    _workspace->remove_points();
    _add_pins(board);
}

void BoardWidget::_add_pins(const Board& board) {
    int number = 0;
    for (const Element& element : board.elements) {
        for (std::size_t index = 0; index < element.pins.size(); ++index) {
            const Pin& pin = element.pins[index];
            add_point(pin.x, pin.y, number, pin_label(number, element, index));
            ++number;
        }
    }
}

void BoardWidget::add_point(double x, double y, int number, const QString& label) {
    _workspace->add_point(QPointF(x, y), number, label);
}

}  // namespace ivora
