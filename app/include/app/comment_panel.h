// The pin comment of the main window: the form's comment field and its save
// button in their dock. The field shows the current pin's comment while a
// plan is walked, saves it with the button or Return, and the dock gives way
// to the results while testing (both at once pushed the status bar off a
// 768-pixel screen).
#pragma once

#include <QObject>
#include <QString>

class QDockWidget;
class QLineEdit;
class QMainWindow;

namespace ivora {

class BenchSession;

class CommentPanel : public QObject {
    Q_OBJECT

public:
    // Over the comment widgets of `window`'s form; `session` outlives the panel.
    CommentPanel(QMainWindow& window, BenchSession& session);

    QLineEdit* field() const { return _field; }
    QString text() const;

private:
    void _show_current_pin();

    BenchSession& _session;
    QLineEdit* _field;
    QDockWidget* _dock;
};

}  // namespace ivora
