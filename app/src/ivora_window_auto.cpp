// Main window: hands-free probing, its toggle, the steadiness bar and the state.
#include "app/ivora_window.h"

#include "app/action_set.h"
#include "session/auto_probe.h"
#include "views/steadiness_indicator.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

namespace ivora {

void IvoraWindow::attach_auto_probe(AutoProbe& probe) {
    _auto_probe = &probe;
    QAction* toggle = auto_mode_action();
    toggle->setEnabled(true);
    toggle->setChecked(probe.enabled());
    connect(toggle, &QAction::toggled, &probe, &AutoProbe::set_enabled);
    _create_steadiness_feedback();
    connect(&probe, &AutoProbe::state_changed, this, &IvoraWindow::_show_auto_probe_state);
    connect(&probe, &AutoProbe::enabled_changed, toggle, &QAction::setChecked);
    connect(&probe, &AutoProbe::all_pins_recorded, this, [this] {
        statusBar()->showMessage(QCoreApplication::translate("t", "Все выводы записаны, авторежим выключен"), 10000);
    });
    _show_auto_probe_state();
}

QAction* IvoraWindow::auto_mode_action() const {
    return _action("auto_mode_action");
}

void IvoraWindow::_create_steadiness_feedback() {
    auto* score = findChild<QLabel*>("score_label");
    auto* layout = qobject_cast<QBoxLayout*>(score->parentWidget()->layout());
    _steadiness = new SteadinessIndicator(score->parentWidget());
    _steadiness->setObjectName("steadiness_indicator");
    layout->insertWidget(layout->indexOf(score) + 1, _steadiness);
    _contact_state_label = new QLabel(this);
    _contact_state_label->setObjectName("contact_state_label");
    statusBar()->addPermanentWidget(_contact_state_label);
}

void IvoraWindow::_show_auto_probe_state() {
    const bool on = _auto_probe->enabled();
    _steadiness->setVisible(on);
    _contact_state_label->setVisible(on);
    _steadiness->set_state(_auto_probe->fill(), _auto_probe->waiting_for_lift());
    _contact_state_label->setText(
        QCoreApplication::translate("t", "Авто: %1").arg(AutoProbe::state_text(_auto_probe->state())));
}

}  // namespace ivora
