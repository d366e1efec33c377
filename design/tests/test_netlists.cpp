// IPC-D-356 netlists and placement lists: files KiCad writes for its demo
// boards compared with the boards themselves, hand-made files for what KiCad
// does not write (continued records, long net names), and malformed input.
#include "design/importers.h"
#include "kicad_reference.h"

#include <QTemporaryDir>

#include <cmath>
#include <map>

using namespace ivora::design;

namespace {

// Pads by designator and number; a number may repeat (shields, thermal pads).
std::multimap<std::pair<std::string, std::string>, const Pad*> pads_by_name(const Design& design) {
    std::multimap<std::pair<std::string, std::string>, const Pad*> pads;
    for (const Footprint& footprint : design.footprints)
        for (const Pad& pad : footprint.pads) pads.emplace(std::make_pair(footprint.designator, pad.number), &pad);
    return pads;
}

void expect_error(const std::function<void()>& read, const std::string& message) {
    try {
        read();
        ADD_FAILURE() << "read without an error";
    } catch (const DesignError& error) {
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
}

}  // namespace

TEST(Ipc356, KicadsNetlistsMatchTheirBoards) {
    QTemporaryDir dir;
    for (const char* board : {"pic_programmer/pic_programmer.kicad_pcb", "video/video.kicad_pcb"}) {
        SCOPED_TRACE(board);
        const std::string netlist_path = dir.filePath("board.d356").toStdString();
        pcbnew_reading(demo_board(board), {"--d356", netlist_path});
        const Design netlist = read_design_file(netlist_path);
        const Design design = read_design_file(demo_board(board));
        const auto board_pads = pads_by_name(design);
        // The netlist has its own origin and Y upwards, in 0.0001 inch.
        std::optional<std::pair<double, double>> offset;
        std::map<std::string, std::string> net_of_board_net;
        std::size_t records = 0;
        for (const Footprint& footprint : netlist.footprints)
            for (const Pad& pad : footprint.pads) {
                const auto [begin, end] = board_pads.equal_range({footprint.designator, pad.number});
                ASSERT_NE(begin, end) << footprint.designator << "." << pad.number;
                if (!offset) {
                    if (std::next(begin) != end) continue;
                    offset = {begin->second->position.x - pad.position.x, begin->second->position.y - pad.position.y};
                }
                // Of pads with one number, the one at this place.
                const Pad* nearest = nullptr;
                double nearest_distance = 1e9;
                for (auto it = begin; it != end; ++it) {
                    const double distance = std::hypot(it->second->position.x - pad.position.x - offset->first,
                                                       it->second->position.y - pad.position.y - offset->second);
                    if (distance < nearest_distance) {
                        nearest_distance = distance;
                        nearest = it->second;
                    }
                }
                const Pad& on_board = *nearest;
                EXPECT_NEAR(pad.position.x + offset->first, on_board.position.x, 0.0026) << footprint.designator;
                EXPECT_NEAR(pad.position.y + offset->second, on_board.position.y, 0.0026) << footprint.designator;
                EXPECT_EQ(pad.kind == PadKind::smd,
                          on_board.kind == PadKind::smd || on_board.kind == PadKind::edge_connector);
                // KiCad shortens and escapes the names, so the nets are compared as groups of pads.
                if (!on_board.net.empty()) {
                    const auto [known, added] = net_of_board_net.emplace(on_board.net, pad.net);
                    EXPECT_EQ(known->second, pad.net) << on_board.net;
                }
                ++records;
            }
        EXPECT_GT(records, 200u);
    }
}

TEST(Ipc356, ContinuedRecordsLongNamesUnitsAndSides) {
    // Columns as the standard lays them out: code 1-3, net 4-17, designator
    // 21-26, "-" 27, pin 28-31, drill 33-38, access 39-41, X 42-49, Y 50-57.
    auto record = [](const std::string& code, const std::string& net, const std::string& designator,
                     const std::string& pin, const std::string& rest) {
        auto field = [](std::string text, std::size_t width) {
            text.resize(width, ' ');
            return text;
        };
        return field(code, 3) + field(net, 14) + "   " + field(designator, 6) + (pin.empty() ? " " : "-") +
               field(pin, 4) + " " + rest + "\n";
    };
    // The second record's access and position come on its continuation line.
    const std::string text =
        "C  hand-made test netlist\n"
        "P  JOB   TEST\n"
        "P  UNITS CUST 1\n"
        "P  NNAME1     SUPPLY_RAIL_FOR_THE_ANALOG_PART\n" +
        record("317", "NNAME1", "J1", "1", "D0800PA00X+010000Y-020000X1500Y1500R000S0") +
        record("327", "GND", "U1", "14", "") + std::string(38, ' ').replace(0, 3, "027") +
        "A02X+012500Y-021000X0600Y1200R090S2\n" +
        record("317", "N/C", "J1", "2", "D0800PA00X+012540Y-020000X1500Y1500R000S0") +
        record("367", "", "H1", "", "D3200UA00X+000000Y+000000") +
        record("317", "GND", "VIA", "", "D0400PA00X+001000Y-001000") + "999\n" +
        record("317", "IGNORED", "X1", "1", "D0800PA00X+000000Y+000000");
    const Design design = read_ipc356(text);
    const auto pads = pads_by_name(design);
    ASSERT_EQ(design.footprints.size(), 3u);
    auto pad = [&](const char* designator, const char* number) { return *pads.find({designator, number})->second; };
    const Pad& supply = pad("J1", "1");
    EXPECT_EQ(supply.net, "SUPPLY_RAIL_FOR_THE_ANALOG_PART");
    EXPECT_EQ(supply.kind, PadKind::through_hole);
    EXPECT_DOUBLE_EQ(supply.position.x, 10.0);
    EXPECT_DOUBLE_EQ(supply.position.y, 20.0);
    const Pad& ground = pad("U1", "14");
    EXPECT_EQ(ground.kind, PadKind::smd);
    EXPECT_DOUBLE_EQ(ground.position.x, 12.5);
    EXPECT_DOUBLE_EQ(ground.position.y, 21.0);
    EXPECT_EQ(design.footprints[1].side, Side::bottom);
    EXPECT_TRUE(pad("J1", "2").net.empty());
    EXPECT_EQ(pad("H1", "").kind, PadKind::unplated_hole);
}

TEST(Placement, KicadsListsMatchTheBoard) {
    QTemporaryDir dir;
    const std::string pos = dir.filePath("video.pos").toStdString();
    const std::string csv = dir.filePath("video.csv").toStdString();
    const nlohmann::json expected = pcbnew_reading(demo_board("video/video.kicad_pcb"), {"--pos", pos, "--csv", csv});
    std::map<std::string, const nlohmann::json*> by_designator;
    for (const nlohmann::json& footprint : expected["footprints"])
        by_designator[footprint["designator"].get<std::string>()] = &footprint;
    for (const std::string& path : {pos, csv}) {
        SCOPED_TRACE(path);
        const Design design = read_design_file(path);
        // KiCad leaves out footprints marked as not placed by machine.
        EXPECT_GT(design.footprints.size(), 180u);
        // KiCad's lists count from the board origin, the board from the page corner.
        const nlohmann::json& first = *by_designator.at(design.footprints[0].designator);
        const double dx = first["x"].get<double>() - design.footprints[0].position.x;
        const double dy = first["y"].get<double>() - design.footprints[0].position.y;
        std::size_t bottom = 0;
        for (const Footprint& footprint : design.footprints) {
            ASSERT_TRUE(by_designator.count(footprint.designator)) << footprint.designator;
            const nlohmann::json& want = *by_designator.at(footprint.designator);
            EXPECT_EQ(side_key(footprint.side), want["side"]) << footprint.designator;
            EXPECT_TRUE(footprint.pads.empty());
            EXPECT_FALSE(footprint.package.empty());
            EXPECT_NEAR(footprint.position.x + dx, want["x"].get<double>(), 1e-3) << footprint.designator;
            EXPECT_NEAR(footprint.position.y + dy, want["y"].get<double>(), 1e-3) << footprint.designator;
            bottom += footprint.side == Side::bottom;
        }
        EXPECT_GT(bottom, 50u);
    }
}

TEST(Placement, CommonColumnNamesUnitsAndQuotes) {
    const Design design = read_placement(
        "Designator;Comment;Layer;Footprint;Center-X(mm);Center-Y(mm);Rotation;Extra\r\n"
        "\"U1\";\"MCU; 48 pins\";TopLayer;QFN48;10.5mm;-20mm;90;whatever\r\n"
        "R2;10k;BottomLayer;0603;0.5in;1in;180;\r\n");
    ASSERT_EQ(design.footprints.size(), 2u);
    EXPECT_EQ(design.footprints[0].value, "MCU; 48 pins");
    EXPECT_EQ(design.footprints[0].package, "QFN48");
    EXPECT_DOUBLE_EQ(design.footprints[0].position.x, 10.5);
    EXPECT_DOUBLE_EQ(design.footprints[0].position.y, 20.0);
    EXPECT_DOUBLE_EQ(design.footprints[0].rotation, 90.0);
    EXPECT_EQ(design.footprints[1].side, Side::bottom);
    EXPECT_DOUBLE_EQ(design.footprints[1].position.x, 12.7);
    EXPECT_DOUBLE_EQ(design.footprints[1].position.y, -25.4);
}

TEST(Netlists, MalformedInputNamesTheLine) {
    const struct {
        const char* what;
        std::function<Design()> read;
        const char* message;
    } cases[] = {
        {"a netlist without test records", [] { return read_ipc356("P  UNITS CUST 0\n999\n"); }, "no test records"},
        {"an unknown record", [] { return read_ipc356("P  UNITS CUST 0\nX12 what\n"); }, "line 2: unknown record type"},
        {"unknown units", [] { return read_ipc356("P  UNITS FURLONGS\n"); }, "line 1: unknown units \"FURLONGS\""},
        {"a coordinate that is no number",
         [] { return read_ipc356("317GND              C1    -2    D0472PA00X+00a157Y+029450\n"); },
         "line 1: column 42: the X coordinate \"X+00a157\" is not a number"},
        {"a record cut short", [] { return read_ipc356("317GND              C1    -2    D0472PA00\n"); },
         "line 1: column 42: 'X' and a coordinate expected"},
        {"a bad access code", [] { return read_ipc356("317GND              C1    -2    D0472PB00X+000157Y+029450\n"); },
         "line 1: column 39: an access code"},
        {"a continuation first", [] { return read_ipc356("027   A01X+000000Y+000000\n"); },
         "a continuation record without a record before it"},
        {"a list without header", [] { return read_placement("U1,1,2\n"); }, "line 1: no header naming"},
        {"an empty list", [] { return read_placement("## nothing\n"); }, "no header naming"},
        {"a row cut short", [] { return read_placement("Ref,X,Y,Side\nU1,1\n"); }, "line 2: 4 columns expected"},
        {"a coordinate that is no number", [] { return read_placement("Ref,X,Y\nU1,1,two\n"); },
         "line 2: the Y \"two\" is not a number"},
        {"an unknown side", [] { return read_placement("Ref,X,Y,Side\nU1,1,2,inner\n"); },
         "line 2: the side \"inner\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_error([&] { c.read(); }, c.message);
    }
    QTemporaryDir dir;
    expect_error([&] { read_design_file(dir.filePath("missing.kicad_pcb").toStdString()); }, "Cannot read");
}
