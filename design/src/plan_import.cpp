// Reading, registering and building a plan from design files in one step.
#include "design/plan_import.h"

#include "design/importers.h"
#include "design/picture.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace ivora::design {

std::optional<PadOnPhoto> parse_pad_on_photo(const std::string& text) {
    const std::size_t equals = text.find('=');
    const std::size_t dot = text.find('.');
    if (equals == std::string::npos || dot == std::string::npos || dot > equals) return std::nullopt;
    PadOnPhoto pad{text.substr(0, dot), text.substr(dot + 1, equals - dot - 1), {0, 0}};
    const QStringList numbers = QString::fromStdString(text.substr(equals + 1)).split(',');
    if (pad.designator.empty() || pad.pad.empty() || numbers.size() != 2) return std::nullopt;
    bool x_ok = false, y_ok = false;
    pad.pixel = {numbers[0].trimmed().toDouble(&x_ok), numbers[1].trimmed().toDouble(&y_ok)};
    if (!x_ok || !y_ok) return std::nullopt;
    return pad;
}

const Pad* find_pad(const Design& design, const std::string& designator, const std::string& name) {
    for (const Footprint& footprint : design.footprints) {
        if (footprint.designator != designator) continue;
        std::map<std::string, int> seen;
        for (const Pad& pad : footprint.pads) {
            const int count = ++seen[pad.number];
            if ((count == 1 ? pad.number : pad.number + "#" + std::to_string(count)) == name) return &pad;
        }
    }
    return nullptr;
}

namespace {

QByteArray photo_bytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw DesignError("Cannot read " + path + ": " + file.errorString().toStdString());
    return file.readAll();
}

FitKind fit_for(std::size_t pads) {
    return pads == 2 ? FitKind::similarity : FitKind::affine;
}

}  // namespace

Fit register_on_photo(Board& board, const std::vector<PadOnPhoto>& pins, const std::string& photo_path) {
    std::vector<Correspondence> pairs;
    for (const PadOnPhoto& given : pins) {
        const Pin* found = nullptr;
        for (const Element& element : board.elements)
            for (const Pin& pin : element.pins)
                if (element.name == given.designator && pin.name == given.pad) found = &pin;
        if (!found) throw ValueError("The plan has no pin " + given.designator + "." + given.pad);
        pairs.push_back({{found->x, found->y}, given.pixel});
    }
    Fit fit = fit_transform(pairs, fit_for(pairs.size()), false);
    fit.residual_mm = residual_mm(fit, board.pixels_per_mm);
    Board moved = board;
    moved.set_image_from_file_bytes(photo_bytes(photo_path));
    move_plan(moved, fit.transform);
    board = std::move(moved);
    return fit;
}

ImportedPlan import_plan(const ImportRequest& request) {
    Design design = read_design_file(request.design_path);
    ImportedPlan imported;
    if (request.netlist_path) imported.pads_given_nets = apply_netlist(design, read_design_file(*request.netlist_path));
    imported.footprints = design.footprints.size();
    imported.pads = pad_count(design);

    Transform to_picture;
    std::optional<QImage> drawing;
    QByteArray photo;
    if (request.photo_path) {
        photo = photo_bytes(*request.photo_path);
        std::vector<Correspondence> pairs;
        for (const PadOnPhoto& given : request.pads_on_photo) {
            const Pad* pad = find_pad(design, given.designator, given.pad);
            if (!pad) throw DesignError("The design has no pad " + given.designator + "." + given.pad);
            pairs.push_back({{pad->position.x, pad->position.y}, given.pixel});
        }
        imported.fit = fit_transform(pairs, fit_for(pairs.size()), request.options.side == Side::bottom);
        to_picture = imported.fit->transform;
    } else {
        DesignPicture picture = draw_design(design, request.options.side);
        to_picture = picture.to_picture;
        drawing = std::move(picture.image);
    }
    imported.board = build_plan(design, request.options, to_picture);
    imported.board.pixels_per_mm = to_picture.scale();
    if (drawing)
        imported.board.image = std::move(*drawing);
    else
        imported.board.set_image_from_file_bytes(photo);

    std::set<std::string> nets;
    for (const Element& element : imported.board.elements)
        for (const Pin& pin : element.pins)
            if (pin.net) nets.insert(*pin.net);
    imported.nets = nets.size();
    PlanOptions design_order = request.options;
    design_order.short_walk = false;
    const double scale = to_picture.scale();
    imported.walk_mm = walk_length(imported.board) / scale;
    imported.design_order_mm = walk_length(build_plan(design, design_order, to_picture)) / scale;
    return imported;
}

}  // namespace ivora::design
