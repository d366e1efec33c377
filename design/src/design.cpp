// Sides, counts, reading a design file by its kind, and nets from a netlist.
#include "design/importers.h"

#include <QFile>
#include <QFileInfo>

#include <map>

namespace ivora::design {

namespace {

// Design files beyond this are refused before they are read.
constexpr qint64 max_design_file_size = qint64(512) << 20;

}  // namespace

std::string side_key(Side side) {
    return side == Side::top ? "top" : "bottom";
}

std::optional<Side> side_from_key(const std::string& key) {
    if (key == "top") return Side::top;
    if (key == "bottom") return Side::bottom;
    return std::nullopt;
}

std::size_t pad_count(const Design& design) {
    std::size_t count = 0;
    for (const Footprint& footprint : design.footprints) count += footprint.pads.size();
    return count;
}

Design read_design_file(const std::string& path) {
    const QString name = QString::fromStdString(path);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw DesignError("Cannot read " + path + ": " + file.errorString().toStdString());
    if (file.size() > max_design_file_size) throw DesignError(path + " is larger than 512 MB");
    const QByteArray bytes = file.readAll();
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    const QString suffix = QFileInfo(name).suffix().toLower();
    try {
        if (suffix == "kicad_pcb" || (suffix != "pos" && suffix != "csv" && bytes.trimmed().startsWith("(kicad_pcb")))
            return read_kicad_board(text);
        if (suffix == "ipc" || suffix == "d356" || suffix == "356" ||
            (suffix != "pos" && suffix != "csv" &&
             (bytes.startsWith("P ") || bytes.startsWith("C ") || bytes.startsWith("3"))))
            return read_ipc356(text);
        return read_placement(text);
    } catch (const DesignError& error) {
        throw DesignError(QFileInfo(name).fileName().toStdString() + ": " + error.what());
    }
}

std::size_t apply_netlist(Design& design, const Design& netlist) {
    std::map<std::pair<std::string, std::string>, std::string> nets;
    for (const Footprint& footprint : netlist.footprints)
        for (const Pad& pad : footprint.pads)
            if (!pad.net.empty()) nets.emplace(std::make_pair(footprint.designator, pad.number), pad.net);
    std::size_t given = 0;
    for (Footprint& footprint : design.footprints)
        for (Pad& pad : footprint.pads)
            if (const auto it = nets.find({footprint.designator, pad.number}); it != nets.end()) {
                pad.net = it->second;
                ++given;
            }
    return given;
}

}  // namespace ivora::design
