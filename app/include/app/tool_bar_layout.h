// Where the tool bars of the window's top row go for a given width. No button
// may move behind an overflow chevron: the bars wrap into further rows when
// even their icons do not fit in one; otherwise texts go beside the icons, one
// bar after another from the first on, while everything still fits in the row.
#pragma once

#include <QObject>

#include <vector>

class QMainWindow;

namespace ivora {

struct ToolBarWidths {
    int icons_only = 0;
    int with_texts = 0;
};

struct ToolBarPlacement {
    bool texts = false;    // texts beside the icons
    bool new_row = false;  // the bar starts a row below the bars before it
};

// One placement per bar, in the order of `bars`.
std::vector<ToolBarPlacement> place_tool_bars(int available_width, const std::vector<ToolBarWidths>& bars);

// Applies place_tool_bars to the bars of `window`'s top row for its new `width`.
void fit_tool_bars(QMainWindow& window, int width);

// Keeps the bars of `window`'s top row fitted to its width: at each resize,
// and again once the window is shown or maximized, when the bars have the
// sizes of the shown window (a window restored maximized may be given its
// full width before it is shown and never be resized after).
class ToolBarFitter : public QObject {
public:
    // Becomes `window`'s child.
    explicit ToolBarFitter(QMainWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& _window;
};

}  // namespace ivora
