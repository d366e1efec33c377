// The main window's layout between runs, kept in the window's own store: its
// size and place, its docks (QMainWindow's state, saved with a version so
// that a state an older build wrote still loads) and the sizes the results
// take in test mode, where alone they show. Once the window is shown, a
// floating dock comes back on a screen and above the window.
#pragma once

#include <QObject>
#include <QRect>
#include <QVector>

#include <optional>

class QMainWindow;
class QSettings;

namespace ivora {

class ResultsDock;

// The window's place on first start in the `available` room of its screen:
// most of it, so that a 1366×768 screen has the tool bars in one row and the
// results some rows, and no larger than a bench needs on a big screen.
QRect first_window_geometry(const QRect& available);

// Where a floating dock with the frame `frame` goes so that the operator sees
// and reaches it: left where it is while one of `screens` holds it whole;
// else moved (and shrunk to fit) into the screen holding most of it, or, on
// none of them (a screen since removed), over the middle of `window`.
QRect frame_on_screens(const QRect& frame, const QVector<QRect>& screens, const QRect& window);

class WindowLayout : public QObject {
    Q_OBJECT

public:
    // Version 1 keeps the results' test-mode sizes beside the state.
    static constexpr int state_version = 1;

    // Restores `window`'s geometry, docks and the results' test-mode sizes
    // from `store`; `window`, `results` and `store` outlive the layout, which
    // becomes the window's child.
    WindowLayout(QMainWindow& window, ResultsDock& results, QSettings& store);

    // The version of the state restored, or nothing when none was.
    std::optional<int> restored_version() const { return _restored_version; }
    void save() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _bring_floating_docks_back();

    QMainWindow& _window;
    ResultsDock& _results;
    QSettings& _store;
    std::optional<int> _restored_version;
};

}  // namespace ivora
