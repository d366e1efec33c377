// The black strip of six read-only fields under the IV-curve plot: scale of one
// grid division, probe amplitude and frequency, sensitivity and score.
#pragma once

#include <QGridLayout>
#include <QObject>
#include <QPointer>
#include <QString>

#include <map>

class QLabel;
class QWidget;

namespace ivora {

// The fields of one panel update, in the order they are shown.
struct PanelParameters {
    int probe_signal_frequency = 0;  // Hz
    double max_voltage = 0;          // V
    double current = 0;              // mA per division
    double voltage = 0;              // V per division
    QString sensity;                 // label of the sensitivity option
    QString score;                   // text of the score display
};

// "100 Гц", "10 кГц", "2.5 кГц", "1 МГц": as the frequency option buttons read.
QString frequency_text(int hertz);

class LowSettingsPanel : public QObject {
    Q_OBJECT

public:
    // Creates the labels on `window` and the grid that holds them; the window
    // places grid_param() under its plot, which then owns the grid.
    explicit LowSettingsPanel(QWidget* window);
    ~LowSettingsPanel() override;

    QGridLayout* grid_param() const { return _grid_param; }

    void set_volt(double voltage);
    void set_v_ampl(double max_v);
    void set_probe_freq(int probe_freq);
    void set_cur(double current);
    void set_sensity(const QString& sensity);
    void set_score(const QString& score);
    void set_all_parameters(const PanelParameters& fields);

    // The label behind one internal name ("Напряжение", "Ток", ...), for tests.
    const QLabel* label(const QString& name) const;

private:
    void _set(const char* name, const QString& text);

    std::map<QString, QLabel*> _labels;
    QPointer<QGridLayout> _grid_param;
};

}  // namespace ivora
