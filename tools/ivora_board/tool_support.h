// What the command-line tools share: they are run from anywhere, while the
// data files they need (the schemas) are found from the working directory.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <string>
#include <vector>

namespace ivora {

// Makes the program's own folder the working directory, as it is for the
// main program; call it once the user's paths have been made absolute.
inline void work_beside_program() {
    QDir::setCurrent(QCoreApplication::applicationDirPath());
}

inline std::vector<std::string> absolute_paths(std::vector<std::string> paths) {
    for (std::string& path : paths) path = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    return paths;
}

}  // namespace ivora
