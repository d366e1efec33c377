// The file dialogs' starting folder.
#include "app/dialog_folder.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace ivora {

DialogFolder::DialogFolder(QString first_folder) : _first_folder(std::move(first_folder)) {}

QString DialogFolder::folder() const {
    if (!_chosen_folder.isEmpty() && QDir(_chosen_folder).exists()) return _chosen_folder;
    QDir().mkpath(_first_folder);
    return _first_folder;
}

QString DialogFolder::file_path(const QString& name) const {
    return QDir(folder()).filePath(name);
}

QString DialogFolder::remember(const QString& chosen_path) {
    if (!chosen_path.isEmpty()) _chosen_folder = QFileInfo(chosen_path).absolutePath();
    return chosen_path;
}

}  // namespace ivora
