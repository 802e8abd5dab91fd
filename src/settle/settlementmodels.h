#pragma once

#include "settle/settlementstore.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

// The settlement summary lv3: one row per listed employee of a settlement, in
// its order, with the range's total and marks beside them. The page and the
// reports read the settlement from here; nothing keeps a second copy.
class SettlementSummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // With net pay (Settlement::netPay) the pay column is 应发 and four more follow;
    // 欠款 only where some row takes a shortfall in or carries one on
    // (Settlement::owing), else the columns after it move up one.
    enum Column {
        ColNumber,
        ColName,
        ColWorkNum,
        ColBasic,
        ColRewards,
        ColPenalties,
        ColPay,
        ColumnCount,
        ColRepay = ColumnCount,
        ColDeducted,
        ColOwing,
        ColCarry,
        ColNet,
        NetColumnCount
    };
    // Which of those a column of the view shows.
    Column columnAt(int section) const;
    // On every column: the employee's id.
    static constexpr int WorkerIdRole = Qt::UserRole;

    explicit SettlementSummaryModel(QObject *parent = nullptr);

    // A new settlement, each row with `picture` in the number column.
    void setSettlement(const Settlement &settlement, const QIcon &picture);
    void clear();
    const Settlement &settlement() const { return m_settlement; }
    const SettleRow &row(int r) const { return m_settlement.rows[r]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only the row pictures change.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Settlement m_settlement;
    bool m_owing = false;
    QList<QIcon> m_pictures;
};

// The personal detail lv4: an employee's days, adjustments and totals.
class DetailListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColDate, ColKind, ColWorkNum, ColAmount, ColNote, ColumnCount };

    explicit DetailListModel(QObject *parent = nullptr);

    void setRows(const QList<DetailRow> &rows, const QIcon &picture);
    void clear();
    const QList<DetailRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<DetailRow> m_rows;
    QList<QStringList> m_texts;
    QIcon m_picture;
};
