// A test plan from design files in one call, as the command line and the
// import dialog make it: read the design (and a netlist), place it on a photo
// by pads found on it or on a drawing of the design, build the plan.
#pragma once

#include "design/plan.h"
#include "design/registration.h"

#include <optional>
#include <string>
#include <vector>

namespace ivora::design {

// A pad found on the photo: "U1.14" (the plan's pin name) at a pixel.
struct PadOnPhoto {
    std::string designator;
    std::string pad;
    Point pixel;
};

struct ImportRequest {
    std::string design_path;
    std::optional<std::string> netlist_path;
    PlanOptions options;
    // Without a photo the plan gets a drawing of the design.
    std::optional<std::string> photo_path;
    std::vector<PadOnPhoto> pads_on_photo;  // two or more with a photo
};

struct ImportedPlan {
    Board board;
    std::size_t footprints = 0;
    std::size_t pads = 0;
    std::size_t pads_given_nets = 0;  // by the netlist
    std::size_t nets = 0;             // in the plan
    std::optional<Fit> fit;           // with a photo
    double walk_mm = 0;               // the plan's walk
    double design_order_mm = 0;       // the same pins in the design's order
};

// Splits "U1.14=120.5,88" into a pad on the photo; nothing when it does not fit.
std::optional<PadOnPhoto> parse_pad_on_photo(const std::string& text);

// The pad a plan pin name refers to: its number, "14#2" for the second with it.
const Pad* find_pad(const Design& design, const std::string& designator, const std::string& name);

// DesignError for a file that cannot be read or a pad the design lacks,
// ValueError for too few pads or a photo that is no picture.
ImportedPlan import_plan(const ImportRequest& request);

// Moves a plan onto a retaken photo of the same side: `pins` are plan pins
// ("U1.1", element and pin name) found on it; two fit a similarity, three or
// more an affine map from the old photo's pixels. References, results and
// names stay as they are; the photo becomes the board's picture. The fit's
// residual in mm is NaN unless the plan knows its picture scale. ValueError
// for a pin the plan lacks, too few pins or a photo that is no picture.
Fit register_on_photo(Board& board, const std::vector<PadOnPhoto>& pins, const std::string& photo_path);

}  // namespace ivora::design
