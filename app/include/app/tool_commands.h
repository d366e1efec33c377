// The service commands of the main window: the optimal-settings search (the
// same action stops it), a screenshot of the window as PNG, and the about box.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QWidget;

namespace ivora {

class ActionSet;
class BenchLoop;

class ToolCommands : public QObject {
    Q_OBJECT

public:
    // `window` (whose title the about box shows and whose picture a
    // screenshot takes) and `loop` outlive the commands.
    ToolCommands(QWidget& window, BenchLoop& loop, const ActionSet& actions);

    // "ivora_2021-03-05_14-07-09.png" for that local time.
    static QString screenshot_file_name(const QDateTime& time);

private:
    void _search_optimal();
    void _save_screenshot();
    void _about();

    QWidget& _window;
    BenchLoop& _loop;
};

}  // namespace ivora
