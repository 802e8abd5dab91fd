#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Where a shared wage database lives on a PostgreSQL server, in libpq's URI
// form: postgresql://[user[:password]@][host][:port][/dbname][?name=value&...].
// Any part may be percent-encoded; a host in brackets is an IPv6 address; a host
// that starts with "/" (written %2F…, or as ?host=/dir) is the server's socket
// directory on this machine, and no host at all is the default socket.
struct ServerUrl {
    QString user;
    QString password;
    QString host;
    int port = 5432;
    QString database;
    // The other connection parameters the URL names (sslmode=require, …), in order.
    QList<QPair<QString, QString>> options;

    // True when text names a server at all (postgresql:// or postgres://), so a
    // malformed URL is reported as such and never taken for a file name.
    static bool looksLikeUrl(const QString &text);
    // The parts of a well-formed URL; nothing for anything else, and then
    // problem (if given) says which part is wrong, never showing the password.
    static std::optional<ServerUrl> parse(const QString &text, QString *problem = nullptr);

    // The URL again, with the same database name replaced by `name`.
    ServerUrl withDatabase(const QString &name) const;
    // The URL with the password left out: the form every message and title uses.
    QString shown() const;
    // The URL with every part, for handing to another connection.
    QString full() const;
    // The host as messages name it ("本机" for the default socket).
    QString shownHost() const;
};
