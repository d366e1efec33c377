// Where the history is kept: a SQLite file or a PostgreSQL server, as given by
// the operator in a URL. The password of a URL is handed to the driver and to
// nothing else: the shown form of a location never carries it.
#pragma once

#include "core/errors.h"

#include <QString>

namespace ivora::history {

// Why the history did not take a result, as the status bar names it.
enum class HistoryFault {
    none,
    unreachable,    // the server is away or refuses, or the file does not open
    busy,           // another program holds the file's write lock
    schema_newer,   // the database was made by a newer program
    no_permission,  // the file or the database may not be written
    disk_full,
    corrupt,  // the file is not a database or is damaged
    other,
};

class HistoryError : public RuntimeError {
public:
    explicit HistoryError(const std::string& message, HistoryFault fault = HistoryFault::other)
        : RuntimeError(message), _fault(fault) {}
    HistoryFault fault() const { return _fault; }
    const char* kind() const override { return "HistoryError"; }

private:
    HistoryFault _fault;
};

// The history could not be opened at all: the server is away or refuses the
// connection, or the file cannot be opened.
class HistoryUnreachable : public HistoryError {
public:
    explicit HistoryUnreachable(const std::string& message) : HistoryError(message, HistoryFault::unreachable) {}
    const char* kind() const override { return "HistoryUnreachable"; }
};

struct HistoryLocation {
    enum class Kind { sqlite, postgresql };

    Kind kind = Kind::sqlite;
    QString sqlite_path;  // sqlite only
    // postgresql only; an empty host means the driver's default (local socket),
    // a host starting with "/" is the folder of a Unix socket.
    QString host;
    int port = -1;  // -1: the driver's default
    QString user;
    QString password;
    QString database;
    QString ssl_mode;  // empty: the driver's default; else one of libpq's sslmode words

    bool is_server() const { return kind == Kind::postgresql; }

    // The URL without its password, for logs, messages and settings files.
    QString shown_form() const;
};

// Accepts "postgresql://user[:password]@host[:port]/database" (also
// "postgres://"), with the optional "?host=/socket/folder" and "sslmode=..."
// (disable, allow, prefer, require, verify-ca, verify-full) of libpq,
// "sqlite:///path/to/file.db" and a plain file path. ValueError, naming what is
// wrong but never the password, for anything else.
HistoryLocation parse_history_location(const QString& text);

// `name` in the program's folder of the user's data, which is made when
// missing; the same for every program of Ivora.
QString user_data_file(const QString& name);

// The history file in the user's data folder: nothing to set up.
HistoryLocation default_history_location();

}  // namespace ivora::history
