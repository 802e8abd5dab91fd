#pragma once

#include "worklines/worklines.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class Database;

// The statements of the work lines: a day's lines per worker, and their
// writing together with the day rows they sum to.
class WorkLineStore {
public:
    explicit WorkLineStore(Database &db) : m_db(db) {}

    // The lines of a day per worker id, each worker's in the order entered;
    // stamp, when given, gets dayStamp() of the same read.
    QHash<int, QList<WorkLines::Line>> dayLines(const QString &dayText, QByteArray *stamp = nullptr);
    // One worker's lines of a day.
    QList<WorkLines::Line> lines(int workerId, const QString &dayText);
    // A fingerprint of the day's lines, taken with the day when it is loaded.
    QByteArray dayStamp(const QString &dayText);
    // Makes the lines of dayText of each worker given exactly the ones given
    // (none: he has none left). Part of the day's save: call it inside the
    // transaction that writes the day rows, after the day's checks.
    // before, when given, holds the day's lines as stored, read by the caller in
    // the same transaction (its stamp checked): the change log compares with them.
    void replaceLines(const QString &dayText, const QHash<int, QList<WorkLines::Line>> &byWorker,
                      const QHash<int, QList<WorkLines::Line>> *before = nullptr);

    // The team works of a day by id.
    QHash<int, WorkLines::Team> dayTeams(const QString &dayText);
    // Part of the day's save: stores the new team works (ids below 0) under
    // new ids and removes those given; returns the new id of each new one.
    QHash<int, int> writeTeams(const QString &dayText, const QList<WorkLines::Team> &added, const QList<int> &removed);

private:
    Database &m_db;
};
