#pragma once

#include <QString>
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
