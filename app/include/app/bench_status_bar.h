// The main window's status bar: the device, the board file and the position
// of the current pin stay on its right, and in test mode the count of the
// plan's blind pins (references that cannot tell a 50 % change of their part
// or read as open or short); save, calibration and search report their
// completion as messages, cut to the room left of them (the whole text in the
// tool-tip); a running optimal-settings search shows its progress with a
// button to cancel it.
#pragma once

#include <QStatusBar>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ivora {

class BenchSession;

class BenchStatusBar : public QStatusBar {
    Q_OBJECT

public:
    // How long a completion message stays.
    static constexpr int message_ms = 5000;

    explicit BenchStatusBar(QWidget* parent = nullptr);

    // Shows the session's device, board file, current pin, search and
    // recorded pins from now on; `session` outlives the bar.
    void follow(BenchSession& session);

    void show_device(const QString& description);
    void show_board(const std::optional<QString>& path);
    // `index` counts from 0 as the pin field does: "Точка 4 (всего 40)", or
    // "Точек нет" for an empty plan.
    void show_pin(int index, int count);
    void show_search_progress(int trials_done, int trial_count);
    void hide_search_progress();

    static QString pin_text(int index, int count);
    // "слепые точки: 3", the pins' numbers in the tip; nothing shown for none.
    void show_blind_pins(const std::vector<int>& pins);
    QLabel* pin_label() const { return _pin; }
    QLabel* blind_label() const { return _blind; }
    // Where a message shows: as much of it as fits beside the other widgets.
    QLabel* message_label() const { return _message; }
    QPushButton* cancel_search_button() const { return _cancel_search; }

signals:
    void cancel_search_requested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _message = nullptr;
    QLabel* _device = nullptr;
    QLabel* _board = nullptr;
    QLabel* _pin = nullptr;
    QLabel* _blind = nullptr;
    bool _blind_pending = false;  // a count is due in the next event-loop pass
    QProgressBar* _search_progress = nullptr;
    QPushButton* _cancel_search = nullptr;
};

}  // namespace ivora
