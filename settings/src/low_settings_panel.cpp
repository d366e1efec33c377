// Parameter panel under the plot: six labels, each in a black tool bar.
#include "settings/low_settings_panel.h"

#include "core/number_format.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSize>
#include <QToolBar>

#include <algorithm>
#include <array>

namespace ivora {

namespace {

// Internal names of the labels, row by row on a grid of three columns.
const std::array<const char*, 6> label_names{"Напряжение", "Ампл. проб. сигнала", "Частота",
                                             "Ток",        "Чувствительность",    "Различие"};
constexpr int grid_columns = 3;

QString number_text(double value) {
    return QString::fromStdString(format_number(value));
}

}  // namespace

LowSettingsPanel::LowSettingsPanel(QWidget* window) : QObject(window), _grid_param(new QGridLayout) {
    for (std::size_t i = 0; i < label_names.size(); ++i) {
        auto* bar = new QToolBar(window);
        bar->setFixedHeight(30);
        bar->setStyleSheet("background:black; color:white;spacing:10;");
        auto* label = new QLabel(bar);
        bar->addWidget(label);
        _labels[QString::fromUtf8(label_names[i])] = label;
        const int index = static_cast<int>(i);
        _grid_param->addWidget(bar, index / grid_columns, index % grid_columns);
    }
}

LowSettingsPanel::~LowSettingsPanel() {
    // Once the window has placed the grid, its layout owns it.
    if (_grid_param && !_grid_param->parent()) delete _grid_param;
}

const QLabel* LowSettingsPanel::label(const QString& name) const {
    const auto found = _labels.find(name);
    return found == _labels.end() ? nullptr : found->second;
}

void LowSettingsPanel::_set(const char* name, const QString& text) {
    QLabel* label = _labels.at(QString::fromUtf8(name));
    if (label->text() == text) return;
    label->setText(text);
    // A label of fixed size is only repainted when its text changes; one sized
    // by its text had the whole window laid out again, which the score's
    // label did on every curve. Its width only grows, so that changing digits
    // settle at the widest text seen.
    const QSize hint = label->sizeHint();
    const QSize fixed(std::max(hint.width(), label->minimumWidth()), hint.height());
    if (fixed == label->minimumSize() && fixed == label->maximumSize()) return;
    label->setFixedSize(fixed);
    // The tool bar holding the label does not follow a text that grows once
    // shown; its column would keep the old width and the text would run into
    // the next one. A minimum width makes the grid give it room.
    constexpr int text_gap = 12;
    label->parentWidget()->setMinimumWidth(fixed.width() + text_gap);
}

void LowSettingsPanel::set_volt(double voltage) {
    _set("Напряжение", QCoreApplication::translate("t", "  Напряжение: ") + number_text(voltage) +
                           QCoreApplication::translate("t", " В / дел."));
}

void LowSettingsPanel::set_v_ampl(double max_v) {
    _set("Ампл. проб. сигнала", QCoreApplication::translate("t", "Ампл. проб. сигнала: ") + number_text(max_v) +
                                    QCoreApplication::translate("t", " B"));
}

QString frequency_text(int hertz) {
    // In the largest unit that keeps the number at 1 or more, as the option buttons read.
    if (hertz >= 1000000) return QString::number(hertz / 1e6, 'g', 6) + QCoreApplication::translate("t", " МГц");
    if (hertz >= 1000) return QString::number(hertz / 1e3, 'g', 6) + QCoreApplication::translate("t", " кГц");
    return QString::number(hertz) + QCoreApplication::translate("t", " Гц");
}

void LowSettingsPanel::set_probe_freq(int probe_freq) {
    _set("Частота", QCoreApplication::translate("t", "Частота: ") + frequency_text(probe_freq));
}

void LowSettingsPanel::set_cur(double current) {
    _set("Ток", QCoreApplication::translate("t", "  Ток: ") + number_text(current) +
                    QCoreApplication::translate("t", " мА / дел."));
}

void LowSettingsPanel::set_sensity(const QString& sensity) {
    _set("Чувствительность", QCoreApplication::translate("t", "Чувствительность: ") + sensity);
}

void LowSettingsPanel::set_score(const QString& score) {
    _set("Различие", QCoreApplication::translate("t", "Различие: ") + score);
}

void LowSettingsPanel::set_all_parameters(const PanelParameters& fields) {
    set_volt(fields.voltage);
    set_v_ampl(fields.max_voltage);
    set_probe_freq(fields.probe_signal_frequency);
    set_cur(fields.current);
    set_sensity(fields.sensity);
    set_score(fields.score);
}

}  // namespace ivora
