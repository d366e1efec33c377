// Atomic replacement of files with checked writes and syncs.
#include "core/atomic_file.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ivora {

namespace {

int system_sync(int descriptor) {
#ifdef Q_OS_WIN
    return _commit(descriptor) == 0 ? 0 : errno;
#else
    return ::fsync(descriptor) == 0 ? 0 : errno;
#endif
}

FileSync current_sync = system_sync;

[[noreturn]] void fail(const QString& path, const std::string& reason) {
    throw OsError("Cannot write " + QDir::toNativeSeparators(path).toStdString() + ": " + reason);
}

std::string reason_of(int error_number) {
    return std::generic_category().message(error_number);
}

// The file a save replaces: a link is followed, so that the link stays.
QString resolved_target(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) return info.symLinkTarget();
    return info.absoluteFilePath();
}

// Opens a new file beside the target under a name nothing else uses.
void open_temporary(QFile& file, const QString& target) {
    const QFileInfo info(target);
    for (int attempt = 0;; ++attempt) {
        file.setFileName(info.dir().filePath("." + info.fileName() + "." +
                                             QString::number(QRandomGenerator::global()->generate(), 36) + ".tmp"));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) return;
        if (file.exists() && attempt < 100) continue;
        fail(target, file.errorString().toStdString());
    }
}

void write_and_sync(QFile& file, const QString& target, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const qint64 count = file.write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
        if (count <= 0) fail(target, file.errorString().toStdString());
        done += static_cast<std::size_t>(count);
    }
    if (const int error = current_sync(file.handle())) fail(target, reason_of(error));
    file.close();
    if (file.error() != QFileDevice::NoError) fail(target, file.errorString().toStdString());
}

// A rename is durable only once the folder holding the new entry is synced.
void sync_folder(const QString& target) {
#ifndef Q_OS_WIN
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) fail(target, reason_of(errno));
    const int error = current_sync(descriptor);
    ::close(descriptor);
    if (error) fail(target, "the folder could not be synced: " + reason_of(error));
#else
    Q_UNUSED(target);  // NTFS makes renames durable by its journal
#endif
}

std::filesystem::path native_path(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view bytes) {
    const QString target = resolved_target(QString::fromStdString(path));
    if (QFileInfo(target).isDir()) fail(target, reason_of(EISDIR));
    QFile file;
    open_temporary(file, target);
    try {
        if (QFileInfo::exists(target)) file.setPermissions(QFile::permissions(target));
        write_and_sync(file, target, bytes);
        std::error_code error;
        std::filesystem::rename(native_path(file.fileName()), native_path(target), error);
        if (error) fail(target, error.message());
    } catch (...) {
        file.close();
        file.remove();
        throw;
    }
    sync_folder(target);
}

void write_file_atomically(const std::string& path, const QByteArray& bytes) {
    write_file_atomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

FileSync set_file_sync(FileSync sync) {
    const FileSync previous = current_sync;
    current_sync = sync;
    return previous;
}

}  // namespace ivora
