/*
 * Serves the reward and penalty entries to a table view from a copy held in memory. The entries,
 * their pictures and their refusal texts are separate lists joined by row number, so setEntries
 * replaces the first two together and drops the third. Refusals therefore have to be set after the
 * entries they belong to. Kind, short date and amount text are worked out from the entry whenever
 * data is asked for them.
 */
#include "adjust/rewardlistmodel.h"

#include "data/datetext.h"
#include "data/numtext.h"

namespace {
// Text that does not parse as a day is shown as stored, so an odd date stays visible in the list.
QString shortDate(const QString &dayText) {
    const QDate d = DateText::fromDayText(dayText);
    return d.isValid() ? DateText::shortText(d) : dayText;
}
} // namespace

RewardListModel::RewardListModel(QObject *parent) : QAbstractTableModel(parent) {}

void RewardListModel::setEntries(const QList<JkEntry> &entries, int pictureColumn, const QIcon &picture) {
    beginResetModel();
    m_entries = entries;
    // One picture per entry: data and setData index this list with the entry's row without a check
    // of their own.
    m_pictures = QList<QIcon>(entries.size(), picture);
    m_pictureColumn = pictureColumn;
    m_refusals.clear();
    endResetModel();
}

void RewardListModel::setRefusals(const QStringList &refusals) {
    m_refusals = refusals;
    // With no rows the bottom right index would be row -1, which is invalid, so an empty list
    // sends no signal.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ToolTipRole});
}

void RewardListModel::clear() {
    setEntries({}, m_pictureColumn, QIcon());
}

int RewardListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int RewardListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RewardListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const JkEntry &e = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColName:
            return e.name;
        case ColKind:
            return JkRules::kindText(e.money);
        case ColDate:
            return shortDate(e.jkdate);
        case ColMoney:
            return NumText::general(e.money);
        case ColExpn:
            return e.expn;
        default:
            return {};
        }
    case Qt::ToolTipRole: {
        const QString why = m_refusals.value(index.row());
        return why.isEmpty() ? QVariant() : QVariant(why);
    }
    case Qt::DecorationRole:
        return index.column() == m_pictureColumn ? QVariant(m_pictures[index.row()]) : QVariant();
    case JkidRole:
        // The ids are given on the name column alone; asked on another column, the role returns an
        // invalid QVariant, which converts to 0.
        return index.column() == ColName ? QVariant(e.jkid) : QVariant();
    case WorkerIdRole:
        return index.column() == ColName ? QVariant(e.workerId) : QVariant();
    default:
        return {};
    }
}

bool RewardListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // The role defaults to Qt::EditRole, so a caller must pass Qt::DecorationRole for the picture
    // to change.
    if (!index.isValid() || role != Qt::DecorationRole || index.column() != m_pictureColumn)
        return false;
    m_pictures[index.row()] = value.value<QIcon>();
    emit dataChanged(index, index, {Qt::DecorationRole});
    return true;
}

Qt::ItemFlags RewardListModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant RewardListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    // The titles stand in the order of the Column enum and must be moved along with it.
    static const char *const titles[ColumnCount] = {"姓名", "额外奖扣", "日期", "金额", "说明"};
    return QString::fromUtf8(titles[section]);
}
