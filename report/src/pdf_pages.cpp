// A PDF laid out and drawn one part at a time.
#include "pdf_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QIODevice>

namespace ivora {

namespace {

// The resolution HTML lengths (image widths, CSS pixels) are given in.
constexpr double css_dpi = 96.0;

}  // namespace

PdfPages::PdfPages(QIODevice& out, const QString& title, double font_points)
    : _writer(&out), _font_points(font_points) {
    _writer.setTitle(title);
    _writer.setPageSize(QPageSize(QPageSize::A4));
    _writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    _painter.begin(&_writer);
    _scale = _writer.logicalDpiY() / css_dpi;
    _page_height = _writer.height();
}

void PdfPages::_lay_out(QTextDocument& document, const QString& html, const Resources& resources) {
    // On the writer's resolution, fonts and images get their printed sizes.
    document.documentLayout()->setPaintDevice(&_writer);
    document.setDocumentMargin(0);
    QFont font = document.defaultFont();
    font.setPointSizeF(_font_points);
    document.setDefaultFont(font);
    for (const auto& [url, image] : resources) document.addResource(QTextDocument::ImageResource, url, image);
    document.setHtml(html);
    document.setTextWidth(_writer.width());
}

void PdfPages::new_page() {
    if (_page_used) _writer.newPage();
    _y = 0;
    _page_used = false;
}

void PdfPages::_make_room(double height) {
    if (_page_used && _y + height > _page_height) new_page();
}

void PdfPages::_draw(QTextDocument& document) {
    const double height = document.size().height();
    const double width = _writer.width();
    _make_room(height);
    if (height <= _page_height - _y) {
        _painter.save();
        _painter.translate(0, _y);
        document.drawContents(&_painter, QRectF(0, 0, width, height));
        _painter.restore();
        _y += height;
        _page_used = true;
        return;
    }
    // Taller than a page: paginated, so that no line or row is cut.
    document.setPageSize(QSizeF(width, _page_height));
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0) new_page();
        _painter.save();
        _painter.translate(0, -page * _page_height);
        document.drawContents(&_painter, QRectF(0, page * _page_height, width, _page_height));
        _painter.restore();
        _page_used = true;
    }
    _y = _page_height;  // where the last page ends is not known: the next part starts a page
}

void PdfPages::add_html(const QString& html, const Resources& resources) {
    QTextDocument document;
    _lay_out(document, html, resources);
    _draw(document);
}

void PdfPages::add_figure(const QString& above, const QSizeF& size,
                          const std::function<void(QPainter&, const QRectF&)>& draw, const QString& below) {
    QTextDocument top, bottom;
    _lay_out(top, above);
    _lay_out(bottom, below);
    const QSizeF drawing = size * _scale;
    _make_room(top.size().height() + drawing.height() + bottom.size().height());
    _draw(top);
    draw(_painter, QRectF(QPointF(0, _y), drawing));
    _y += drawing.height();
    _draw(bottom);
}

bool PdfPages::finish() {
    return _painter.end();
}

}  // namespace ivora
