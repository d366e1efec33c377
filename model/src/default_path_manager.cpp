// Numbered file series in a default directory.
#include "model/default_path_manager.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

namespace ivora {

DefaultPathManager::DefaultPathManager(std::string device, std::string subdir, std::string prefix, std::string postfix)
    : _device(std::move(device)),
      _subdirs(std::move(subdir)),
      _directory(QDir(QString::fromStdString(_device)).filePath(QString::fromStdString(_subdirs)).toStdString()),
      _prefix(std::move(prefix)),
      _postfix(std::move(postfix)),
      _template_r(QString::fromStdString("^" + _prefix + "_(?<number>\\d+)\\." + _postfix)),
      _template_f(_prefix + "_{0}." + _postfix) {
    if (!_template_r.isValid())
        throw ValueError("Invalid file name pattern: " + _template_r.errorString().toStdString());
}

bool DefaultPathManager::is_default_path_available() const {
    return QFileInfo(QString::fromStdString(_device)).isDir();
}

void DefaultPathManager::_prepare_directory() {
    if (!is_default_path_available()) throw DefaultPathError("Directory " + _device + " does not exists");
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::u8path(_directory), error);
    if (error) {
        throw DefaultPathError("[Errno " + std::to_string(error.value()) + "] " + error.message() + ": '" + _directory +
                               "'");
    }
}

std::optional<DefaultPathManager::SeriesFile> DefaultPathManager::_last_file() {
    _prepare_directory();
    std::vector<SeriesFile> series;
    const QDir directory(QString::fromStdString(_directory));
    for (const QString& name :
         directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted)) {
        const QRegularExpressionMatch match = _template_r.match(name);
        if (!match.hasMatch()) continue;
        bool in_range = false;
        const long long number = match.captured("number").toLongLong(&in_range);
        // A number too long for any counter cannot be continued; such a name is not part of the series.
        if (in_range && number < std::numeric_limits<long long>::max()) series.push_back({name.toStdString(), number});
    }
    if (series.empty()) return std::nullopt;
    std::stable_sort(series.begin(), series.end(),
                     [](const SeriesFile& a, const SeriesFile& b) { return a.number < b.number; });
    return series.back();
}

std::string DefaultPathManager::save_file_path() {
    const std::optional<SeriesFile> last = _last_file();
    const long long number = last ? last->number + 1 : 0;
    const QString name = QString::fromStdString(_template_f).replace("{0}", QString::number(number));
    return QDir(QString::fromStdString(_directory)).filePath(name).toStdString();
}

std::optional<std::string> DefaultPathManager::open_file_path() {
    const std::optional<SeriesFile> last = _last_file();
    if (!last) return std::nullopt;
    return QDir(QString::fromStdString(_directory)).filePath(QString::fromStdString(last->name)).toStdString();
}

}  // namespace ivora
