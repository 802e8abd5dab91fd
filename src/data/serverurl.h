#pragma once

#include <QString>
#include <optional>

// Where a shared wage database lives on a PostgreSQL server:
// postgresql://user:password@host:port/dbname. Any part may be percent-encoded;
// a host that starts with "/" is the server's socket directory on this machine.
struct ServerUrl {
    QString user;
    QString password;
    QString host;
    int port = 5432;
    QString database;

    // True when text names a server at all (postgresql:// or postgres://), so a
    // malformed URL is reported as such and never taken for a file name.
    static bool looksLikeUrl(const QString &text);
    // The parts of a well-formed URL; nothing for anything else.
    static std::optional<ServerUrl> parse(const QString &text);

    // The URL again, with the same database name replaced by `name`.
    ServerUrl withDatabase(const QString &name) const;
    // The URL with the password left out: the form every message and title uses.
    QString shown() const;
    // The URL with every part, for handing to another connection.
    QString full() const;
};
