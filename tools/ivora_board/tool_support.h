// What the command-line tools share: they are run from anywhere, and report
// the user's paths as absolute ones; thresholds are given in percent.
#pragma once

#include <QFileInfo>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ivora {

inline std::vector<std::string> absolute_paths(std::vector<std::string> paths) {
    for (std::string& path : paths) path = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    return paths;
}

// A percentage from 0 to 100 with an optional "%", as a fraction.
inline std::optional<double> percentage(const std::string& text) {
    std::string number = text;
    if (!number.empty() && number.back() == '%') number.pop_back();
    bool ok = false;
    const double value = QString::fromStdString(number).toDouble(&ok);
    if (!ok || value < 0 || value > 100) return std::nullopt;
    return value / 100.0;
}

}  // namespace ivora
