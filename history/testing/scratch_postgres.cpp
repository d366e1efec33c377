// Starting and stopping a private PostgreSQL cluster with the server's own tools.
#include "scratch_postgres.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace ivora::history {

namespace {

constexpr int tool_timeout_ms = 120000;
const char* const superuser = "ivora";

// A Unix socket path has room for about a hundred bytes.
QString short_temporary_folder() {
    const QString folder = QDir::tempPath();
    return folder.size() <= 60 ? folder : QString("/tmp");
}

bool running_as_root() {
    QTemporaryDir probe;
    return probe.isValid() && QFileInfo(probe.path()).ownerId() == 0;
}

}  // namespace

QString ScratchPostgres::binaries_folder() {
    QStringList versions = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions) {
        const QString folder = "/usr/lib/postgresql/" + version + "/bin";
        if (QFileInfo::exists(folder + "/initdb") && QFileInfo::exists(folder + "/pg_ctl")) return folder;
    }
    return {};
}

ScratchPostgres::ScratchPostgres(bool durable)
    : _binaries(binaries_folder()), _folder(short_temporary_folder() + "/ivora_pg_XXXXXX"), _durable(durable) {
    if (_binaries.isEmpty()) throw RuntimeError("no PostgreSQL server installed under /usr/lib/postgresql");
    if (!_folder.isValid()) throw RuntimeError("cannot make a temporary folder for PostgreSQL");
    if (running_as_root()) {
        _user = "postgres";
        QProcess chown;
        chown.setWorkingDirectory(_folder.path());
        chown.start("chown", {"-R", _user, _folder.path()});
        if (!chown.waitForFinished(tool_timeout_ms) || chown.exitCode() != 0)
            throw RuntimeError("cannot give the PostgreSQL folder to the user " + _user.toStdString());
    }
    _run("initdb", {"-D", _folder.filePath("data"), "-U", superuser, "--auth=trust", "--no-sync", "-E", "UTF8"});
    _watch_caller();
    start();
}

// A crashed test runs no destructor: a small detached shell stops the server
// once the calling process is gone, whichever way it ended.
void ScratchPostgres::_watch_caller() {
    QString stop = QString("'%1/pg_ctl' -D '%2' -m immediate stop").arg(_binaries, _folder.filePath("data"));
    if (!_user.isEmpty()) stop = QString("runuser -u %1 -- ").arg(_user) + stop;
    const QString script = QString("while kill -0 %1 2>/dev/null; do sleep 1; done; %2 >/dev/null 2>&1")
                               .arg(QCoreApplication::applicationPid())
                               .arg(stop);
    if (!QProcess::startDetached("sh", {"-c", script}))
        throw RuntimeError("cannot start the watch that stops PostgreSQL after a crash");
}

ScratchPostgres::~ScratchPostgres() {
    try {
        stop();
    } catch (const Error&) {
        // The folder is removed below either way; a server that would not stop
        // dies with its data folder.
    }
}

void ScratchPostgres::_run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server's user may not enter the caller's working directory.
    process.setWorkingDirectory(_folder.path());
    const QString program = _binaries + "/" + tool;
    if (_user.isEmpty())
        process.start(program, arguments);
    else
        process.start("runuser", QStringList{"-u", _user, "--", program} + arguments);
    const bool finished = process.waitForFinished(tool_timeout_ms);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw RuntimeError(tool.toStdString() + " failed: " + process.readAll().toStdString());
}

void ScratchPostgres::start() {
    if (_running) return;
    const QString options =
        QString("-c listen_addresses='' -c fsync=%1 -k %2").arg(_durable ? "on" : "off", _folder.path());
    _run("pg_ctl",
         {"-D", _folder.filePath("data"), "-l", _folder.filePath("server.log"), "-o", options, "-w", "start"});
    _running = true;
}

void ScratchPostgres::stop() {
    if (!_running) return;
    _running = false;
    _run("pg_ctl", {"-D", _folder.filePath("data"), "-m", "fast", "-w", "stop"});
}

QString ScratchPostgres::create_database(const QString& name) {
    _run("createdb", {"-h", _folder.path(), "-U", superuser, name});
    return QString("postgresql://%1@/%2?host=%3").arg(superuser, name, _folder.path());
}

}  // namespace ivora::history
