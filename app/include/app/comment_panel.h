// The pin comment of the main window: the form's comment field and its save
// button in their dock, beside the results while testing. The field shows
// the current pin's comment while a plan is walked and keeps it, as an
// undoable edit, with the button, Return, or when another pin is shown: a
// comment typed is never dropped.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>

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
    void _keep_typed();

    BenchSession& _session;
    QLineEdit* _field;
    QDockWidget* _dock;
    // The pin whose comment the field shows (-1: none), in a plan of that many pins, and its text then.
    int _pin = -1;
    std::size_t _pin_count = 0;
    QString _shown;
};

}  // namespace ivora
