// The plot menu's commands on the loop, the plot and the bench's settings.
#include "app/curve_controls.h"

#include "app/action_set.h"
#include "session/bench_loop.h"
#include "session/bench_settings.h"
#include "views/ivc_viewer.h"

#include <QAction>

namespace ivora {

CurveControls::CurveControls(const ActionSet& actions, BenchLoop& loop, BenchSettings& settings, IvcViewer& plot)
    : QObject(&plot) {
    connect(actions.action("add_cursor_action"), &QAction::toggled, this, [&actions, &plot](bool on) {
        if (on) actions.action("remove_cursor_action")->setChecked(false);
        plot.set_state_adding_cursor(on);
    });
    connect(actions.action("remove_cursor_action"), &QAction::toggled, this, [&actions, &plot](bool on) {
        if (on) actions.action("add_cursor_action")->setChecked(false);
        plot.set_state_removing_cursor(on);
    });
    connect(actions.action("freeze_curve_a_action"), &QAction::toggled, &loop,
            [&loop](bool on) { loop.freeze(0, on); });
    connect(actions.action("freeze_curve_b_action"), &QAction::toggled, &loop,
            [&loop](bool on) { loop.freeze(1, on); });
    const char* const hide_actions[] = {"hide_curve_a_action", "hide_curve_b_action"};
    for (std::size_t curve : {0, 1}) {
        connect(actions.action(hide_actions[curve]), &QAction::toggled, &settings,
                [&settings, curve](bool hidden) { settings.set_curve_hidden(curve, hidden); });
    }
    connect(&settings, &BenchSettings::curve_hidden_changed, this,
            [&actions, hide_actions](std::size_t curve, bool hidden) {
                actions.action(hide_actions[curve])->setChecked(hidden);
            });
    if (loop.measurer_count() < 2) {
        actions.action("freeze_curve_b_action")->setEnabled(false);
        actions.action("hide_curve_b_action")->setEnabled(false);
    }
    QAction* sound = actions.action("sound_enabled_action");
    connect(sound, &QAction::toggled, &loop, &BenchLoop::set_sound_enabled);
    connect(&loop, &BenchLoop::sound_enabled_changed, sound, &QAction::setChecked);
    loop.set_sound_enabled(sound->isChecked());
}

}  // namespace ivora
