// Program files found from the executable's folder.
#include "core/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ivora {

namespace {

// From the install step: the data and library folders relative to the folder
// of the installed executables, e.g. "../share/ivora" and "../lib/ivora".
const QString installed_data_folder = QStringLiteral(IVORA_INSTALLED_DATA_FOLDER);
const QString installed_library_folder = QStringLiteral(IVORA_INSTALLED_LIBRARY_FOLDER);

// Every program of the suite reads the board schemas, so a staging folder
// always holds them.
bool is_staging_folder(const QDir& folder) {
    return folder.exists("model/schema");
}

ProgramLayout staging_layout(const QDir& folder) {
    return ProgramLayout{folder.absolutePath(), folder.absolutePath(), false};
}

QString absolute_in(const QString& folder, const std::string& relative) {
    return QDir(folder).absoluteFilePath(QString::fromStdString(relative));
}

}  // namespace

ProgramLayout ProgramLayout::find(const QString& executable_folder, const QString& working_folder) {
    const QDir executable(executable_folder);
    if (!executable_folder.isEmpty()) {
        if (is_staging_folder(executable)) return staging_layout(executable);
        const QDir data(QDir::cleanPath(executable.absoluteFilePath(installed_data_folder)));
        if (data.exists()) {
            const QString libraries = QDir::cleanPath(executable.absoluteFilePath(installed_library_folder));
            return ProgramLayout{data.absolutePath(), libraries, true};
        }
    }
    return staging_layout(QDir(working_folder));
}

ProgramLayout program_layout() {
    const QString executable_folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return ProgramLayout::find(executable_folder, QDir::currentPath());
}

std::string data_path(const std::string& relative) {
    return absolute_in(program_layout().data_folder, relative).toStdString();
}

std::string library_path(const std::string& relative) {
    return absolute_in(program_layout().library_folder, relative).toStdString();
}

std::string ProgramLayout::device_config() const {
    const QString name = QStringLiteral("cur.ini");
    if (QFileInfo::exists(name)) return QFileInfo(name).absoluteFilePath().toStdString();
    if (installed) {
        const QString own = QStandardPaths::locate(QStandardPaths::AppConfigLocation, name);
        if (!own.isEmpty()) return own.toStdString();
    }
    return absolute_in(data_folder, name.toStdString()).toStdString();
}

QString ProgramLayout::boards() const {
    if (installed) return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::cleanPath(QDir(data_folder).absoluteFilePath("../Ivora-Files"));
}

std::string device_config_path() {
    return program_layout().device_config();
}

QString boards_folder() {
    return program_layout().boards();
}

}  // namespace ivora
