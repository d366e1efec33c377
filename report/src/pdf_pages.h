// A PDF written part by part: each part (a piece of HTML laid out on its own,
// or a drawing) goes below the last one, or onto a new page when it does not
// fit there, and is drawn at once. Only the part at hand is ever laid out, so
// time and memory grow with the parts, not with the whole document.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <utility>
#include <vector>

class QIODevice;

namespace ivora {

// A cell of a table as both report forms draw it.
struct TableCell {
    TableCell(QString text_ = {}, QColor background_ = {}, bool bold_ = false, bool wraps_ = false)
        : text(std::move(text_)), background(background_), bold(bold_), wraps(wraps_) {}
    QString text;
    QColor background;  // none when invalid; text on a background is white
    bool bold;
    bool wraps;  // a long text breaks into lines rather than widening its column
};

class PdfPages {
public:
    // A4 with margins of 15 mm; `font_points` is the text size of HTML parts.
    PdfPages(QIODevice& out, const QString& title, double font_points);

    // An HTML part whose images are given as resources (name, picture).
    using Resources = std::vector<std::pair<QUrl, QImage>>;
    // A part taller than a page is laid out over pages of its own, its lines
    // and table rows kept whole.
    void add_html(const QString& html, const Resources& resources = {});
    // A figure kept on one page: `above` (HTML), a drawing of `size` in CSS
    // pixels that `draw` paints into the rectangle it is given (device
    // units), and `below` (HTML).
    void add_figure(const QString& above, const QSizeF& size, const std::function<void(QPainter&, const QRectF&)>& draw,
                    const QString& below);
    // A table drawn row by row, its header row at the top of every page it
    // spans; columns as wide as their widest text, those of wrapping cells
    // sharing what is left of the page's width.
    void add_table(const std::vector<QString>& header, const std::vector<std::vector<TableCell>>& rows,
                   double font_points);
    void new_page();
    // Ends the document; false when the writer failed.
    bool finish();

private:
    // The part laid out at the page's width, on the writer's resolution.
    void _lay_out(QTextDocument& document, const QString& html, const Resources& resources = {});
    // Makes room for `height` device units below the last part.
    void _make_room(double height);
    // Draws a laid out part at the current place and moves below it.
    void _draw(QTextDocument& document);

    QPdfWriter _writer;
    QPainter _painter;
    double _scale;        // device units per CSS pixel
    double _page_height;  // of the printable area, in device units
    double _y = 0;        // where the next part goes on the page
    bool _page_used = false;
    double _font_points;
};

}  // namespace ivora
