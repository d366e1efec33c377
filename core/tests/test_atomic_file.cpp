// Saves that fail: the previous file stays byte for byte and the error names the system's reason.
#include "core/atomic_file.h"
#include "core/errors.h"
#include "small_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace ivora;
using ivora::test_support::SmallFileSystem;

namespace {

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

int failing_sync(int) {
    return EIO;
}

class SyncFailure {
public:
    SyncFailure() : _previous(set_file_sync(failing_sync)) {}
    ~SyncFailure() { set_file_sync(_previous); }

private:
    FileSync _previous;
};

}  // namespace

TEST(AtomicFile, WritesAndReplacesKeepingThePermissions) {
    QTemporaryDir dir;
    const QString target = dir.filePath("board.uzf");
    write_file_atomically(target.toStdString(), std::string("first"));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    write_file_atomically(target.toStdString(), QByteArray("second"));
    EXPECT_EQ(read_file(target), "second");
    EXPECT_EQ(QFile::permissions(target) & 0x7077,  // owner, group and others
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"board.uzf"});

    // A link is followed: the file behind it changes, the link stays a link.
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.uzf")));
    write_file_atomically(dir.filePath("link.uzf").toStdString(), std::string("third"));
    EXPECT_TRUE(QFileInfo(dir.filePath("link.uzf")).isSymLink());
    EXPECT_EQ(read_file(target), "third");
}

#ifndef _WIN32
// Replacing a file keeps what the old one had: every link of a chain stays a
// link, the owner, group and permissions stay, and a split hard link is told.
TEST(AtomicFile, ReplacementKeepsLinksOwnerModeAndTellsASplitHardLink) {
    QTemporaryDir dir;
    const QString target = dir.filePath("data/board.uzf");
    QDir().mkpath(dir.filePath("data"));
    QDir().mkpath(dir.filePath("links"));
    put_file(target, "old");
    // links/first -> second (relative) -> ../data/board.uzf (relative to its own folder)
    ASSERT_EQ(::symlink("../data/board.uzf", QFile::encodeName(dir.filePath("links/second")).constData()), 0);
    ASSERT_EQ(::symlink("second", QFile::encodeName(dir.filePath("links/first")).constData()), 0);
    EXPECT_TRUE(write_file_atomically(dir.filePath("links/first").toStdString(), std::string("new")).empty());
    EXPECT_EQ(read_file(target), "new");
    EXPECT_TRUE(QFileInfo(dir.filePath("links/first")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("links/second")).isSymLink());
    EXPECT_EQ(QDir(dir.filePath("links")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);

    const QByteArray native = QFile::encodeName(target);
    ASSERT_EQ(::chmod(native.constData(), 0444), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
    }
    EXPECT_TRUE(write_file_atomically(target.toStdString(), std::string("read-only")).empty());
    struct stat after;
    ASSERT_EQ(::stat(native.constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    if (root) {
        EXPECT_EQ(after.st_uid, 65534u);
        EXPECT_EQ(after.st_gid, 65534u);
    }

    const QString other_name = dir.filePath("data/hard.uzf");
    ASSERT_EQ(::link(native.constData(), QFile::encodeName(other_name).constData()), 0);
    const std::vector<std::string> notes = write_file_atomically(target.toStdString(), std::string("split"));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("1 more hard link"), std::string::npos) << notes[0];
    EXPECT_EQ(read_file(target), "split");
    EXPECT_EQ(read_file(other_name), "read-only");

    // A loop of links has no file at its end.
    ASSERT_EQ(::symlink("loop_b", QFile::encodeName(dir.filePath("loop_a")).constData()), 0);
    ASSERT_EQ(::symlink("loop_a", QFile::encodeName(dir.filePath("loop_b")).constData()), 0);
    try {
        write_file_atomically(dir.filePath("loop_a").toStdString(), std::string("x"));
        ADD_FAILURE() << "the save reported success";
    } catch (const OsError& error) {
        EXPECT_NE(std::string(error.what()).find("Too many levels of symbolic links"), std::string::npos)
            << error.what();
    }
}
#endif

TEST(AtomicFile, FailedSavesKeepThePreviousFileAndSayWhy) {
    struct Fault {
        const char* name;
        qint64 size;                                   // bytes of the new content
        std::function<bool(SmallFileSystem&)> set_up;  // false: the fault cannot be made here
        const char* reason;
        bool needs_mount;
    };
    const Fault faults[] = {
        {"full disk, small file", 2048,
         [](SmallFileSystem& fs) {
             fs.fill();
             return true;
         },
         "No space left on device", true},
        {"full disk, large file", 1 << 20, [](SmallFileSystem&) { return true; }, "No space left on device", true},
        {"read-only folder", 100, [](SmallFileSystem& fs) { return fs.make_read_only(); }, "Read-only file system",
         true},
        {"failing sync", 100, [](SmallFileSystem&) { return true; }, "Input/output error", false},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath("disk");
        QDir().mkpath(folder);
        SmallFileSystem file_system(folder);
        if (fault.needs_mount && !file_system.mounted()) {
            std::cout << "skipped (no private mount here): " << fault.name << "\n";
            continue;
        }
        const QString target = QDir(folder).filePath("board.uzf");
        const QByteArray old_content(1500, 'o');
        put_file(target, old_content);
        if (!fault.set_up(file_system)) {
            std::cout << "skipped (cannot be set up here): " << fault.name << "\n";
            continue;
        }
        const QStringList entries_before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        std::string message;
        {
            std::unique_ptr<SyncFailure> sync_failure(fault.needs_mount ? nullptr : new SyncFailure);
            try {
                write_file_atomically(target.toStdString(), std::string(static_cast<std::size_t>(fault.size), 'n'));
                ADD_FAILURE() << "the save reported success";
            } catch (const OsError& error) {
                message = error.what();
            }
        }
        EXPECT_NE(message.find("Cannot write " + target.toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find(fault.reason), std::string::npos) << message;
        EXPECT_EQ(read_file(target), old_content);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), entries_before) << "a temporary file was left";
    }
}

TEST(AtomicFile, TargetThatIsAFolderIsRefused) {
    QTemporaryDir dir;
    const QString target = dir.filePath("taken.uzf");
    QDir().mkpath(QDir(target).filePath("inside"));
    try {
        write_file_atomically(target.toStdString(), std::string("new"));
        FAIL() << "the save reported success";
    } catch (const OsError& error) {
        EXPECT_NE(std::string(error.what()).find("Is a directory"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(QFileInfo(QDir(target).filePath("inside")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
