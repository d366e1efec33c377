// The report of a test run: what it states about the board and every pin,
// the pictures it shows, and its HTML and PDF forms.
#pragma once

#include "measurement/resolution.h"
#include "measurement/test_run.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QwtPlot;

namespace ivora {

struct ReportRow {
    std::size_t number;  // the pin number, as the window shows it
    QString name;        // pin_display_name(), "U1.1"
    QString comment;
    VerdictThresholds thresholds;  // the pin's, its own pass threshold applied
    bool own_threshold;
    std::optional<double> score;  // nothing for an untested pin
    Verdict verdict;
    QDateTime time;  // recording time (UTC), null for an untested pin
    QString net;     // the pin's net in plans imported with nets, else empty
    bool differs_from_net = false;
    // What the pin's reference can see; nothing without a reference or an estimate.
    std::optional<Resolution> resolution;
};

// What the reference of a run's pin can see, by pin number.
using PinResolutions = std::function<std::optional<Resolution>(std::size_t pin)>;

// A net whose pins do not all agree: the pins that differ, by name.
struct FlaggedNet {
    QString net;
    bool split;  // no majority: every measured pin is named
    QStringList pins;
};

struct ReportFacts {
    QString file_name;
    QString file_sha256;  // hexadecimal
    QDateTime created;
    QString measurers;  // the measurers that recorded the results, one per line
    VerdictThresholds thresholds;
    VerdictCounts counts;
    std::vector<ReportRow> rows;
    std::vector<FlaggedNet> flagged_nets;  // the net check, by net name
};

class TestReport {
public:
    // Reads the board file for its hash (OsError when it cannot be read).
    // Board and run must outlive the report. With `resolutions` the pins
    // table says what each reference can see and the summary names the blind
    // pins.
    TestReport(const std::string& board_path, const Board& board, const TestRun& run, const QDateTime& created,
               const PinResolutions& resolutions = {});

    ~TestReport();
    TestReport(const TestReport&) = delete;
    TestReport& operator=(const TestReport&) = delete;
    const ReportFacts& facts() const { return _facts; }
    // The failed and suspect pins, each shown with a plot of its curves.
    std::vector<std::size_t> plotted_pins() const;

    // The board photo (or a blank canvas) with a marker per pin in its
    // verdict's colour, labelled as the window labels it ("3 U1.4"); failed
    // pins' labels get their place first.
    QImage board_picture() const;
    // Reference and recorded curve of a pin.
    QImage curve_plot(std::size_t pin) const;

    // A single HTML file: every picture is embedded.
    QByteArray html() const;
    // A PDF document, summary and board photo on the first page.
    QByteArray pdf() const;
    // Writes the HTML or the PDF form, chosen by the path's ending (".html",
    // ".htm" or ".pdf"; ValueError otherwise), replacing the file at once.
    void write(const std::string& path) const;

private:
    // Gives the text of an img element's src for a named picture.
    using ImageSource = std::function<QString(const QString& name, const QImage& image)>;

    // The report as HTML whose pictures are named by `source`.
    QString _document(const ImageSource& source) const;
    // Title, facts, summary and photo: the first page.
    QString _head_html(const ImageSource& source) const;
    QString _photo_html(const ImageSource& source) const;
    QString _plot_title(std::size_t pin) const;
    QString _plot_settings(std::size_t pin) const;
    void _draw_curve_plot(std::size_t pin, QPainter& painter, const QRectF& rect) const;

    const Board& _board;
    const TestRun& _run;
    ReportFacts _facts;
    mutable std::unique_ptr<QwtPlot> _plot;  // made at the first plot drawn
};

}  // namespace ivora
