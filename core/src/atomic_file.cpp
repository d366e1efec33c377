// Atomic replacement of files with checked writes and syncs.
#include "core/atomic_file.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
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

std::filesystem::path native_path(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString from_native_path(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

// The file a save replaces: a chain of links is followed to its end, so that
// every link stays a link and the file behind them gets the new content.
QString resolved_target(const QString& path) {
    // As many links as the system itself follows before it gives up (ELOOP).
    constexpr int most_links = 40;
    QString current = QFileInfo(path).absoluteFilePath();
    for (int links = 0; links <= most_links; ++links) {
        const std::filesystem::path native = native_path(current);
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(native, error))) return current;
        const std::filesystem::path next = std::filesystem::read_symlink(native, error);
        if (error) fail(current, error.message());
        current = QFileInfo(current).dir().absoluteFilePath(from_native_path(next));
    }
    fail(path, reason_of(ELOOP));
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

// Gives the new file the owner, group and permissions of the one it replaces,
// where the system lets it, and tells what it could not keep, a hard link
// split by the replacement included.
std::vector<std::string> keep_file_properties(QFile& file, const QString& target) {
    std::vector<std::string> notes;
#ifdef Q_OS_WIN
    if (QFileInfo::exists(target)) file.setPermissions(QFile::permissions(target));
#else
    struct stat previous;
    if (::stat(QFile::encodeName(target).constData(), &previous) != 0) return notes;  // a new file
    const std::string name = target.toStdString();
    const int descriptor = file.handle();
    if (::fchown(descriptor, previous.st_uid, previous.st_gid) != 0) {
        const int error = errno;
        // Without the right to give a file away, its group may still be kept.
        const bool group_kept = ::fchown(descriptor, static_cast<uid_t>(-1), previous.st_gid) == 0;
        struct stat now;
        if (::fstat(descriptor, &now) == 0 && now.st_uid != previous.st_uid)
            notes.push_back(name + ": the owner " + std::to_string(previous.st_uid) + " could not be kept (" +
                            reason_of(error) + "); the file now belongs to " + std::to_string(now.st_uid));
        if (!group_kept)
            notes.push_back(name + ": the group " + std::to_string(previous.st_gid) + " could not be kept (" +
                            reason_of(errno) + ")");
    }
    // After the owner: changing it may clear the set-id bits.
    if (::fchmod(descriptor, previous.st_mode & 07777) != 0)
        notes.push_back(name + ": its permissions could not be kept (" + reason_of(errno) + ")");
    if (previous.st_nlink > 1)
        notes.push_back(name + " had " + std::to_string(previous.st_nlink - 1) +
                        " more hard link(s); the saved file is a copy of its own and they keep the previous content");
#endif
    return notes;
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

}  // namespace

std::vector<std::string> write_file_atomically(const std::string& path, std::string_view bytes) {
    const QString target = resolved_target(QString::fromStdString(path));
    if (QFileInfo(target).isDir()) fail(target, reason_of(EISDIR));
    QFile file;
    open_temporary(file, target);
    std::vector<std::string> notes;
    try {
        notes = keep_file_properties(file, target);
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
    for (const std::string& note : notes) qCWarning(ivoraLog).noquote() << QString::fromStdString(note);
    return notes;
}

std::vector<std::string> write_file_atomically(const std::string& path, const QByteArray& bytes) {
    return write_file_atomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

FileSync set_file_sync(FileSync sync) {
    const FileSync previous = current_sync;
    current_sync = sync;
    return previous;
}

}  // namespace ivora
