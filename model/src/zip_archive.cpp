// Zip reading and writing through libzip, with the checks that keep hostile
// archives from writing outside the extraction directory or filling the disk.
#include "model/zip_archive.h"

#include "core/errors.h"
#include "zip_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

namespace ivora {

namespace {

struct ZipErrorText {
    zip_error_t error;
    ZipErrorText() { zip_error_init(&error); }
    ~ZipErrorText() { zip_error_fini(&error); }
    std::string text() { return zip_error_strerror(&error); }
};

struct SourceDeleter {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePointer = std::unique_ptr<zip_source_t, SourceDeleter>;

struct ArchiveDeleter {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePointer = std::unique_ptr<zip_t, ArchiveDeleter>;

struct MemberDeleter {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using MemberPointer = std::unique_ptr<zip_file_t, MemberDeleter>;

// Board archives hold two members; thousands of them only fill the disk with files.
constexpr zip_int64_t max_archive_members = 10000;

std::string archive_error(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

void add_stored_member(zip_t* archive, const ArchiveMember& member) {
    zip_source_t* source = zip_source_buffer(archive, member.data, member.size, 0);
    if (!source) throw RuntimeError("Cannot add " + member.name + " to the archive: " + archive_error(archive));
    const zip_int64_t index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw RuntimeError("Cannot add " + member.name + " to the archive: " + archive_error(archive));
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
        throw RuntimeError("Cannot store " + member.name + " uncompressed: " + archive_error(archive));
}

QByteArray read_whole_source(zip_source_t* source) {
    const auto fail = [] { throw RuntimeError("Cannot read the archive back from memory"); };
    if (zip_source_open(source) < 0) fail();
    zip_int64_t size = -1;
    if (zip_source_seek(source, 0, SEEK_END) == 0) size = zip_source_tell(source);
    if (size < 0 || size > std::numeric_limits<int>::max() || zip_source_seek(source, 0, SEEK_SET) != 0) {
        zip_source_close(source);
        throw RuntimeError("The archive is too large to be written");
    }
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    const zip_int64_t count = zip_source_read(source, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(source);
    if (count != size) fail();
    return bytes;
}

// The member name with backslashes as separators too, or a reason to refuse it.
std::string checked_member_path(const std::string& name) {
    QString path = QString::fromUtf8(name.c_str());
    path.replace('\\', '/');
    const auto refuse = [&](const char* why) { throw ValueError("Refusing archive member \"" + name + "\": " + why); };
    if (path.isEmpty()) refuse("empty name");
    if (path.startsWith('/') || (path.size() >= 2 && path[1] == ':')) refuse("absolute path");
    if (path.contains(':')) refuse("':' in the name");
    for (const QString& part : path.split('/')) {
        if (part == "..") refuse("'..' in the path");
    }
    return path.toStdString();
}

bool is_inside(const QString& path, const QString& directory) {
    return path.startsWith(directory + '/') && path.size() > directory.size() + 1;
}

QString target_path(const QDir& directory, const std::string& member_path, const std::string& name) {
    const QString root = QDir::cleanPath(directory.absolutePath());
    const QString target = QDir::cleanPath(root + '/' + QString::fromStdString(member_path));
    if (!is_inside(target, root))
        throw ValueError("Refusing archive member \"" + name + "\": it lies outside the extraction directory");
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent)) throw OsError("Cannot create directory " + parent.toStdString());
    // Resolve links only now that the parent exists: no entry may lead outside.
    const QString real_root = QFileInfo(root).canonicalFilePath();
    const QString real_parent = QFileInfo(parent).canonicalFilePath();
    if (real_parent != real_root && !is_inside(real_parent, real_root))
        throw ValueError("Refusing archive member \"" + name + "\": it resolves outside the extraction directory");
    return target;
}

// Two members that would be one file once unpacked, in the operator's words.
std::string clash_text(const std::string& name) {
    return QCoreApplication::translate("t",
                                       "В архиве два файла с именем «%1»: архив повреждён или собран не программой.")
        .arg(QString::fromStdString(name))
        .toStdString();
}

// Refuses an archive whose directory already announces too much, or a member
// name twice, before libzip opens it (which checks every member: seconds for
// a hundred thousand of them) and before anything is written; the bytes
// actually read are counted all the same, since the announced sizes may lie.
void check_directory(const std::string& path, std::uint64_t size_limit) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw OsError("Cannot open file " + path);
    const std::optional<ZipDirectorySummary> summary = read_zip_directory(file, max_archive_members);
    if (!summary)
        throw OperatorError(QCoreApplication::translate("t", "Файл %1 не является zip-архивом или повреждён.")
                                .arg(QString::fromStdString(path))
                                .toStdString());
    if (summary->members > max_archive_members)
        throw ValueError("The archive has " + std::to_string(summary->members) + " members; refusing to extract it");
    if (summary->unpacked_size > size_limit)
        throw ValueError("The archive unpacks to more than " + std::to_string(size_limit) +
                         " bytes; refusing to extract it");
    if (summary->duplicate_name) throw ValueError(clash_text(*summary->duplicate_name));
}

// Refuses an archive file much larger than its members may unpack to:
// stored members and their headers, so it cannot be one of ours.
void check_archive_file_size(const std::string& path, std::uint64_t file_size, std::uint64_t size_limit) {
    constexpr std::uint64_t header_allowance = 16u << 20;
    if (file_size > size_limit + header_allowance)
        throw ValueError("Archive " + path + " is larger than the limit of " + std::to_string(size_limit) + " bytes");
}

// The paths the file members would take once unpacked, in archive order with
// their indexes; ValueError for a name extraction refuses, and for two names
// that would land on one file, or a file where another needs a folder.
std::vector<std::pair<std::string, zip_uint64_t>> unpacked_paths(zip_t* archive, zip_int64_t count) {
    std::vector<std::pair<std::string, zip_uint64_t>> paths;
    QSet<QString> files;
    QSet<QString> folders;
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
        if (!name) throw ValueError("Cannot read the archive: " + archive_error(archive));
        const std::string member_path = checked_member_path(name);
        if (member_path.back() == '/') continue;  // directory entries carry no data
        const QString path = QDir::cleanPath(QString::fromStdString(member_path));
        if (files.contains(path) || folders.contains(path)) throw ValueError(clash_text(name));
        files.insert(path);
        for (int slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1)) {
            if (files.contains(path.left(slash))) throw ValueError(clash_text(name));
            folders.insert(path.left(slash));
        }
        paths.emplace_back(path.toStdString(), static_cast<zip_uint64_t>(index));
    }
    return paths;
}

// A member's bytes as Qt reads them, counted against the limit its archive's
// members share.
class ArchiveMemberDevice final : public QIODevice {
public:
    ArchiveMemberDevice(MemberPointer member, std::uint64_t& bytes_read, std::uint64_t size_limit)
        : _member(std::move(member)), _bytes_read(bytes_read), _size_limit(size_limit) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max_size) override {
        const zip_int64_t count = zip_fread(_member.get(), data, static_cast<zip_uint64_t>(max_size));
        if (count < 0) {
            setErrorString(zip_error_strerror(zip_file_get_error(_member.get())));
            return -1;
        }
        _bytes_read += static_cast<std::uint64_t>(count);
        if (_bytes_read > _size_limit) {
            setErrorString(QString("The archive unpacks to more than %1 bytes").arg(_size_limit));
            return -1;
        }
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    MemberPointer _member;
    std::uint64_t& _bytes_read;
    const std::uint64_t _size_limit;
};

}  // namespace

ArchiveReader::ArchiveReader(const std::string& path, std::uint64_t size_limit) : _size_limit(size_limit) {
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isReadable()) throw OsError("Cannot open file " + path);
    check_archive_file_size(path, static_cast<std::uint64_t>(file.size()), size_limit);
    check_directory(path, size_limit);
    int error = 0;
    _archive.reset(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!_archive) {
        ZipErrorText text;
        zip_error_set(&text.error, error, 0);
        throw ValueError("Cannot open " + path + " as a zip archive: " + text.text());
    }
    const zip_int64_t count = zip_get_num_entries(_archive.get(), 0);
    for (auto& [name, index] : unpacked_paths(_archive.get(), count)) {
        _names.push_back(std::move(name));
        _indexes.push_back(index);
    }
}

ArchiveReader::~ArchiveReader() = default;

void ArchiveReader::Closer::operator()(zip_t* archive) const {
    zip_discard(archive);
}

std::uint64_t ArchiveReader::_index(const std::string& name) const {
    const auto found = std::find(_names.begin(), _names.end(), name);
    if (found == _names.end()) throw ValueError("The archive holds no member " + name);
    return _indexes[static_cast<std::size_t>(found - _names.begin())];
}

std::unique_ptr<QIODevice> ArchiveReader::open(const std::string& name) {
    MemberPointer member(zip_fopen_index(_archive.get(), _index(name), 0));
    if (!member) throw ValueError("Cannot read archive member " + name + ": " + archive_error(_archive.get()));
    return std::make_unique<ArchiveMemberDevice>(std::move(member), _bytes_read, _size_limit);
}

void ArchiveReader::read_through(const std::string& name, const std::function<void(const char*, int)>& take) {
    const std::unique_ptr<QIODevice> member = open(name);
    char block[1 << 16];
    qint64 count;
    while ((count = member->read(block, sizeof block)) > 0) take(block, static_cast<int>(count));
    if (count < 0) throw ValueError("Cannot read archive member " + name + ": " + member->errorString().toStdString());
}

QByteArray ArchiveReader::read(const std::string& name) {
    QByteArray bytes;
    read_through(name, [&bytes](const char* data, int size) { bytes.append(data, size); });
    return bytes;
}

void ArchiveReader::check(const std::string& name) {
    read_through(name, [](const char*, int) {});
}

QByteArray build_stored_archive(const std::vector<ArchiveMember>& members) {
    ZipErrorText error;
    SourcePointer buffer(zip_source_buffer_create(nullptr, 0, 0, &error.error));
    if (!buffer) throw RuntimeError("Cannot create an archive in memory: " + error.text());
    zip_source_keep(buffer.get());  // the archive releases its reference on close; we keep ours
    ArchivePointer archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error.error));
    if (!archive) {
        zip_source_free(buffer.get());
        throw RuntimeError("Cannot create an archive in memory: " + error.text());
    }
    for (const ArchiveMember& member : members) add_stored_member(archive.get(), member);
    if (zip_close(archive.get()) != 0)
        throw RuntimeError("Cannot complete the archive: " + archive_error(archive.get()));
    archive.release();
    return read_whole_source(buffer.get());
}

std::vector<std::string> extract_archive(const std::string& archive_path, const std::string& directory,
                                         std::uint64_t size_limit) {
    ArchiveReader archive(archive_path, size_limit);
    const QDir root(QString::fromStdString(directory));
    for (const std::string& name : archive.file_names()) {
        const QString target = target_path(root, name, name);
        QFile file(target);
        // NewOnly: never follow or overwrite anything already there.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw ValueError("Cannot extract archive member " + name + ": " + file.errorString().toStdString());
        archive.read_through(name, [&](const char* data, int size) {
            if (file.write(data, size) != size)
                throw OsError("Cannot write " + target.toStdString() + ": " + file.errorString().toStdString());
        });
    }
    return archive.file_names();
}

}  // namespace ivora
