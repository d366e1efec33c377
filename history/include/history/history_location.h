// Where the history is kept: a SQLite file or a PostgreSQL server, as given by
// the operator in a URL. The password of a URL is handed to the driver and to
// nothing else: the shown form of a location never carries it.
#pragma once

#include "core/errors.h"

#include <QString>

namespace ivora::history {

IVORA_ERROR_KIND(HistoryError, RuntimeError);
// The history could not be opened at all: the server is away or refuses the
// connection, or the file cannot be opened.
IVORA_ERROR_KIND(HistoryUnreachable, HistoryError);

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

// `name` in the user's data folder, which is made when missing.
QString user_data_file(const QString& name);

// The history file in the user's data folder: nothing to set up.
HistoryLocation default_history_location();

}  // namespace ivora::history
