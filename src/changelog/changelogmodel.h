#pragma once

#include "data/changelog.h"

#include <QAbstractItemModel>

class Database;

// The entries of a filter, newest first, read a page at a time as the list
// scrolls; each entry has its values as child rows (name, before, after).
class ChangeLogModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ChangeLogModel(QObject *parent = nullptr) : QAbstractItemModel(parent) {}

    // Reads the first page of the filter (and how many there are in all).
    // Throws DbError.
    void search(Database &db, const ChangeLog::Filter &filter);
    void clear();
    const ChangeLog::Filter &filter() const { return m_filter; }
    qint64 total() const { return m_total; }
    // The entries read so far.
    const QList<ChangeLog::Stored> &entries() const { return m_entries; }
    // The entry of a row, whichever of its lines the index is on.
    const ChangeLog::Stored *entryAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    Database *m_db = nullptr;
    ChangeLog::Filter m_filter;
    QList<ChangeLog::Stored> m_entries;
    qint64 m_total = 0;
    bool m_more = false;
};
