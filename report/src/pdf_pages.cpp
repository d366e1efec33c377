// A PDF laid out and drawn one part at a time.
#include "pdf_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>

#include <algorithm>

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

void PdfPages::add_table(const std::vector<QString>& header, const std::vector<std::vector<TableCell>>& rows,
                         double font_points) {
    QFont plain;
    plain.setPointSizeF(font_points);
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetricsF plain_metrics(plain, &_writer), bold_metrics(bold, &_writer);
    const double padding = 2 * _scale;
    const std::size_t columns = header.size();
    std::vector<double> widths(columns);
    std::vector<bool> wrapping(columns, false);
    for (std::size_t column = 0; column < columns; ++column)
        widths[column] = bold_metrics.horizontalAdvance(header[column]);
    for (const std::vector<TableCell>& row : rows) {
        for (std::size_t column = 0; column < columns && column < row.size(); ++column) {
            const TableCell& cell = row[column];
            wrapping[column] = wrapping[column] || cell.wraps;
            widths[column] =
                std::max(widths[column], (cell.bold ? bold_metrics : plain_metrics).horizontalAdvance(cell.text));
        }
    }
    double fixed = 0;
    int wrapping_columns = 0;
    for (std::size_t column = 0; column < columns; ++column) {
        widths[column] += 2 * padding + 1;
        if (wrapping[column])
            ++wrapping_columns;
        else
            fixed += widths[column];
    }
    const double left = std::max(0.0, _writer.width() - fixed);
    for (std::size_t column = 0; column < columns; ++column) {
        if (wrapping[column]) widths[column] = std::min(widths[column], std::max(left / wrapping_columns, 20 * _scale));
    }

    const QPen border(Qt::black, 0.75 * _scale);
    const auto row_height = [&](const std::vector<TableCell>& cells) {
        double height = plain_metrics.height();
        for (std::size_t column = 0; column < columns && column < cells.size(); ++column) {
            if (!wrapping[column] || cells[column].text.isEmpty()) continue;
            const QFontMetricsF& metrics = cells[column].bold ? bold_metrics : plain_metrics;
            const QRectF box(0, 0, widths[column] - 2 * padding, 1e9);
            height = std::max(height, metrics.boundingRect(box, Qt::TextWordWrap, cells[column].text).height());
        }
        return height + 2 * padding;
    };
    const auto paint_row = [&](const std::vector<TableCell>& cells, int alignment) {
        const double height = row_height(cells);
        double x = 0;
        for (std::size_t column = 0; column < columns; ++column) {
            const QRectF box(x, _y, widths[column], height);
            x += widths[column];
            const TableCell cell = column < cells.size() ? cells[column] : TableCell{};
            if (cell.background.isValid()) _painter.fillRect(box, cell.background);
            _painter.setPen(border);
            _painter.drawRect(box);
            _painter.setPen(cell.background.isValid() ? Qt::white : Qt::black);
            _painter.setFont(cell.bold ? bold : plain);
            _painter.drawText(box.adjusted(padding, padding, -padding, -padding),
                              alignment | Qt::AlignVCenter | (wrapping[column] ? Qt::TextWordWrap : 0), cell.text);
        }
        _y += height;
        _page_used = true;
    };
    std::vector<TableCell> header_cells;
    for (const QString& title : header) header_cells.push_back({title, QColor(), true, false});
    // The header row never stands alone at the foot of a page.
    _make_room(row_height(header_cells) + (rows.empty() ? 0 : row_height(rows.front())));
    paint_row(header_cells, Qt::AlignHCenter);
    for (const std::vector<TableCell>& row : rows) {
        if (_y + row_height(row) > _page_height) {
            new_page();
            paint_row(header_cells, Qt::AlignHCenter);
        }
        paint_row(row, Qt::AlignLeft);
    }
}

bool PdfPages::finish() {
    return _painter.end();
}

}  // namespace ivora
