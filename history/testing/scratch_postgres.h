// A PostgreSQL server of its own for tests and benchmarks: initdb and pg_ctl
// of the installed server in a temporary folder, listening on a Unix socket in
// that folder only, run as an unprivileged user when the caller is root (the
// server refuses root). The destructor stops the server, also when a test
// failed or threw, and a watch stops it when the caller crashed.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ivora::history {

class ScratchPostgres {
public:
    // The folder holding initdb and pg_ctl, or empty when no server is installed.
    static QString binaries_folder();

    // Creates the cluster and starts it; RuntimeError with the tool's output
    // when that fails. Tests leave out flushing to disk, which measurements
    // of speed must keep (`durable`).
    explicit ScratchPostgres(bool durable = false);
    ~ScratchPostgres();
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    void start();
    void stop();

    // A new empty database and the history URL of it.
    QString create_database(const QString& name);

private:
    void _run(const QString& tool, const QStringList& arguments);
    void _watch_caller();

    QString _binaries;
    QTemporaryDir _folder;
    QString _user;  // empty: the caller's own user
    bool _durable;
    bool _running = false;
};

}  // namespace ivora::history
