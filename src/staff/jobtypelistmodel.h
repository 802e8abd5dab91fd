#pragma once

#include "staff/staffstore.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>

// The job-type dialog's list lv1: the job types as read, with the dialog's
// changes (added, renamed, removed rows) until they are saved. Each row shows
// its running number, with the picture of a stored row or of one added here,
// and the name.
class JobTypeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNumber, ColName, ColumnCount };
    // On the number cell: the stored id, 0 for rows added here.
    static constexpr int IdRole = Qt::UserRole;

    explicit JobTypeListModel(QObject *parent = nullptr);

    void setPictures(const QIcon &stored, const QIcon &added);
    void load(const QList<JobType> &types);
    // An empty row at the end; returns its row.
    int addRow();
    void removeRow(int row);
    void setName(int row, const QString &name);
    QString name(int row) const { return m_rows.value(row).name; }
    int id(int row) const { return m_rows.value(row).id; }
    const QList<JobTypeRow> &rows() const { return m_rows; }
    QStringList names() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<JobTypeRow> m_rows;
    QIcon m_stored, m_added;
};
