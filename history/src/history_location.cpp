// Parsing of history URLs through QUrl, so that escapes, ports and user
// information are read by one careful parser and never by hand.
#include "history/history_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace ivora::history {

namespace {

ValueError location_error(const QString& what) {
    return ValueError("history location: " + what.toStdString());
}

HistoryLocation server_location(const QUrl& url) {
    HistoryLocation location;
    location.kind = HistoryLocation::Kind::postgresql;
    location.host = url.host();
    location.port = url.port(-1);
    location.user = url.userName();
    location.password = url.password();
    location.database = url.path().mid(1);
    const QUrlQuery query(url);
    // Only known words reach the driver's connection options.
    const QStringList ssl_modes = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == "host")
            location.host = value;
        else if (key == "sslmode" && ssl_modes.contains(value))
            location.ssl_mode = value;
        else if (key == "sslmode")
            throw location_error("sslmode must be one of " + ssl_modes.join(", "));
        else
            throw location_error("unknown option '" + key + "'");
    }
    if (location.database.isEmpty() || location.database.contains('/'))
        throw location_error("the URL must name one database after the host, as in postgresql://user@host/db");
    return location;
}

HistoryLocation file_location(const QString& path) {
    if (path.isEmpty()) throw location_error("the file path is empty");
    HistoryLocation location;
    location.sqlite_path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return location;
}

}  // namespace

QString HistoryLocation::shown_form() const {
    if (!is_server()) return sqlite_path;
    QUrl url;
    url.setScheme("postgresql");
    url.setUserName(user);
    const bool socket = host.startsWith('/');
    if (!socket) url.setHost(host);
    if (port >= 0) url.setPort(port);
    url.setPath("/" + database);
    QUrlQuery query;
    if (socket) query.addQueryItem("host", QString(host).replace('%', "%25").replace('&', "%26").replace('+', "%2B"));
    if (!ssl_mode.isEmpty()) query.addQueryItem("sslmode", ssl_mode);
    if (!query.isEmpty()) url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

HistoryLocation parse_history_location(const QString& text) {
    const QString trimmed = text.trimmed();
    const int scheme_end = trimmed.indexOf("://");
    if (scheme_end < 0) return file_location(trimmed);
    const QString scheme = trimmed.left(scheme_end).toLower();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid()) throw location_error("the URL is malformed");
    if (scheme == "postgresql" || scheme == "postgres") return server_location(url);
    if (scheme == "sqlite") return file_location(url.path());
    throw location_error("unknown scheme '" + scheme + "' (postgresql:// or sqlite://)");
}

QString user_data_file(const QString& name) {
    // The program's folder whichever program asks (ivora-board reads the
    // journal the window writes): the data location ends in the asking
    // program's name.
    const QString folder =
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).path() + "/ivora";
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

HistoryLocation default_history_location() {
    return file_location(user_data_file("history.sqlite"));
}

}  // namespace ivora::history
