// A small file system for tests of failing writes: a 256 kB tmpfs mounted
// over a folder in a mount namespace private to the test process (and the
// programs it starts), so that a full disk and a read-only folder are real.
// Where the system allows no private mount, mounted() is false.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace ivora::test_support {

class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder) : _folder(folder) {
#ifdef __linux__
        static const bool private_mounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        _mounted = private_mounts &&
                   ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k,mode=0755") == 0;
#endif
    }
    ~SmallFileSystem() {
#ifdef __linux__
        if (_mounted) ::umount2(QFile::encodeName(_folder).constData(), MNT_DETACH);
#endif
    }
    bool mounted() const {
        return _mounted;
    }
    bool make_read_only() {
#ifdef __linux__
        return ::mount("tmpfs", QFile::encodeName(_folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, "size=256k") ==
               0;
#else
        return false;
#endif
    }
    void fill() {
        QFile filler(QDir(_folder).filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

private:
    QString _folder;
    bool _mounted = false;
};

}  // namespace ivora::test_support
