// The score label: whole percentages in the good or the bad colour.
#include "feedback/score_wrapper.h"

#include "core/number_format.h"

#include "label_pictures.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace ivora {

QString score_text(double score) {
    if (std::isnan(score)) return QStringLiteral("-");
    if (std::isinf(score)) return score > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    // Adding 0.0 turns a negative zero into 0, so that -0.001 reads "0%".
    const double percent = round_half_even(score * 100.0) + 0.0;
    return QString::number(percent, 'f', 0) + QLatin1Char('%');
}

QString score_tool_tip(double score) {
    if (std::isnan(score)) return QCoreApplication::translate("t", "Кривая содержит недопустимые отсчёты");
    return QString();
}

ScoreWrapper::ScoreWrapper(QLabel* label, double score_threshold, double threshold_step)
    : _label(label), _threshold(score_threshold), _step(threshold_step) {
    // Plain text in the palette's colour: rich text would be parsed anew at every new score.
    _label->setTextFormat(Qt::PlainText);
    QFont font = _label->font();
    font.setPointSize(score_point_size);
    _label->setFont(font);
    new LabelPictures(*_label);
}

void ScoreWrapper::set_score(double score) {
    // A score that is not a number never compares below, so it is shown red.
    set_score(score, QColor(score < _threshold ? good_color : bad_color));
}

void ScoreWrapper::set_score(double score, const QColor& colour) {
    _friendly_score = score_text(score);
    _show(_friendly_score, colour);
    _set_tool_tip(score_tool_tip(score));
}

void ScoreWrapper::set_dummy_score() {
    _friendly_score = QStringLiteral("-");
    _show(_friendly_score, QColor(good_color));
    _set_tool_tip(QString());
}

void ScoreWrapper::fix_label_size() {
    const QString shown = _label->text();
    QSize widest = _label->minimumSize();
    for (const QString& text : {QStringLiteral("100%"), QStringLiteral("-Inf")}) {
        _show(text, QColor(bad_color));
        widest = widest.expandedTo(_label->sizeHint());
    }
    _label->setText(shown);
    _label->setFixedSize(widest);
}

void ScoreWrapper::increase_threshold() {
    _threshold = std::min(_threshold + _step, 1.0);
}

void ScoreWrapper::decrease_threshold() {
    _threshold = std::max(_threshold - _step, 0.0);
}

void ScoreWrapper::set_threshold(double value) {
    _threshold = std::clamp(value, 0.0, 1.0);
}

void ScoreWrapper::_show(const QString& text, const QColor& colour) {
    // A new palette is a change event and a repaint of its own: set only when the colour changes.
    if (_label->palette().color(QPalette::WindowText) != colour) {
        QPalette palette = _label->palette();
        palette.setColor(QPalette::WindowText, colour);
        _label->setPalette(palette);
    }
    _label->setText(text);
}

void ScoreWrapper::_set_tool_tip(const QString& tip) {
    // Setting one sends an event every time, even for the same text.
    if (_label->toolTip() != tip) _label->setToolTip(tip);
}

}  // namespace ivora
