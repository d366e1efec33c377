// Test-run reports: facts, pictures, HTML and PDF.
#include "report/test_report.h"

#include "core/atomic_file.h"
#include "core/errors.h"
#include "design/net_check.h"
#include "measurement/channel_context.h"
#include "model/board_picture.h"
#include "model/pin_names.h"
#include "pdf_pages.h"

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_renderer.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ivora {

namespace {

constexpr int plot_width = 480;
constexpr int plot_height = 300;
// Wide enough for print at page width; larger photos only swell the file.
constexpr int largest_photo_width = 1600;
// The photo's box on the page: the printable width of an A4 page, and a
// height that leaves the summary above it on the first page.
constexpr double shown_photo_width = 500;
constexpr double shown_photo_height = 480;

// Texts marked with QT_TRANSLATE_NOOP("report", ...) where they are listed.
QString translated(const char* text) {
    return QCoreApplication::translate("report", text);
}

QString percent(double fraction) {
    if (std::isnan(fraction)) return QStringLiteral("NaN");
    return QString::number(std::round(fraction * 100.0), 'f', 0) + " %";
}

QString time_text(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString("yyyy-MM-dd HH:mm:ss") + " UTC" : QString();
}

QString settings_text(const MeasurementSettings& settings) {
    return QCoreApplication::translate("report", "%1 В, %2 Ом, %3 Гц, %4 точек/с")
        .arg(settings.max_voltage)
        .arg(settings.internal_resistance)
        .arg(settings.probe_signal_frequency)
        .arg(settings.sampling_rate);
}

QString file_sha256(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw OsError("Cannot open file " + path + ": " + file.errorString().toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QString measurers_of(const TestRun& run) {
    QStringList measurers;
    for (std::size_t index = 0; index < run.pin_count(); ++index) {
        const std::optional<PinResult>& result = run.result(index);
        if (!result || !result->recorded.recorded_with) continue;
        const QString measurer = shown_recorded_with(*result->recorded.recorded_with);
        if (!measurers.contains(measurer)) measurers.push_back(measurer);
    }
    return measurers.join('\n');
}

ReportRow row_of(const TestRun& run, const Board& board, std::size_t index) {
    const Pin& pin = run.pin(index);
    const std::optional<PinResult>& result = run.result(index);
    return ReportRow{index,
                     QString::fromStdString(pin_display_name(board, run.location(index))),
                     QString::fromStdString(pin.comment.value_or("")),
                     run.thresholds_of(index),
                     pin.pass_threshold.has_value(),
                     result ? std::optional<double>(result->score) : std::nullopt,
                     run.verdict(index),
                     result ? result->time : QDateTime(),
                     QString::fromStdString(pin.net.value_or("")),
                     false,
                     std::nullopt};
}

QString png_data_uri(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + QString::fromLatin1(bytes.toBase64());
}

QImage photo_for_print(QImage picture) {
    return picture.width() > largest_photo_width ? picture.scaledToWidth(largest_photo_width, Qt::SmoothTransformation)
                                                 : picture;
}

void add_curve(QwtPlot& plot, const IVCurve& curve, const QString& title, const QColor& colour) {
    auto* line = new QwtPlotCurve(title);  // owned by the plot
    QVector<QPointF> points;
    points.reserve(static_cast<int>(curve.voltages.size()));
    for (std::size_t i = 0; i < curve.voltages.size(); ++i)
        points.push_back(QPointF(curve.voltages[i], curve.currents[i] * 1000.0));
    line->setSamples(points);
    line->setPen(QPen(colour, 2));
    line->setRenderHint(QwtPlotItem::RenderAntialiased);
    line->attach(&plot);
}

QString html_cell(const TableCell& cell) {
    const QString text = cell.bold ? "<b>" + cell.text.toHtmlEscaped() + "</b>" : cell.text.toHtmlEscaped();
    const QString style =
        cell.background.isValid() ? " style=\"background-color:" + cell.background.name() + ";color:white\"" : "";
    return QString("<td") + (cell.wraps ? "" : " nowrap") + style + ">" + text + "</td>";
}

QString verdict_cell(Verdict verdict) {
    return html_cell({verdict_text(verdict), verdict_colour(verdict), true});
}

QString threshold_text(const ReportRow& row) {
    const QString text = percent(row.thresholds.pass) + " / " + percent(row.thresholds.fail);
    return row.own_threshold ? text + " " + QCoreApplication::translate("report", "(свой)") : text;
}

QString facts_table(const ReportFacts& facts) {
    const QString measurers =
        facts.measurers.isEmpty() ? QCoreApplication::translate("report", "нет записанных кривых") : facts.measurers;
    const std::pair<QString, QString> lines[] = {
        {QCoreApplication::translate("report", "Файл платы"), facts.file_name},
        {QCoreApplication::translate("report", "SHA-256 файла"), facts.file_sha256},
        {QCoreApplication::translate("report", "Дата отчёта"), time_text(facts.created)},
        {QCoreApplication::translate("report", "Измеритель"), measurers},
        {QCoreApplication::translate("report", "Порог годности"), percent(facts.thresholds.pass)},
        {QCoreApplication::translate("report", "Порог неисправности"), percent(facts.thresholds.fail)},
    };
    QString html = "<table cellpadding=\"3\">";
    for (const auto& [name, value] : lines)
        html += "<tr><td><b>" + name.toHtmlEscaped() + "</b></td><td>" + value.toHtmlEscaped().replace('\n', "<br>") +
                "</td></tr>";
    return html + "</table>";
}

QString summary_table(const ReportFacts& facts) {
    QString header, counts;
    for (const Verdict verdict : {Verdict::pass, Verdict::suspect, Verdict::fail, Verdict::untested}) {
        header += verdict_cell(verdict);
        counts += "<td align=\"center\">" + QString::number(facts.counts[static_cast<std::size_t>(verdict)]) + "</td>";
    }
    return "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr>" + header + "</tr><tr>" + counts +
           "</tr></table>";
}

bool blind(const ReportRow& row) {
    return row.resolution && is_blind(*row.resolution);
}

// "Неисправные выводы (2): U1.3, U2.1": how many, then which, by the names
// the pins table and the window use. A long list is cut so that the first
// page keeps its photo; the table names every pin.
QString pins_listed(const ReportFacts& facts, const std::function<bool(const ReportRow&)>& listed_row,
                    const char* title) {
    constexpr int listed = 40;
    QStringList names;
    int count = 0;
    for (const ReportRow& row : facts.rows) {
        if (!listed_row(row)) continue;
        if (++count <= listed) names.push_back(row.name);
    }
    QString list = names.isEmpty() ? QCoreApplication::translate("report", "нет") : names.join(", ");
    if (count > listed) list += " " + QCoreApplication::translate("report", "и ещё %1").arg(count - listed);
    return "<b>" + translated(title).arg(count).toHtmlEscaped() + "</b> " + list.toHtmlEscaped();
}

QString pins_with(const ReportFacts& facts, Verdict verdict, const char* title) {
    return pins_listed(
        facts, [verdict](const ReportRow& row) { return row.verdict == verdict; }, title);
}

bool has_nets(const ReportFacts& facts) {
    return std::any_of(facts.rows.begin(), facts.rows.end(), [](const ReportRow& row) { return !row.net.isEmpty(); });
}

bool has_resolutions(const ReportFacts& facts) {
    return std::any_of(facts.rows.begin(), facts.rows.end(),
                       [](const ReportRow& row) { return row.resolution.has_value(); });
}

// "Цепи, где выводы отличаются от своей цепи (2): GND: U1.3; SIG: U2.1, U2.2 (нет большинства)".
QString flagged_nets_html(const ReportFacts& facts) {
    QStringList nets;
    for (const FlaggedNet& net : facts.flagged_nets) {
        QString text = net.net + ": " + net.pins.join(", ");
        if (net.split) text += " " + QCoreApplication::translate("report", "(нет большинства)");
        nets.push_back(text);
    }
    const QString list = nets.isEmpty() ? QCoreApplication::translate("report", "нет") : nets.join("; ");
    return "<b>" +
           QCoreApplication::translate("report", "Цепи, где выводы отличаются от своей цепи (%1):")
               .arg(facts.flagged_nets.size())
               .toHtmlEscaped() +
           "</b> " + list.toHtmlEscaped();
}

// The counts per verdict and, for the first page, the pins to look at.
QString summary_html(const ReportFacts& facts) {
    return summary_table(facts) + "<p>" +
           pins_with(facts, Verdict::fail, QT_TRANSLATE_NOOP("report", "Неисправные выводы (%1):")) + "<br>" +
           pins_with(facts, Verdict::suspect, QT_TRANSLATE_NOOP("report", "Подозрительные выводы (%1):")) + "<br>" +
           pins_with(facts, Verdict::untested, QT_TRANSLATE_NOOP("report", "Непроверенные выводы (%1):")) +
           (has_resolutions(facts)
                ? "<br>" +
                      pins_listed(facts, blind,
                                  QT_TRANSLATE_NOOP("report", "Слепые выводы, эталон не покажет неисправность (%1):"))
                : QString()) +
           (has_nets(facts) ? "<br>" + flagged_nets_html(facts) : QString()) + "</p>";
}

QString heading(int level, const QString& text, bool new_page = false) {
    const QString tag = "h" + QString::number(level);
    return "<" + tag + (new_page ? " style=\"page-break-before:always\"" : "") + ">" + text.toHtmlEscaped() + "</" +
           tag + ">";
}

std::vector<QString> pins_table_header(const ReportFacts& facts) {
    std::vector<QString> header;
    for (const char* title : {QT_TRANSLATE_NOOP("report", "№"), QT_TRANSLATE_NOOP("report", "Вывод"),
                              QT_TRANSLATE_NOOP("report", "Комментарий"), QT_TRANSLATE_NOOP("report", "Пороги"),
                              QT_TRANSLATE_NOOP("report", "Различие"), QT_TRANSLATE_NOOP("report", "Результат"),
                              QT_TRANSLATE_NOOP("report", "Время")})
        header.push_back(translated(title));
    if (has_resolutions(facts)) header.push_back(QCoreApplication::translate("report", "Эталон"));
    if (has_nets(facts)) header.push_back(QCoreApplication::translate("report", "Цепь"));
    return header;
}

// What the reference can see; a warning stands out like a verdict.
TableCell resolution_cell(const ReportRow& row) {
    if (!row.resolution) return TableCell{};
    return blind(row) ? TableCell{resolution_text(*row.resolution), blind_warning_colour(), true, true}
                      : TableCell{resolution_text(*row.resolution), QColor(), false, true};
}

std::vector<TableCell> pins_table_row(const ReportRow& row, bool resolutions, bool nets) {
    std::vector<TableCell> cells = {
        {QString::number(row.number)},
        {row.name},
        {row.comment, QColor(), false, true},
        {threshold_text(row)},
        {row.score ? percent(*row.score) : QString()},
        {verdict_text(row.verdict), verdict_colour(row.verdict), true},
        {time_text(row.time)},
    };
    if (resolutions) cells.push_back(resolution_cell(row));
    if (nets) {
        cells.push_back(
            row.differs_from_net
                ? TableCell{row.net + " — " + QCoreApplication::translate("report", "отличается от своей цепи"),
                            QColor(), true}
                : TableCell{row.net});
    }
    return cells;
}

QString pins_table(const ReportFacts& facts) {
    QString html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"font-size:8pt\"><tr>";
    for (const QString& title : pins_table_header(facts)) html += "<th>" + title.toHtmlEscaped() + "</th>";
    html += "</tr>";
    const bool resolutions = has_resolutions(facts), nets = has_nets(facts);
    for (const ReportRow& row : facts.rows) {
        html += "<tr>";
        for (const TableCell& cell : pins_table_row(row, resolutions, nets)) html += html_cell(cell);
        html += "</tr>";
    }
    return html + "</table>";
}

QString report_title() {
    return QCoreApplication::translate("report", "Отчёт о проверке платы");
}

QString pins_heading() {
    return QCoreApplication::translate("report", "Выводы");
}

QString plots_heading() {
    return QCoreApplication::translate("report", "Кривые неисправных и подозрительных выводов");
}

}  // namespace

TestReport::~TestReport() = default;

TestReport::TestReport(const std::string& board_path, const Board& board, const TestRun& run, const QDateTime& created,
                       const PinResolutions& resolutions)
    : _board(board), _run(run) {
    _facts.file_name = QFileInfo(QString::fromStdString(board_path)).fileName();
    _facts.file_sha256 = file_sha256(board_path);
    _facts.created = created.toUTC();
    _facts.measurers = measurers_of(run);
    _facts.thresholds = run.thresholds();
    _facts.counts = run.counts();
    _facts.rows.reserve(run.pin_count());
    for (std::size_t index = 0; index < run.pin_count(); ++index) _facts.rows.push_back(row_of(run, board, index));
    const design::NetCheck nets = design::run_net_check(run).check();
    for (const design::NetResult* net : nets.flagged_nets()) {
        FlaggedNet flagged{QString::fromStdString(net->net), net->split, {}};
        for (const std::size_t pin : net->flagged) flagged.pins.push_back(_facts.rows[pin].name);
        _facts.flagged_nets.push_back(std::move(flagged));
    }
    for (ReportRow& row : _facts.rows) {
        row.differs_from_net = nets.differs[row.number];
        if (resolutions) row.resolution = resolutions(row.number);
    }
}

std::vector<std::size_t> TestReport::plotted_pins() const {
    std::vector<std::size_t> pins;
    for (const ReportRow& row : _facts.rows)
        if (row.verdict == Verdict::fail || row.verdict == Verdict::suspect) pins.push_back(row.number);
    return pins;
}

QImage TestReport::board_picture() const {
    std::vector<PinMarker> markers;
    markers.reserve(_facts.rows.size());
    for (const ReportRow& row : _facts.rows) {
        const Pin& pin = _run.pin(row.number);
        // As the window labels its markers: the number, and the name where the element has one.
        const std::optional<std::string>& element = _board.elements[_run.location(row.number).element].name;
        const QString label =
            element && !element->empty() ? QString::number(row.number) + " " + row.name : QString::number(row.number);
        markers.push_back({QPointF(pin.x, pin.y), label, verdict_colour(row.verdict), double(row.verdict)});
    }
    return draw_pin_markers(_board.image.value_or(QImage()), markers);
}

void TestReport::_draw_curve_plot(std::size_t pin, QPainter& painter, const QRectF& rect) const {
    // One plot serves every pin: making a plot widget costs more than drawing it.
    if (!_plot) {
        _plot = std::make_unique<QwtPlot>();
        _plot->setCanvasBackground(Qt::white);
        _plot->setAxisTitle(QwtPlot::xBottom, QCoreApplication::translate("report", "Напряжение, В"));
        _plot->setAxisTitle(QwtPlot::yLeft, QCoreApplication::translate("report", "Ток, мА"));
        _plot->insertLegend(new QwtLegend(), QwtPlot::BottomLegend);
        auto* grid = new QwtPlotGrid();
        grid->setPen(QColor(0xd0, 0xd0, 0xd0));
        grid->attach(_plot.get());
        _plot->resize(plot_width, plot_height);
    }
    QwtPlot& plot = *_plot;
    plot.detachItems(QwtPlotItem::Rtti_PlotCurve, true);
    if (const std::optional<Measurement> reference = _run.pin(pin).get_reference_measurement())
        add_curve(plot, reference->ivc, QCoreApplication::translate("report", "Эталон"), QColor(0x20, 0x60, 0xd0));
    if (const std::optional<PinResult>& result = _run.result(pin))
        add_curve(plot, result->recorded.ivc, QCoreApplication::translate("report", "Записанная"),
                  verdict_colour(_run.verdict(pin)));
    plot.replot();
    QwtPlotRenderer().render(&plot, &painter, rect);
}

QImage TestReport::curve_plot(std::size_t pin) const {
    QImage image(plot_width, plot_height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    _draw_curve_plot(pin, painter, QRectF(0, 0, plot_width, plot_height));
    return image;
}

QString TestReport::_photo_html(const ImageSource& source) const {
    const QImage picture = photo_for_print(board_picture());
    const double shown_width =
        std::min(shown_photo_width, shown_photo_height * picture.width() / std::max(1, picture.height()));
    return "<p><img src=\"" + source("board", picture) + "\" width=\"" + QString::number(std::lround(shown_width)) +
           "\"></p>";
}

QString TestReport::_plot_title(std::size_t pin) const {
    const ReportRow& row = _facts.rows[pin];
    return heading(3, QCoreApplication::translate("report", "Вывод %1 (%2): %3, различие %4")
                          .arg(row.number)
                          .arg(row.name, verdict_text(row.verdict), percent(_run.result(pin)->score)));
}

QString TestReport::_plot_settings(std::size_t pin) const {
    const std::optional<Measurement> reference = _run.pin(pin).get_reference_measurement();
    const QString reference_settings =
        reference ? settings_text(reference->settings) : QCoreApplication::translate("report", "нет");
    return (QCoreApplication::translate("report", "Эталон: ") + reference_settings).toHtmlEscaped() + "<br>" +
           (QCoreApplication::translate("report", "Записанная: ") + settings_text(_run.result(pin)->recorded.settings))
               .toHtmlEscaped();
}

QString TestReport::_head_html(const ImageSource& source) const {
    return heading(1, report_title()) + facts_table(_facts) +
           heading(2, QCoreApplication::translate("report", "Итого")) + summary_html(_facts) + _photo_html(source);
}

QString TestReport::_document(const ImageSource& source) const {
    QString html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + report_title().toHtmlEscaped() +
                   "</title></head><body style=\"font-family:sans-serif\">" + _head_html(source) +
                   heading(2, pins_heading(), true) + pins_table(_facts);
    const std::vector<std::size_t> plotted = plotted_pins();
    if (!plotted.empty()) html += heading(2, plots_heading(), true);
    for (const std::size_t pin : plotted) {
        html += _plot_title(pin) + "<p><img src=\"" + source("plot" + QString::number(pin), curve_plot(pin)) +
                "\"><br>" + _plot_settings(pin) + "</p>";
    }
    return html + "</body></html>";
}

QByteArray TestReport::html() const {
    return _document([](const QString& name, const QImage& image) {
               // A plot has few colours: with a palette it encodes several times
               // faster and into half the bytes.
               return png_data_uri(name.startsWith("plot")
                                       ? image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                                       : image);
           })
        .toUtf8();
}

QByteArray TestReport::pdf() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfPages pages(buffer, report_title() + " " + _facts.file_name, 9);
    PdfPages::Resources pictures;
    const QString head = _head_html([&pictures](const QString& name, const QImage& image) {
        const QString url = "ivora-report:" + name;
        pictures.emplace_back(QUrl(url), image);
        return url;
    });
    pages.add_html(head, pictures);
    pages.new_page();
    pages.add_html(heading(2, pins_heading()));
    std::vector<std::vector<TableCell>> rows;
    rows.reserve(_facts.rows.size());
    const bool resolutions = has_resolutions(_facts), nets = has_nets(_facts);
    for (const ReportRow& row : _facts.rows) rows.push_back(pins_table_row(row, resolutions, nets));
    pages.add_table(pins_table_header(_facts), rows, 8);
    const std::vector<std::size_t> plotted = plotted_pins();
    if (!plotted.empty()) {
        pages.new_page();
        pages.add_html(heading(2, plots_heading()));
    }
    for (const std::size_t pin : plotted) {
        pages.add_figure(
            _plot_title(pin), QSizeF(plot_width, plot_height),
            [&](QPainter& painter, const QRectF& rect) { _draw_curve_plot(pin, painter, rect); },
            "<p>" + _plot_settings(pin) + "</p>");
    }
    if (!pages.finish()) throw RuntimeError("Cannot complete the PDF report");
    return bytes;
}

void TestReport::write(const std::string& path) const {
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == "pdf") {
        write_file_atomically(path, pdf());
    } else if (suffix == "html" || suffix == "htm") {
        write_file_atomically(path, html());
    } else {
        throw ValueError("A report is written as .html or .pdf, not as " + path);
    }
}

}  // namespace ivora
