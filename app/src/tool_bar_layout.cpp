// The tool bars' placement by width.
#include "app/tool_bar_layout.h"

namespace ivora {

namespace {

// Icons only, each bar after the last one in its row while it fits; a bar
// wider than the whole width still gets a row of its own.
void wrap(int available_width, const std::vector<ToolBarWidths>& bars, std::vector<ToolBarPlacement>& placements) {
    int row = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (row > 0 && row + bars[i].icons_only > available_width) {
            placements[i].new_row = true;
            row = 0;
        }
        row += bars[i].icons_only;
    }
}

}  // namespace

std::vector<ToolBarPlacement> place_tool_bars(int available_width, const std::vector<ToolBarWidths>& bars) {
    std::vector<ToolBarPlacement> placements(bars.size());
    int row = 0;
    for (const ToolBarWidths& bar : bars) row += bar.icons_only;
    if (row > available_width) {
        wrap(available_width, bars, placements);
        return placements;
    }
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const int with_texts = row - bars[i].icons_only + bars[i].with_texts;
        if (with_texts > available_width) break;
        placements[i].texts = true;
        row = with_texts;
    }
    return placements;
}

}  // namespace ivora
