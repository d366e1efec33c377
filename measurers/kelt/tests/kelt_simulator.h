// Test helper: runs kelt-sim from the staging folder on a link in a private
// temporary folder, reads the simulator's request log and stops it again.
#pragma once

#include "kelt/kelt_device_handle.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <memory>
#include <string>

namespace ivora::test_support {

class KeltSimulator {
public:
    // Starts the simulator; `link` defaults to a fresh path of this helper's own folder.
    explicit KeltSimulator(const QStringList& options = {}, const QString& link = {}) {
        _link = link.isEmpty() ? _folder.filePath("ttyKELT") : link;
        _log = _folder.filePath("requests.log");
        start(options);
    }
    ~KeltSimulator() { kill(); }
    KeltSimulator(const KeltSimulator&) = delete;
    KeltSimulator& operator=(const KeltSimulator&) = delete;

    void start(const QStringList& options = {}) {
        _process = std::make_unique<QProcess>();
        _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process->start(QDir::current().filePath("kelt-sim"), QStringList{"--link", _link, "--log", _log} + options);
        ASSERT_TRUE(_process->waitForStarted(5000)) << "kelt-sim does not start";
        while (!_process->canReadLine()) {
            ASSERT_TRUE(_process->waitForReadyRead(5000)) << "kelt-sim does not get ready";
        }
        const QString line = QString::fromUtf8(_process->readLine()).trimmed();
        ASSERT_TRUE(line.startsWith("ready "));
        _terminal = line.mid(6);
    }

    // Ends the simulator at once, as pulling the cable would; the link is left dangling.
    void kill() {
        if (!_process) return;
        _process->kill();
        _process->waitForFinished(5000);
        _process.reset();
    }

    // Ends the faults of --fail: the device answers normally from now on.
    void end_faults() const {
        ::kill(static_cast<pid_t>(_process->processId()), SIGUSR1);
        QThread::msleep(50);  // the simulator looks at the signal between requests
    }

    bool is_running() const { return _process && _process->state() == QProcess::Running; }
    const QString& link() const { return _link; }
    std::string url() const { return "com://" + _link.toStdString(); }

    // The requests the simulator received, one name (and frame number) per line.
    QStringList requests() const {
        QFile file(_log);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Truncates the log; the simulator appends to the same file.
    void clear_requests() const { QFile(_log).resize(0); }

    // How many descriptors of this process are open on the simulator's terminal.
    int descriptors_held_by_this_process() const {
        int count = 0;
        const QDir descriptors("/proc/self/fd");
        for (const QFileInfo& entry :
             descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.symLinkTarget() == _terminal) ++count;
        }
        return count;
    }

    // A configuration file in the helper's folder.
    std::string write_config(const QString& text) const {
        const QString path = _folder.filePath("device.ini");
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.toUtf8());
        return path.toStdString();
    }

private:
    QTemporaryDir _folder;
    QString _link;
    QString _log;
    QString _terminal;  // the pseudo-terminal behind the link
    std::unique_ptr<QProcess> _process;
};

// The stand-in library is loaded once for every test of the executable.
class KeltLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { load_kelt_library(); }
    void TearDown() override { unload_kelt_library_callback(); }
};

inline const ::testing::Environment* const kelt_library_environment =
    ::testing::AddGlobalTestEnvironment(new KeltLibraryEnvironment);

}  // namespace ivora::test_support
