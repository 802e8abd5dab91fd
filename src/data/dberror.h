#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

// A statement the database refused, or a file that cannot serve as our database.
// Thrown by the data layer; the error guard of each user action shows it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The connection to the server is gone (a restart, the network, or a server
// that stopped answering). Nothing of the action was written unless the message
// says otherwise. reconnect() tries to connect again at once: an empty text when
// it worked, else the reason it did not.
class ConnectionLostError : public DbError {
public:
    ConnectionLostError(const QString &message, std::function<QString()> reconnect)
        : DbError(message), m_reconnect(std::move(reconnect)) {}
    QString reconnect() const { return m_reconnect ? m_reconnect() : QString(); }

private:
    std::function<QString()> m_reconnect;
};
