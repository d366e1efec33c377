// The KiCad board reader on KiCad's demo boards, checked against what KiCad's
// own reader finds in them, and on malformed boards.
#include "design/importers.h"
#include "kicad_reference.h"

#include <QFile>

#include <cmath>

using namespace ivora::design;

namespace {

const char* kind_key(PadKind kind) {
    switch (kind) {
        case PadKind::through_hole:
            return "through_hole";
        case PadKind::smd:
            return "smd";
        case PadKind::edge_connector:
            return "edge_connector";
        case PadKind::unplated_hole:
            return "unplated_hole";
    }
    return "";
}

}  // namespace

TEST(KicadBoard, DemoBoardsReadAsKicadReadsThem) {
    // Boards of KiCad 6 (the largest, both sides, custom pads), one written
    // by a KiCad 6 pre-release and the one in KiCad 5's format.
    const char* const boards[] = {
        "video/video.kicad_pcb",
        "kit-dev-coldfire-xilinx_5213/kit-dev-coldfire-xilinx_5213.kicad_pcb",
        "stickhub/StickHub.kicad_pcb",
        "pic_programmer/pic_programmer.kicad_pcb",
        "custom_pads_test/custom_pads_test.kicad_pcb",
        "interf_u/interf_u.kicad_pcb",
        "microwave/microwave.kicad_pcb",
    };
    for (const char* board : boards) {
        SCOPED_TRACE(board);
        const nlohmann::json expected = pcbnew_reading(demo_board(board));
        ASSERT_TRUE(expected.is_object());
        const Design design = read_design_file(demo_board(board));
        const nlohmann::json& footprints = expected["footprints"];
        ASSERT_EQ(design.footprints.size(), footprints.size());
        std::size_t pads = 0;
        for (std::size_t f = 0; f < footprints.size(); ++f) {
            const Footprint& footprint = design.footprints[f];
            const nlohmann::json& want = footprints[f];
            SCOPED_TRACE(footprint.designator);
            EXPECT_EQ(footprint.designator, want["designator"]);
            EXPECT_EQ(side_key(footprint.side), want["side"]);
            EXPECT_NEAR(footprint.position.x, want["x"].get<double>(), 1e-3);
            EXPECT_NEAR(footprint.position.y, want["y"].get<double>(), 1e-3);
            ASSERT_EQ(footprint.pads.size(), want["pads"].size());
            for (std::size_t p = 0; p < footprint.pads.size(); ++p) {
                const Pad& pad = footprint.pads[p];
                const nlohmann::json& want_pad = want["pads"][p];
                EXPECT_EQ(pad.number, want_pad["number"]);
                EXPECT_EQ(kind_key(pad.kind), want_pad["kind"]) << pad.number;
                EXPECT_EQ(pad.net, want_pad["net"]) << pad.number;
                // 1 µm: what KiCad's nanometre grid and our rotation may differ by.
                EXPECT_NEAR(pad.position.x, want_pad["x"].get<double>(), 1e-3) << pad.number;
                EXPECT_NEAR(pad.position.y, want_pad["y"].get<double>(), 1e-3) << pad.number;
                ++pads;
            }
        }
        EXPECT_EQ(pads, pad_count(design));
    }
}

TEST(KicadBoard, OutlineComesFromTheBoardEdge) {
    const Design design = read_design_file(demo_board("pic_programmer/pic_programmer.kicad_pcb"));
    ASSERT_FALSE(design.outline.empty());
    double min_x = 1e9, max_x = -1e9;
    for (const Segment& segment : design.outline) {
        min_x = std::min({min_x, segment.start.x, segment.end.x});
        max_x = std::max({max_x, segment.start.x, segment.end.x});
    }
    // Every pad lies within the edge's extent.
    for (const Footprint& footprint : design.footprints)
        for (const Pad& pad : footprint.pads) {
            EXPECT_GE(pad.position.x, min_x);
            EXPECT_LE(pad.position.x, max_x);
        }
}

TEST(KicadBoard, MalformedBoardsNameWhereAndWhat) {
    const std::string header = "(kicad_pcb (version 20211014) (generator pcbnew)\n";
    const std::string footprint =
        "  (footprint \"R\" (layer \"F.Cu\") (at 10 20 90)\n"
        "    (fp_text reference \"R1\" (at 0 0) (layer \"F.SilkS\"))\n";
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"not a list", "kicad_pcb", "line 1: the file does not start with '('"},
        {"another S-expression file", "(kicad_sch (version 20211123))", "not a KiCad board"},
        {"an unclosed list", header + footprint, "line 2 is not closed"},
        {"an unclosed string", header + "  (net 1 \"GND)\n)", "a string is not closed"},
        {"text after the board", header + ")\n)", "text after the closing ')'"},
        {"a KiCad 4 board", "(kicad_pcb (version 4) (host pcbnew 4.0.7)\n)", "format version 4 is older than KiCad 5"},
        {"no version", "(kicad_pcb (host pcbnew 4.0.7)\n)", "no (version ...)"},
        {"a version beyond any date", "(kicad_pcb (version 2077777777777777777777)\n)",
         "a format version out of range"},
        {"a pad without position", header + footprint + "    (pad \"1\" smd rect (size 1 1))))",
         "kicad_pcb > footprint \"R1\" > pad \"1\" (line 4): no (at ...)"},
        {"a position that is no number", header + footprint + "    (pad \"2\" smd rect (at 1 x))))",
         "kicad_pcb > footprint \"R1\" > pad \"2\" > at (line 4): a number expected, found \"x\""},
        {"an unknown pad type", header + footprint + "    (pad \"3\" glued rect (at 1 1))))",
         "unknown pad type \"glued\""},
        {"a footprint on an inner layer", header + "  (footprint \"R\" (layer \"In1.Cu\") (at 0 0)))",
         "kicad_pcb > footprint[0] > layer (line 2): a footprint on \"In1.Cu\""},
        {"a footprint without placement", header + "  (footprint \"R\" (layer \"F.Cu\")))",
         "footprint[0] (line 2): no (at ...)"},
        {"nesting deeper than any board",
         "(kicad_pcb (version 20211014)" + std::string(200, '(') + std::string(201, ')'), "nested too deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            read_kicad_board(c.text);
            ADD_FAILURE() << "read without an error";
        } catch (const DesignError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(KicadBoard, UnknownFieldsAndLaterSyntaxAreRead) {
    // Properties instead of fp_text and nets by name, as later versions write
    // them, with fields nobody here knows.
    const Design design = read_kicad_board(
        "(kicad_pcb (version 20240108) (generator \"pcbnew\") (future_field 1 (deep \"x\"))\n"
        "  (footprint \"Lib:R\" (layer \"B.Cu\") (uuid \"u\") (at 10 20 180)\n"
        "    (property \"Reference\" \"R7\" (at 0 0 0)) (property \"Value\" \"10k\")\n"
        "    (pad \"1\" thru_hole circle (at 1 0 180) (size 1 1) (net \"VCC\") (new_pad_field yes))\n"
        "    (pad \"\" np_thru_hole circle (at 0 2))))");
    ASSERT_EQ(design.footprints.size(), 1u);
    const Footprint& footprint = design.footprints[0];
    EXPECT_EQ(footprint.designator, "R7");
    EXPECT_EQ(footprint.value, "10k");
    EXPECT_EQ(footprint.package, "Lib:R");
    EXPECT_EQ(footprint.side, Side::bottom);
    ASSERT_EQ(footprint.pads.size(), 2u);
    EXPECT_EQ(footprint.pads[0].net, "VCC");
    EXPECT_NEAR(footprint.pads[0].position.x, 9, 1e-9);
    EXPECT_NEAR(footprint.pads[0].position.y, 20, 1e-9);
    EXPECT_EQ(footprint.pads[1].kind, PadKind::unplated_hole);
    EXPECT_TRUE(footprint.pads[1].number.empty());
}
