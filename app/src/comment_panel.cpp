// The pin comment panel over the form's comment dock.
#include "app/comment_panel.h"

#include "session/bench_session.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace ivora {

CommentPanel::CommentPanel(QMainWindow& window, BenchSession& session)
    : QObject(&window),
      _session(session),
      _field(window.findChild<QLineEdit*>("line_comment_pin")),
      _dock(window.findChild<QDockWidget*>("comment_dock_widget")) {
    const auto save = [this] { _session.set_comment(_field->text().toStdString()); };
    connect(window.findChild<QPushButton*>("save_comment_push_button"), &QPushButton::clicked, this, save);
    connect(_field, &QLineEdit::returnPressed, this, save);
    connect(&session, &BenchSession::current_pin_changed, this, &CommentPanel::_show_current_pin);
    const auto show_for_mode = [this](WorkMode mode) {
        _field->setEnabled(mode != WorkMode::compare);
        _dock->setVisible(mode != WorkMode::test);
    };
    connect(&session, &BenchSession::work_mode_changed, this, show_for_mode);
    show_for_mode(session.work_mode().value_or(WorkMode::compare));
}

QString CommentPanel::text() const {
    return _field->text();
}

void CommentPanel::_show_current_pin() {
    if (_session.work_mode() == WorkMode::compare) return;
    const auto& plan = _session.plan();
    _field->setText(plan.pin_count() > 0 ? QString::fromStdString(plan.get_current_pin().comment.value_or(""))
                                         : QString());
}

}  // namespace ivora
