// The option buttons of the main window: one radio button per option of the
// product's frequency, voltage and sensitivity, in the form's option boxes.
// A click applies the checked options to the loop; the buttons follow the
// options that hold, and the settings are fixed by the plan while testing.
#pragma once

#include "product/ivora.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QMainWindow;
class QRadioButton;

namespace ivora {

class BenchSession;

class OptionPanel : public QObject {
    Q_OBJECT

public:
    // Over the option boxes of `window`'s form; `session` outlives the panel.
    OptionPanel(QMainWindow& window, BenchSession& session);

    QRadioButton* button(Ivora::Parameter parameter, const std::string& option_name) const;
    // The sensitivity of `settings` as its button reads, or else the
    // resistance in ohms: settings outside the option table still tell the
    // operator the resistance in use.
    QString sensitivity_text(const MeasurementSettings& settings) const;

private:
    using Buttons = std::vector<std::pair<std::string, QRadioButton*>>;

    Ivora::Options _checked() const;
    void _show(const Ivora::Options& options);

    BenchSession& _session;
    std::map<Ivora::Parameter, Buttons> _buttons;
    // The options of the settings last asked about: every shown curve asks,
    // mostly for the same settings, and the product's table is searched slowly.
    mutable std::optional<std::pair<MeasurementSettings, Ivora::Options>> _last_options;
};

}  // namespace ivora
