#pragma once

#include "adjust/jkstore.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>

// The reward and penalty list lv1: one row per entry of the employees selected
// in the day grid, in the order the store gives them. Each row carries its
// picture in one column (the first one the list shows), set by the view as it
// marks the selected rows.
class RewardListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColKind, ColDate, ColMoney, ColExpn, ColumnCount };
    // On the first column: the entry's jkid and the employee's id.
    static constexpr int JkidRole = Qt::UserRole;
    static constexpr int WorkerIdRole = Qt::UserRole + 1;

    explicit RewardListModel(QObject *parent = nullptr);

    // A new list, each row with `picture` in `pictureColumn`.
    void setEntries(const QList<JkEntry> &entries, int pictureColumn, const QIcon &picture);
    void clear();
    const JkEntry &entry(int row) const { return m_entries[row]; }
    // Per row, why the entry can no longer change (it is dated in a closed
    // period), or empty; shown as the row's tooltip.
    void setRefusals(const QStringList &refusals);
    QString refusal(int row) const { return m_refusals.value(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only the row pictures change.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<JkEntry> m_entries;
    QList<QIcon> m_pictures;
    QStringList m_refusals;
    int m_pictureColumn = ColKind;
};
