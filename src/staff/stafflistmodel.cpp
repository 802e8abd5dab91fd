/*
 * Turns the loaded employees and job types into one flat list of rows with headers among them.
 * Loading fills parallel lists indexed by employee number, and the row order is a separate list of
 * integers computed from them, so regrouping swaps only that list while names, groups and pictures
 * stay put. Lookups by row go through this list first, where negative entries are headers. Loading
 * resets the model and drops the indexes views hold, whereas regrouping remaps them.
 */
#include "staff/stafflistmodel.h"

#include "data/datetext.h"
#include "staff/jobtypenodes.h"

#include <QHash>
#include <algorithm>

StaffListModel::StaffListModel(QObject *parent) : QAbstractListModel(parent) {}

void StaffListModel::load(const QList<JobType> &types, const QList<StaffMember> &staff, const QIcon &picture) {
    beginResetModel();
    m_staff = staff;
    m_headers.clear();
    QList<int> groupIds;
    for (const JobType &t : types) {
        m_headers << t.name;
        groupIds << t.id;
    }
    // The last group takes id 0, so employees with classId 0 land there; an id not in groupIds
    // makes indexOf give -1, which means no group.
    m_headers << JobTypeNodes::Unclassified;
    groupIds << 0;
    m_group.clear();
    for (const StaffMember &m : staff)
        m_group << int(groupIds.indexOf(m.classId));
    m_pictures = QList<QIcon>(staff.size(), picture);
    m_hasLeavers = std::any_of(staff.cbegin(), staff.cend(), [](const StaffMember &m) { return m.hasLeft(); });
    m_rows = arranged();
    endResetModel();
}

// Both layouts hold the same entries, only in a different order; setGrouped relies on this to find
// each old entry in the new list.
QList<StaffListModel::Entry> StaffListModel::arranged() const {
    const int n = int(m_staff.size());
    const int groups = int(m_headers.size());
    // With two job types there are three groups, so their headers are -1, -2 and -3 and the
    // leavers' header is -4; applying -1 - h again gives h back.
    const auto header = [](int h) { return -1 - h; };
    QList<Entry> rows;
    if (m_grouped) {
        // An employee whose job type no longer exists belongs to no group: it
        // stands first, without a header, rather than vanish from the list.
        for (int k = 0; k < n; ++k)
            if (m_group[k] < 0 && !m_staff[k].hasLeft())
                rows << k;
        for (int g = 0; g < groups; ++g) {
            rows << header(g);
            for (int k = 0; k < n; ++k)
                if (m_group[k] == g && !m_staff[k].hasLeft())
                    rows << k;
        }
    } else {
        for (int k = 0; k < n; ++k)
            if (!m_staff[k].hasLeft())
                rows << k;
    }
    if (m_hasLeavers) {
        rows << header(groups);
        for (int k = 0; k < n; ++k)
            if (m_staff[k].hasLeft())
                rows << k;
    }
    if (!m_grouped)
        for (int g = 0; g < groups; ++g)
            rows << header(g);
    return rows;
}

void StaffListModel::setGrouped(bool grouped) {
    if (grouped == m_grouped)
        return;
    emit layoutAboutToBeChanged();
    m_grouped = grouped;
    const QList<Entry> rows = arranged();
    QHash<Entry, int> newRow;
    for (int r = 0; r < rows.size(); ++r)
        newRow.insert(rows[r], r);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    // An entry means the same in both layouts, so it links the old row to the new one; m_rows must
    // keep the old order until this loop has read it.
    for (const QModelIndex &i : before)
        after << index(newRow.value(m_rows.value(i.row()), i.row()), i.column());
    m_rows = rows;
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void StaffListModel::setHeaderWidth(int width) {
    // An unchanged width signals nothing, so the view can pass its width on each resize without
    // causing a new layout every time.
    if (width == m_headerWidth)
        return;
    m_headerWidth = width;
    for (int r = 0; r < m_rows.size(); ++r)
        if (isHeader(r))
            emit dataChanged(index(r), index(r), {Qt::SizeHintRole});
}

// Inverts m_rows: entry 4 at row 7 puts 7 at position 4. Each employee has exactly one row, so no
// -1 remains after a load.
QList<int> StaffListModel::employeeRows() const {
    QList<int> rows(m_staff.size(), -1);
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r] >= 0)
            rows[m_rows[r]] = r;
    return rows;
}

int StaffListModel::employeeAt(int row) const {
    const Entry e = m_rows.value(row, -1);
    return e >= 0 ? e : -1;
}

// The default of 0 makes a row out of range no group header, while employeeAt gives -1 there, so
// isHeader says true for it.
bool StaffListModel::isGroupHeader(int row) const {
    const Entry e = m_rows.value(row, 0);
    return e < 0 && -1 - e < m_headers.size();
}

QString StaffListModel::headerText(int h) const {
    return h < m_headers.size() ? m_headers[h] : QStringLiteral("离职员工");
}

int StaffListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StaffListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Entry e = m_rows[index.row()];
    if (e < 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return headerText(-1 - e);
        case HeaderRole:
            return true;
        case Qt::SizeHintRole:
            return QSize(m_headerWidth, kHeaderHeight);
        default:
            return {};
        }
    }
    const StaffMember &m = m_staff[e];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m.name;
    case Qt::DecorationRole:
        return m_pictures[e];
    case Qt::ToolTipRole:
        return m.hasLeft() ? QStringLiteral("%1（%2离职）").arg(m.name, DateText::shortText(m.leftDay)) : m.name;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignTop);
    case Qt::SizeHintRole:
        return kEmployeeSize;
    case IdRole:
        return m.id;
    case ClassRole:
        return m.className;
    case HeaderRole:
        return false;
    case GroupRole:
        return m_group[e];
    case LeftRole:
        return m.leftDay;
    default:
        return {};
    }
}

bool StaffListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    const int k = employeeAt(index.row());
    // An invalid index has row -1, for which employeeAt gives -1 too, so looking up the employee
    // before this test does no harm.
    if (!index.isValid() || k < 0 || role != Qt::DecorationRole)
        return false;
    m_pictures[k] = value.value<QIcon>();
    emit dataChanged(index, index, {Qt::DecorationRole});
    return true;
}

Qt::ItemFlags StaffListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return {};
    if (isHeader(index.row()))
        return Qt::ItemIsEnabled;
    // What a list item has always had: the accessibility tree reports the same states.
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}
