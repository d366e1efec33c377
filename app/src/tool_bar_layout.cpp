// The tool bars' placement by width, and its application to a window.
#include "app/tool_bar_layout.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>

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

namespace {

void set_tool_button_style(QToolBar* tool_bar, Qt::ToolButtonStyle style) {
    tool_bar->setToolButtonStyle(style);
    tool_bar->layout()->invalidate();  // its size hint is cached until the next layout pass
}

int width_in_style(QToolBar* tool_bar, Qt::ToolButtonStyle style) {
    set_tool_button_style(tool_bar, style);
    return tool_bar->sizeHint().width();
}

}  // namespace

void fit_tool_bars(QMainWindow& window, int width) {
    QList<QToolBar*> tool_bars;
    for (QToolBar* tool_bar : window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (window.toolBarArea(tool_bar) == Qt::TopToolBarArea) tool_bars << tool_bar;
    }
    std::vector<ToolBarWidths> widths;
    for (QToolBar* tool_bar : tool_bars) {
        window.removeToolBarBreak(tool_bar);
        widths.push_back(
            {width_in_style(tool_bar, Qt::ToolButtonIconOnly), width_in_style(tool_bar, Qt::ToolButtonTextBesideIcon)});
    }
    const std::vector<ToolBarPlacement> placements = place_tool_bars(width, widths);
    for (int i = 0; i < tool_bars.size(); ++i) {
        set_tool_button_style(tool_bars[i],
                              placements[i].texts ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        if (placements[i].new_row) window.insertToolBarBreak(tool_bars[i]);
    }
}

ToolBarFitter::ToolBarFitter(QMainWindow& window) : QObject(&window), _window(window) {
    window.installEventFilter(this);
}

bool ToolBarFitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &_window) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        fit_tool_bars(_window, static_cast<QResizeEvent*>(event)->size().width());
    } else if (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange) {
        QTimer::singleShot(0, this, [this] { fit_tool_bars(_window, _window.width()); });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ivora
