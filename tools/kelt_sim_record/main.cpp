// kelt-sim-record: writes a board whose every pin holds a reference curve
// measured through the device library on kelt-sim, one simulator per pin
// playing that pin's load. Boards of one plan with slightly different values
// stand in for several units of one product in demonstrations.
#include "core/errors.h"
#include "kelt/hardware_startup.h"
#include "kelt/kelt_device_handle.h"
#include "model/ufiv.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <iostream>
#include <stdexcept>

namespace {

const char* const help =
    "usage: kelt-sim-record OUT LOAD[:VALUE]... [--seed N] [--noise FRACTION]\n\n"
    "Measures one pin per LOAD (resistor, capacitor, diode, open or short, with ohms or farads\n"
    "after the colon) on kelt-sim at 10 kHz sampling, 475 ohm, 5 V, 100 Hz and saves the board\n"
    "with every curve as the pin's reference to OUT (.uzf). The seed (default 1) varies the\n"
    "simulators' noise from board to board.\n";

const ivora::MeasurementSettings settings(10000, 475.0, 5.0, 100);

// Runs kelt-sim for one load until destroyed.
class Simulator {
public:
    Simulator(const QString& link, const QStringList& options) {
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("kelt-sim");
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(program, QStringList{"--link", link} + options);
        while (!_process.canReadLine() && _process.waitForReadyRead(5000)) {
        }
        if (_process.canReadLine() && _process.readLine().startsWith("ready ")) return;
        throw ivora::OsError("kelt-sim does not get ready on " + link.toStdString());
    }
    ~Simulator() {
        _process.terminate();
        if (!_process.waitForFinished(5000)) _process.kill();
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

private:
    QProcess _process;
};

ivora::Measurement measure(const QString& link, const QStringList& options) {
    const Simulator simulator(link, options);
    // Built as start-up builds a measurer from "com://" on the command line.
    const std::unique_ptr<ivora::IVMeasurerKelt10> measurer =
        ivora::create_hardware_measurer("com://" + link.toStdString());
    measurer->open_device();
    measurer->set_settings(settings);
    return ivora::Measurement(measurer->get_settings(), measurer->measure_iv_curve(), std::nullopt, std::nullopt, true);
}

// "resistor:100" as kelt-sim's options.
QStringList load_options(const QString& load) {
    const QStringList parts = load.split(':');
    QStringList options{"--load", parts[0]};
    if (parts.size() > 1) options << "--value" << parts[1];
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString seed = "1", noise = "0.01";
    for (const auto& [name, value] : {std::pair{"--seed", &seed}, std::pair{"--noise", &noise}}) {
        const int at = arguments.indexOf(name);
        if (at < 0) continue;
        if (at + 1 >= arguments.size()) {
            std::cerr << "kelt-sim-record: " << name << " needs a value\n\n" << help;
            return 2;
        }
        *value = arguments[at + 1];
        arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
    }
    if (arguments.size() < 2 || arguments.contains("--help")) {
        std::cerr << help;
        return 2;
    }
    try {
        const ivora::KeltLibraryScope library;
        const QTemporaryDir folder;
        ivora::Element element({}, std::string("U1"));
        for (int index = 1; index < arguments.size(); ++index) {
            const QStringList options =
                load_options(arguments[index]) +
                QStringList{"--noise", noise, "--seed", QString::number(seed.toInt() * 100 + index)};
            const QString link = folder.filePath("tty" + QString::number(index));
            element.pins.emplace_back(60.0 * index, 50.0, std::vector<ivora::Measurement>{measure(link, options)},
                                      arguments[index].toStdString());
        }
        const std::string written = ivora::save_board_to_ufiv(arguments[0].toStdString(), ivora::Board({element}));
        std::cout << "Wrote " << element.pins.size() << " pin(s) to " << written << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "kelt-sim-record: " << error.what() << "\n";
        return 1;
    }
}
