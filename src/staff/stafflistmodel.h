#pragma once

#include "staff/staffstore.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QSize>
#include <QStringList>

// The staff list lvWorker: the employees as loaded and a header per group (one
// per job type in the order read, "未分类" last, "离职员工" after them when anyone
// left), in the order shown. Grouped, every group follows its header, and an
// employee whose job type no longer exists stands first without one; not
// grouped, the employees keep their load order and the group headers go to the
// end, for the view to hide. Leavers stand apart at the end in both layouts.
// Headers can be neither selected nor edited.
class StaffListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole, // employee id
        ClassRole,             // job-type name, empty without one
        HeaderRole,            // true on a group header
        GroupRole,             // group number, -1 for none
        LeftRole,              // the leaver's last day, invalid while employed
    };
    static constexpr int kHeaderHeight = 26;
    static inline const QSize kEmployeeSize{80, 72};

    explicit StaffListModel(QObject *parent = nullptr);

    // A new list: employees in load order, each with `picture` until the view sets another.
    void load(const QList<JobType> &types, const QList<StaffMember> &staff, const QIcon &picture);
    // Rearranges the rows; indexes held by views (selection, current row) follow their rows.
    void setGrouped(bool grouped);
    bool isGrouped() const { return m_grouped; }
    // The width of every header: the view's, so that the icon flow breaks around it.
    void setHeaderWidth(int width);

    int employeeCount() const { return int(m_staff.size()); }
    const StaffMember &employee(int k) const { return m_staff[k]; }
    // The row of each employee, in load order; the employee of a row (-1 for a header).
    QList<int> employeeRows() const;
    int employeeAt(int row) const;
    bool isHeader(int row) const { return employeeAt(row) < 0; }
    // A group header (hidden while not grouped), not the leavers' header.
    bool isGroupHeader(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only the row pictures change, as the view marks the selected employees.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // A row: employee k (k >= 0) or header -1 - k.
    using Entry = int;
    QList<Entry> arranged() const;
    QString headerText(int h) const;

    QList<StaffMember> m_staff; // load order
    QList<int> m_group;         // group of each employee, -1 for none
    QList<QIcon> m_pictures;    // picture of each employee
    QStringList m_headers;      // one per group, "未分类" last
    bool m_hasLeavers = false;  // the leavers' header follows the group headers
    QList<Entry> m_rows;
    bool m_grouped = true;
    int m_headerWidth = 40;
};
