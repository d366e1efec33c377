// PlatformLibrary over QLibrary, and the choice of a platform's build.
#include "core/platform_library.h"

#include "core/errors.h"
#include "core/program_paths.h"

#include <QLibrary>
#include <QString>
#include <QSysInfo>

namespace ivora {

std::string platform_library_path(const std::string& subsystem,
                                  std::string (*relative_path)(const std::string& os_name, int pointer_size)) {
    const std::string os_name = QSysInfo::kernelType().toLower().toStdString();
    return library_path(subsystem + "/" + relative_path(os_name, static_cast<int>(sizeof(void*))));
}

PlatformLibrary::PlatformLibrary(const std::string& path)
    : _library(std::make_unique<QLibrary>(QString::fromStdString(path))) {
    _library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!_library->load()) throw OsError(_library->errorString().toStdString());
}

PlatformLibrary::~PlatformLibrary() = default;

std::string PlatformLibrary::error() const {
    return _library->errorString().toStdString();
}

std::string PlatformLibrary::file_name() const {
    return _library->fileName().toStdString();
}

void (*PlatformLibrary::_find(const char* name) const)() {
    return _library->resolve(name);
}

}  // namespace ivora
