// What the command-line tools share: they are run from anywhere, and report
// the user's paths as absolute ones.
#pragma once

#include <QFileInfo>

#include <string>
#include <vector>

namespace ivora {

inline std::vector<std::string> absolute_paths(std::vector<std::string> paths) {
    for (std::string& path : paths) path = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    return paths;
}

}  // namespace ivora
