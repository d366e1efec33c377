// The pin comment panel over the form's comment dock.
#include "app/comment_panel.h"

#include "measurement/measurement_plan.h"
#include "session/bench_session.h"
#include "session/plan_editor.h"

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
    connect(window.findChild<QPushButton*>("save_comment_push_button"), &QPushButton::clicked, this,
            &CommentPanel::_keep_typed);
    connect(_field, &QLineEdit::returnPressed, this, &CommentPanel::_keep_typed);
    connect(&session, &BenchSession::current_pin_changed, this, &CommentPanel::_show_current_pin);
    const auto show_for_mode = [this](WorkMode mode) {
        _keep_typed();
        _field->setEnabled(mode != WorkMode::compare);
    };
    connect(&session, &BenchSession::work_mode_changed, this, show_for_mode);
    show_for_mode(session.work_mode().value_or(WorkMode::compare));
}

QString CommentPanel::text() const {
    return _field->text();
}

void CommentPanel::_keep_typed() {
    const QString typed = _field->text();
    const MeasurementPlan& plan = _session.plan();
    // After a plan edit the number may name another pin: nothing is written to it then.
    if (_pin < 0 || typed == _shown || plan.pin_count() != _pin_count || _pin >= int(plan.pin_count())) return;
    _shown = typed;  // the edit shows the pins again, which must not keep it twice
    _session.plan_editor().set_comment(_pin, typed.toStdString());
}

void CommentPanel::_show_current_pin() {
    _keep_typed();
    if (_session.work_mode() == WorkMode::compare) return;
    const MeasurementPlan& plan = _session.plan();
    const bool has_pin = plan.pin_count() > 0;
    _shown = has_pin ? QString::fromStdString(plan.get_current_pin().comment.value_or("")) : QString();
    _pin = has_pin ? plan.get_current_index() : -1;
    _pin_count = plan.pin_count();
    _field->setText(_shown);
}

}  // namespace ivora
