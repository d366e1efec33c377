// The score of the main window: the big coloured percentage of the form's
// score label, following the scores shown (live, or a held record's), the
// threshold and the connection (in test mode in the colour of the verdict the
// current pin would get, pass, suspect or fail); with hands-free probing, the
// steadiness bar under it and the probe's state in the status bar.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QStatusBar;

namespace ivora {

class AutoProbe;
class BenchSession;
class DisplayedCurves;
class ScoreWrapper;
class SteadinessIndicator;

class ScorePanel : public QObject {
    Q_OBJECT

public:
    // Over `score_label` (not owned), showing the score of `displayed`;
    // `session` and `displayed` outlive the panel.
    ScorePanel(QLabel& score_label, BenchSession& session, const DisplayedCurves& displayed);
    ~ScorePanel() override;

    // "55%", or "-" without a score.
    QString score_text() const;
    // The steadiness bar and the state in `status_bar` while `probe` (not
    // owned, outliving the panel) is on.
    // `measure_open` takes the open curve of the present settings.
    void attach_auto_probe(AutoProbe& probe, QStatusBar& status_bar, QAction& measure_open);
    SteadinessIndicator* steadiness_indicator() const { return _steadiness; }

private:
    void _show_auto_probe_state();

    QLabel& _label;
    std::unique_ptr<ScoreWrapper> _score;
    AutoProbe* _auto_probe = nullptr;
    SteadinessIndicator* _steadiness = nullptr;
    QLabel* _contact_state = nullptr;
};

}  // namespace ivora
