// Board window with 5000 pin markers on a 4000 × 3000 picture: the time to
// fill the window from a board, and to zoom one wheel step and repaint.
#include "model/board.h"
#include "views/board_view.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QWheelEvent>

namespace {

constexpr int kPins = 5000;

ivora::Board large_board() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 40));
    std::vector<ivora::Pin> pins;
    pins.reserve(kPins);
    // 100 columns by 50 rows spread over the picture.
    for (int i = 0; i < kPins; ++i) pins.emplace_back(20.0 + (i % 100) * 39.5, 30.0 + (i / 100) * 59.0);
    return ivora::Board({ivora::Element(std::move(pins))}, image);
}

std::unique_ptr<ivora::BoardWidget> shown_window() {
    auto window = std::make_unique<ivora::BoardWidget>();
    window->resize(600, 600);
    window->show();
    QApplication::processEvents();
    return window;
}

void wheel(ivora::BoardView& view, int angle) {
    const QPointF position(300, 300);
    QWheelEvent event(position, view.viewport()->mapToGlobal(position.toPoint()), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

void BM_SetBoard(benchmark::State& state) {
    const ivora::Board board = large_board();
    auto window = shown_window();
    for (auto _ : state) {
        window->set_board(board);
        // In the program the event loop runs between two loads: the scene
        // indexes and paints the new markers there, outside this measure.
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["markers"] = static_cast<double>(window->workspace()->all_components().size());
}
BENCHMARK(BM_SetBoard)->Unit(benchmark::kMillisecond);

// What the operator waits for after a load: set_board and the first paint.
void BM_SetBoardAndPaint(benchmark::State& state) {
    const ivora::Board board = large_board();
    auto window = shown_window();
    for (auto _ : state) {
        window->set_board(board);
        window->workspace()->viewport()->repaint();
    }
}
BENCHMARK(BM_SetBoardAndPaint)->Unit(benchmark::kMillisecond);

// Zooms in and out by turns about the window centre so the scale stays at
// the fitted one (1.12 × 0.893), where every marker is on screen.
void BM_ZoomStepAndRepaint(benchmark::State& state) {
    auto window = shown_window();
    window->set_board(large_board());
    ivora::BoardView& view = *window->workspace();
    int step = 0;
    for (auto _ : state) {
        wheel(view, step++ % 2 == 0 ? 120 : -107);
        view.viewport()->repaint();
    }
    state.counters["scale"] = view.scale_factor();
}
BENCHMARK(BM_ZoomStepAndRepaint)->Unit(benchmark::kMillisecond);

// The same with the view zoomed in to 1:1, where only part of the board shows.
void BM_ZoomStepAndRepaintCloseUp(benchmark::State& state) {
    auto window = shown_window();
    window->set_board(large_board());
    ivora::BoardView& view = *window->workspace();
    while (view.scale_factor() < 1.0) wheel(view, 120);
    int step = 0;
    for (auto _ : state) {
        wheel(view, step++ % 2 == 0 ? 120 : -107);
        view.viewport()->repaint();
    }
}
BENCHMARK(BM_ZoomStepAndRepaintCloseUp)->Unit(benchmark::kMillisecond);

}  // namespace
