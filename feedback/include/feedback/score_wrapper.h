// The difference score shown as a large coloured percentage (the label's
// plain text, coloured by its palette's text colour), and the score threshold
// that decides its colour.
#pragma once

#include <QString>

class QColor;
class QLabel;

namespace ivora {

class ScoreWrapper {
public:
    // `label` is not owned. Nothing is shown until the first score.
    explicit ScoreWrapper(QLabel* label, double score_threshold = 0.5, double threshold_step = 0.05);

    // Whole percentage (ties to even), green below the threshold and red from
    // it on; "-" (red) with a tool-tip for a score that is not a number,
    // "Inf" / "-Inf" for infinite ones.
    void set_score(double score);
    // The same in `colour`, which another rule chose (a verdict's).
    void set_score(double score, const QColor& colour);
    // The text last shown: "-", a percentage such as "38%".
    QString get_score() const { return _friendly_score; }
    // "-" in the good colour, for cycles without both curves.
    void set_dummy_score();

    // Fixes the label at the size of the widest text it can show ("100%",
    // "-Inf"), and at least its minimum size, keeping the text it shows. A
    // label sized by its text has the whole window laid out again whenever
    // the text changes, which on a live curve is every turn of the loop; a
    // label of fixed size is only repainted.
    void fix_label_size();

    void increase_threshold();
    void decrease_threshold();
    // Clamped to [0, 1].
    void set_threshold(double value);
    double threshold() const { return _threshold; }

    static constexpr const char* good_color = "#73d216";
    static constexpr const char* bad_color = "#cc0000";
    static constexpr int score_point_size = 48;

private:
    void _show(const QString& text, const QColor& colour);
    void _set_tool_tip(const QString& tip);

    QLabel* _label;
    double _threshold;
    double _step;
    QString _friendly_score = QStringLiteral("-");
};

// The percentage text of a score, without colour: "50%", "Inf", and "-" for
// a score that is not a number (a curve with invalid samples).
QString score_text(double score);
// What the score label explains on hovering: why a score could not be made, or nothing.
QString score_tool_tip(double score);

}  // namespace ivora
