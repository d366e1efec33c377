// The main window's layout between runs and its floating docks once shown.
#include "app/window_layout.h"

#include "app/results_dock.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace ivora {

namespace {

constexpr int first_width_limit = 1600;
constexpr int first_height_limit = 1000;

int overlap_area(const QRect& a, const QRect& b) {
    const QRect overlap = a.intersected(b);
    return overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
}

// The screen holding most of `frame`, or nothing when none holds any of it.
std::optional<QRect> screen_holding(const QRect& frame, const QVector<QRect>& screens) {
    std::optional<QRect> best;
    int best_area = 0;
    for (const QRect& screen : screens) {
        const int area = overlap_area(screen, frame);
        if (area > best_area) {
            best = screen;
            best_area = area;
        }
    }
    return best;
}

}  // namespace

QRect first_window_geometry(const QRect& available) {
    // Room left for the frame the window manager adds: a title bar above, borders around.
    const QSize size(std::min(available.width() - 32, first_width_limit),
                     std::min(available.height() - 64, first_height_limit));
    QRect geometry(QPoint(0, 0), size);
    geometry.moveCenter(available.center());
    return geometry;
}

QRect frame_on_screens(const QRect& frame, const QVector<QRect>& screens, const QRect& window) {
    if (screens.isEmpty()) return frame;
    for (const QRect& screen : screens) {
        if (screen.contains(frame)) return frame;
    }
    QRect placed = frame;
    std::optional<QRect> target = screen_holding(frame, screens);
    if (!target) {
        placed.moveCenter(window.center());
        target = screen_holding(window, screens).value_or(screens.front());
    }
    placed.setSize(placed.size().boundedTo(target->size()));
    placed.moveLeft(std::clamp(placed.left(), target->left(), target->right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), target->top(), target->bottom() - placed.height() + 1));
    return placed;
}

WindowLayout::WindowLayout(QMainWindow& window, ResultsDock& results, QSettings& store)
    : QObject(&window), _window(window), _results(results), _store(store) {
    window.restoreGeometry(store.value("main_window/geometry").toByteArray());
    const QByteArray state = store.value("main_window/state").toByteArray();
    // An older state carries its own version and loads as it is; what it
    // lacks keeps its defaults.
    for (int version = state_version; version >= 0 && !state.isEmpty(); --version) {
        if (window.restoreState(state, version)) {
            _restored_version = version;
            break;
        }
    }
    if (store.contains("main_window/results_height")) {
        TestModeDockSizes sizes;
        sizes.results_share = store.value("main_window/results_share", sizes.results_share).toDouble();
        sizes.height = store.value("main_window/results_height").toInt();
        results.set_test_mode_sizes(sizes);
    }
    window.installEventFilter(this);
    if (window.isVisible()) QTimer::singleShot(0, this, &WindowLayout::_bring_floating_docks_back);
}

void WindowLayout::save() const {
    _store.setValue("main_window/geometry", _window.saveGeometry());
    _store.setValue("main_window/state", _window.saveState(state_version));
    const TestModeDockSizes sizes = _results.test_mode_sizes();
    _store.setValue("main_window/results_share", sizes.results_share);
    _store.setValue("main_window/results_height", sizes.height);
}

bool WindowLayout::eventFilter(QObject* watched, QEvent* event) {
    // After the window manager has mapped the window: a dock restored
    // floating before that may lie under it, or on a screen no longer there.
    if (watched == &_window && event->type() == QEvent::Show && !event->spontaneous())
        QTimer::singleShot(0, this, &WindowLayout::_bring_floating_docks_back);
    return QObject::eventFilter(watched, event);
}

void WindowLayout::_bring_floating_docks_back() {
    QVector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    for (QDockWidget* dock : _window.findChildren<QDockWidget*>()) {
        if (!dock->isFloating() || !dock->isVisible()) continue;
        const QRect frame = dock->frameGeometry();
        const QRect placed = frame_on_screens(frame, screens, _window.frameGeometry());
        if (placed != frame) {
            dock->resize(dock->size() - (frame.size() - placed.size()));
            dock->move(placed.topLeft());
        }
        dock->raise();
    }
}

}  // namespace ivora
