// The option buttons of the main window.
#include "app/option_panel.h"

#include "core/number_format.h"
#include "session/bench_session.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ivora {

OptionPanel::OptionPanel(QMainWindow& window, BenchSession& session) : QObject(&window), _session(session) {
    const bool russian = application_language() == Language::ru;
    const std::vector<std::pair<Ivora::Parameter, const char*>> containers = {
        {Ivora::Parameter::frequency, "freqLayout"},
        {Ivora::Parameter::voltage, "voltageLayout"},
        {Ivora::Parameter::sensitive, "currentLayout"},
    };
    for (const auto& [parameter, container_name] : containers) {
        auto* container = window.findChild<QWidget*>(container_name);
        if (!container->layout()) new QVBoxLayout(container);
        Buttons& buttons = _buttons[parameter];
        for (const auto& option : session.loop().product().mparams.at(parameter).options) {
            auto* button =
                new QRadioButton(QString::fromStdString(russian ? option.label_ru : option.label_en), container);
            container->layout()->addWidget(button);
            connect(button, &QRadioButton::clicked, this, [this](bool checked) {
                if (checked) _session.loop().apply_options(_checked());
            });
            buttons.emplace_back(option.name, button);
        }
    }
    connect(&session.loop(), &BenchLoop::options_changed, this, &OptionPanel::_show);
    connect(&session, &BenchSession::work_mode_changed, this, [this](WorkMode mode) {
        for (const auto& [parameter, buttons] : _buttons) {
            for (const auto& [name, button] : buttons) button->setEnabled(mode != WorkMode::test);
        }
    });
}

QRadioButton* OptionPanel::button(Ivora::Parameter parameter, const std::string& option_name) const {
    for (const auto& [name, button] : _buttons.at(parameter)) {
        if (name == option_name) return button;
    }
    return nullptr;
}

Ivora::Options OptionPanel::_checked() const {
    Ivora::Options options;
    for (const auto& [parameter, buttons] : _buttons) {
        for (const auto& [name, button] : buttons) {
            if (button->isChecked()) {
                options[parameter] = name;
                break;
            }
        }
    }
    return options;
}

void OptionPanel::_show(const Ivora::Options& options) {
    for (const auto& [parameter, option_name] : options) {
        if (QRadioButton* checked = button(parameter, option_name)) checked->setChecked(true);
    }
}

QString OptionPanel::sensitivity_text(const MeasurementSettings& settings) const {
    if (!_last_options || !(_last_options->first == settings))
        _last_options.emplace(settings, _session.loop().product().settings_to_options(settings));
    const Ivora::Options& options = _last_options->second;
    const auto sensitivity = options.find(Ivora::Parameter::sensitive);
    if (QRadioButton* option = sensitivity == options.end() ? nullptr : button(sensitivity->first, sensitivity->second))
        return option->text();
    return QString::fromStdString(format_number(settings.internal_resistance)) + " " +
           QCoreApplication::translate("t", "Ом");
}

}  // namespace ivora
