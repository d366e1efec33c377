// Pick-and-place lists: KiCad's .pos and CSV files with the usual column names.
#include "design/importers.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ivora::design {

namespace {

[[noreturn]] void fail(std::size_t line, const std::string& what) {
    throw DesignError("placement list line " + std::to_string(line) + ": " + what);
}

// Cells of a CSV line; quotes may hold separators and doubled quotes.
QStringList csv_cells(const QString& line, QChar separator) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells << cell.trimmed();
    return cells;
}

QString normalized(QString name) {
    name = name.toLower();
    name.remove(QChar(' '));
    name.remove(QChar('_'));
    name.remove(QChar('-'));
    name.remove(QChar('.'));
    const int unit = name.indexOf('(');
    return unit >= 0 ? name.left(unit) : name;
}

struct Columns {
    int designator = -1, value = -1, package = -1, x = -1, y = -1, rotation = -1, side = -1;
    bool kicad = false;
};

// Which column holds what, by the names placement exports commonly use.
Columns columns_of(const QStringList& header) {
    const std::pair<const char*, int Columns::*> names[] = {
        {"ref", &Columns::designator},
        {"refdes", &Columns::designator},
        {"designator", &Columns::designator},
        {"reference", &Columns::designator},
        {"part", &Columns::designator},
        {"val", &Columns::value},
        {"value", &Columns::value},
        {"comment", &Columns::value},
        {"package", &Columns::package},
        {"footprint", &Columns::package},
        {"posx", &Columns::x},
        {"x", &Columns::x},
        {"midx", &Columns::x},
        {"centerx", &Columns::x},
        {"locationx", &Columns::x},
        {"posy", &Columns::y},
        {"y", &Columns::y},
        {"midy", &Columns::y},
        {"centery", &Columns::y},
        {"locationy", &Columns::y},
        {"rot", &Columns::rotation},
        {"rotation", &Columns::rotation},
        {"angle", &Columns::rotation},
        {"side", &Columns::side},
        {"layer", &Columns::side},
        {"tb", &Columns::side},
    };
    Columns columns;
    for (int i = 0; i < header.size(); ++i) {
        const QString name = normalized(header[i]);
        if (name == "posx") columns.kicad = true;
        for (const auto& [known, field] : names)
            if (name == known && columns.*field < 0) columns.*field = i;
    }
    return columns;
}

// A coordinate or angle, with an optional unit after it ("12.5mm", "0.4in", "90°").
double value_of(QString cell, double plain_scale, std::size_t line, const char* what) {
    double scale = 1;
    if (cell.endsWith("mm", Qt::CaseInsensitive)) {
        cell.chop(2);
    } else if (cell.endsWith("mil", Qt::CaseInsensitive)) {
        cell.chop(3);
        scale = 0.0254;
    } else if (cell.endsWith("in", Qt::CaseInsensitive)) {
        cell.chop(2);
        scale = 25.4;
    } else {
        scale = plain_scale;
    }
    if (cell.endsWith(QChar(0xB0))) cell.chop(1);
    bool ok = false;
    const double value = cell.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        fail(line, std::string("the ") + what + " \"" + cell.toStdString() + "\" is not a number");
    return value * scale;
}

}  // namespace

Design read_placement(std::string_view text) {
    const QStringList lines =
        QString::fromUtf8(text.data(), int(std::min<std::size_t>(text.size(), INT32_MAX))).split('\n');
    double unit = 1;  // mm per unit of the coordinates
    std::optional<Columns> columns;
    QChar separator = ',';
    bool whitespace = false;
    Design design;
    for (int index = 0; index < lines.size(); ++index) {
        const std::size_t line_number = std::size_t(index) + 1;
        const QString line = lines[index].trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith('#')) {
            // KiCad's .pos: "## Unit = mm, Angle = deg." and the header "# Ref Val Package PosX PosY Rot Side".
            if (line.contains("Unit = in", Qt::CaseInsensitive) || line.contains("Unit = inch", Qt::CaseInsensitive))
                unit = 25.4;
            const QString body = line.mid(1).trimmed();
            if (!columns && !body.startsWith('#') && columns_of(body.split(' ', Qt::SkipEmptyParts)).designator >= 0) {
                whitespace = true;
                columns = columns_of(body.split(' ', Qt::SkipEmptyParts));
            }
            continue;
        }
        if (!columns) {
            separator = line.count(';') > line.count(',') ? ';' : line.count('\t') > line.count(',') ? '\t' : ',';
            const Columns found = columns_of(csv_cells(line, separator));
            if (found.designator < 0 || found.x < 0 || found.y < 0)
                fail(line_number, "no header naming the designator, X and Y columns");
            columns = found;
            continue;
        }
        if (columns->x < 0 || columns->y < 0) fail(line_number, "the header names no X and Y columns");
        const QStringList cells = whitespace ? line.split(QRegExp("\\s+")) : csv_cells(line, separator);
        const int needed = std::max({columns->designator, columns->x, columns->y, columns->rotation, columns->side});
        if (cells.size() <= needed)
            fail(line_number, std::to_string(needed + 1) + " columns expected, found " + std::to_string(cells.size()));
        Footprint footprint;
        footprint.designator = cells[columns->designator].toStdString();
        if (footprint.designator.empty()) fail(line_number, "an empty designator");
        if (columns->value >= 0 && columns->value < cells.size()) footprint.value = cells[columns->value].toStdString();
        if (columns->package >= 0 && columns->package < cells.size())
            footprint.package = cells[columns->package].toStdString();
        // Placement machines count Y upwards; designs here have it down.
        footprint.position = {value_of(cells[columns->x], unit, line_number, "X"),
                              -value_of(cells[columns->y], unit, line_number, "Y")};
        if (columns->rotation >= 0) footprint.rotation = value_of(cells[columns->rotation], 1, line_number, "rotation");
        if (columns->side >= 0) {
            const QString side = cells[columns->side].toLower();
            if (side.startsWith('b'))
                footprint.side = Side::bottom;
            else if (!side.startsWith('t'))
                fail(line_number, "the side \"" + cells[columns->side].toStdString() + "\" is neither top nor bottom");
        }
        // KiCad's lists ("PosX") give the bottom side as seen from below.
        if (footprint.side == Side::bottom && columns->kicad) footprint.position.x = -footprint.position.x;
        design.footprints.push_back(std::move(footprint));
    }
    if (!columns) throw DesignError("placement list: no header naming the designator, X and Y columns");
    return design;
}

}  // namespace ivora::design
