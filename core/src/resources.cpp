// Data-file paths relative to the working directory.
#include "core/resources.h"

#include <QDir>

namespace ivora {

std::string resource_path(const std::string& relative) {
    return QDir::current().absoluteFilePath(QString::fromStdString(relative)).toStdString();
}

}  // namespace ivora
