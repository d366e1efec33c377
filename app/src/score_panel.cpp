// The score with its steadiness bar.
#include "app/score_panel.h"

#include "feedback/score_wrapper.h"
#include "measurement/verdict_rule.h"
#include "model/board_picture.h"
#include "session/auto_probe.h"
#include "session/bench_session.h"
#include "session/displayed_curves.h"
#include "views/steadiness_indicator.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

namespace ivora {

ScorePanel::ScorePanel(QLabel& score_label, BenchSession& session, const DisplayedCurves& displayed)
    : QObject(&score_label), _label(score_label), _score(std::make_unique<ScoreWrapper>(&score_label)) {
    BenchLoop& loop = session.loop();
    connect(&displayed, &DisplayedCurves::changed, this, [this, &session, &displayed] {
        const std::optional<double> score = displayed.score();
        if (!score) return _score->set_dummy_score();
        // Testing, the score reads as the verdict recording it would give, in the verdict's colour.
        if (session.work_mode() == WorkMode::test && session.plan().pin_count() > 0) {
            const auto pin = static_cast<std::size_t>(session.plan().get_current_index());
            return _score->set_score(*score, verdict_colour(verdict_of(score, session.test_run().thresholds_of(pin))));
        }
        _score->set_score(*score);
    });
    connect(&loop, &BenchLoop::connection_changed, this, [this](bool connected) {
        if (!connected) _score->set_dummy_score();
    });
    connect(&session, &BenchSession::threshold_changed, this,
            [this](double threshold) { _score->set_threshold(threshold); });
    _score->set_threshold(session.threshold());
    _score->fix_label_size();
    // Of fixed size, the label no longer spans the dock: centred, its text stays where it was.
    if (QLayout* layout = score_label.parentWidget() ? score_label.parentWidget()->layout() : nullptr)
        layout->setAlignment(&score_label, Qt::AlignHCenter);
}

ScorePanel::~ScorePanel() = default;

QString ScorePanel::score_text() const {
    return _score->get_score();
}

void ScorePanel::attach_auto_probe(AutoProbe& probe, QStatusBar& status_bar, QAction& measure_open) {
    _auto_probe = &probe;
    auto* layout = qobject_cast<QBoxLayout*>(_label.parentWidget()->layout());
    _steadiness = new SteadinessIndicator(_label.parentWidget());
    _steadiness->setObjectName("steadiness_indicator");
    layout->insertWidget(layout->indexOf(&_label) + 1, _steadiness);
    _contact_state = new QLabel(&status_bar);
    _contact_state->setObjectName("contact_state_label");
    status_bar.addPermanentWidget(_contact_state);
    connect(&probe, &AutoProbe::state_changed, this, &ScorePanel::_show_auto_probe_state);
    _show_auto_probe_state();
    measure_open.setEnabled(true);
    connect(&measure_open, &QAction::triggered, &probe, [&probe, &status_bar] {
        probe.measure_open_curve();
        status_bar.showMessage(QCoreApplication::translate("t", "Поднимите щуп: измеряется обрыв при этих настройках"));
    });
    connect(&probe, &AutoProbe::open_curve_measured, &status_bar, [&status_bar] {
        status_bar.showMessage(QCoreApplication::translate("t", "Обрыв при этих настройках измерен"), 5000);
    });
}

void ScorePanel::_show_auto_probe_state() {
    const bool on = _auto_probe->enabled();
    _steadiness->setVisible(on);
    _contact_state->setVisible(on);
    const bool counting_down = _auto_probe->open_hold_left().has_value();
    _steadiness->set_state(_auto_probe->fill(), _auto_probe->waiting_for_lift(), counting_down);
    // The countdown in the bar's colour, so that the status bar says which wait it is.
    _contact_state->setStyleSheet(
        counting_down ? QString("color: %1").arg(SteadinessIndicator::open_hold_colour().name()) : QString());
    _contact_state->setText(QCoreApplication::translate("t", "Авто: %1").arg(_auto_probe->status_text()));
}

}  // namespace ivora
