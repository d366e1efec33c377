// Board view with 1000 to 20,000 pin markers on a 4000 × 3000 picture: the
// time to fill the view from a board, to zoom one wheel step and repaint, and
// to move to the next pin and repaint.
#include "model/board.h"
#include "views/board_view.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// `count` pins on an even grid over the picture, in rows.
ivora::Board large_board(int count) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 40));
    const int columns = static_cast<int>(std::ceil(std::sqrt(count * double(kWidth) / kHeight)));
    const int rows = (count + columns - 1) / columns;
    std::vector<ivora::Pin> pins;
    pins.reserve(count);
    for (int i = 0; i < count; ++i)
        pins.emplace_back((0.5 + i % columns) * kWidth / columns, (0.5 + i / columns) * kHeight / rows);
    return ivora::Board({ivora::Element(std::move(pins))}, image);
}

std::unique_ptr<ivora::BoardWidget> shown_window(int count) {
    auto window = std::make_unique<ivora::BoardWidget>();
    window->resize(600, 600);
    window->show();
    QApplication::processEvents();
    window->set_board(large_board(count));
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
    const ivora::Board board = large_board(static_cast<int>(state.range(0)));
    auto window = shown_window(1);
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

// Zooms in and out by turns about the window centre so the scale stays at
// the fitted one (1.12 × 0.893), where every marker is on screen.
void BM_ZoomStepAndRepaint(benchmark::State& state) {
    auto window = shown_window(static_cast<int>(state.range(0)));
    ivora::BoardView& view = *window->workspace();
    int step = 0;
    for (auto _ : state) {
        wheel(view, step++ % 2 == 0 ? 120 : -107);
        view.viewport()->repaint();
    }
    state.counters["scale"] = view.scale_factor();
}

// The same with the view zoomed in to 1:1, where only part of the board shows.
void BM_ZoomStepAndRepaintCloseUp(benchmark::State& state) {
    auto window = shown_window(static_cast<int>(state.range(0)));
    ivora::BoardView& view = *window->workspace();
    while (view.scale_factor() < 1.0) wheel(view, 120);
    int step = 0;
    for (auto _ : state) {
        wheel(view, step++ % 2 == 0 ? 120 : -107);
        view.viewport()->repaint();
    }
}

// Moving to the next pin as the window does, with the view zoomed in so that
// the view follows the pin now and then.
void BM_PinChangeAndRepaint(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto window = shown_window(count);
    ivora::BoardView& view = *window->workspace();
    while (view.scale_factor() < 1.0) wheel(view, 120);
    int pin = 0;
    for (auto _ : state) {
        view.select_point(pin++ % count);
        view.viewport()->repaint();
    }
}

void marker_counts(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SetBoard)->Apply(marker_counts);
BENCHMARK(BM_ZoomStepAndRepaint)->Apply(marker_counts);
BENCHMARK(BM_ZoomStepAndRepaintCloseUp)->Apply(marker_counts);
BENCHMARK(BM_PinChangeAndRepaint)->Apply(marker_counts);

}  // namespace
