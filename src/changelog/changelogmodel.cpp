/*
 * Presents change log entries as a two-level tree: entries at the top, their changed fields as
 * children. search loads the first page and the total, and fetchMore appends further pages as the
 * view asks for them. A child index carries its entry's row in its internal id, which stays right
 * because entries are only appended between resets. The database pointer and filter of the last
 * search are kept for the later pages, so that Database must stay alive until clear or another
 * search.
 */
#include "changelog/changelogmodel.h"

#include "changelog/changelogreport.h"
#include "data/database.h"

#include <QColor>

namespace {
// A child row's internal id is its entry's row plus one; an entry's is 0.
constexpr quintptr kEntry = 0;
} // namespace

void ChangeLogModel::search(Database &db, const ChangeLog::Filter &filter) {
    ChangeLog log(db);
    // Both read before anything changes: a failure leaves the list as it was.
    const qint64 total = log.count(filter);
    QList<ChangeLog::Stored> first = log.find(filter, ChangeLog::kPage);
    beginResetModel();
    m_db = &db;
    m_filter = filter;
    m_total = total;
    // A full page is taken to mean that more may follow. If the log ends exactly there, the next
    // fetch comes back empty and clears the flag.
    m_more = first.size() == ChangeLog::kPage;
    m_entries = std::move(first);
    endResetModel();
}

void ChangeLogModel::clear() {
    beginResetModel();
    // Without a database canFetchMore answers false, so a cleared list does not start loading
    // again.
    m_db = nullptr;
    m_entries.clear();
    m_total = 0;
    m_more = false;
    endResetModel();
}

// Gives the entry for its own row or for one of its field rows: internal id 3 leads to entry row
// 2, whatever the child's row. The pointer goes into m_entries and holds only until that list
// changes.
const ChangeLog::Stored *ChangeLogModel::entryAt(const QModelIndex &index) const {
    if (!index.isValid())
        return nullptr;
    const int row = index.internalId() == kEntry ? index.row() : int(index.internalId() - 1);
    return row >= 0 && row < m_entries.size() ? &m_entries[row] : nullptr;
}

QModelIndex ChangeLogModel::index(int row, int column, const QModelIndex &parent) const {
    if (row < 0 || column < 0 || column >= ChangeLogReport::ColumnCount)
        return {};
    if (!parent.isValid())
        return row < m_entries.size() ? createIndex(row, column, kEntry) : QModelIndex();
    // Field rows have no children, so a parent that is itself a field is refused.
    if (parent.internalId() != kEntry || parent.row() >= m_entries.size())
        return {};
    if (row >= m_entries[parent.row()].entry.fields.size())
        return {};
    // The added one keeps the children of entry 0 apart from kEntry: they get id 1, those of entry
    // 4 get id 5.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex ChangeLogModel::parent(const QModelIndex &child) const {
    if (!child.isValid() || child.internalId() == kEntry)
        return {};
    // The parent is always given in column 0, the column under which rowCount reports children.
    return createIndex(int(child.internalId() - 1), 0, kEntry);
}

int ChangeLogModel::rowCount(const QModelIndex &parent) const {
    if (!parent.isValid())
        return int(m_entries.size());
    if (parent.internalId() != kEntry || parent.column() != 0 || parent.row() >= m_entries.size())
        return 0;
    return int(m_entries[parent.row()].entry.fields.size());
}

int ChangeLogModel::columnCount(const QModelIndex &) const {
    return ChangeLogReport::ColumnCount;
}

QVariant ChangeLogModel::data(const QModelIndex &index, int role) const {
    const ChangeLog::Stored *s = entryAt(index);
    if (!s)
        return {};
    const bool entry = index.internalId() == kEntry;
    // entryAt checks the entry's row only; the field's row was checked when index() made this
    // index.
    const ChangeLog::Field *field = entry ? nullptr : &s->entry.fields[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QStringList texts = entry ? ChangeLogReport::entryTexts(*s) : ChangeLogReport::fieldTexts(*field);
        const QString text = texts.value(index.column());
        // An invalid value instead of empty text means there is no tooltip to show.
        if (role == Qt::ToolTipRole && text.isEmpty())
            return {};
        return text;
    }
    case Qt::ForegroundRole:
        // A value that stayed as it was is shown for the whole row, in grey.
        if (field && !field->changed())
            return QColor(128, 128, 128);
        return {};
    default:
        return {};
    }
}

QVariant ChangeLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return ChangeLogReport::headers().value(section);
}

bool ChangeLogModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && m_more && m_db;
}

void ChangeLogModel::fetchMore(const QModelIndex &parent) {
    if (!canFetchMore(parent))
        return;
    QList<ChangeLog::Stored> next;
    // The view calls this from its own event handling, where an exception must not pass through
    // Qt.
    try {
        // The last entry held marks where the next page continues. It exists because m_more is set
        // only after a full page.
        next = ChangeLog(*m_db).find(m_filter, ChangeLog::kPage, &m_entries.last());
    } catch (const DbError &) {
        // The list keeps what it has; the next search says what is wrong.
        m_more = false;
        return;
    }
    m_more = next.size() == ChangeLog::kPage;
    // An empty page must not reach beginInsertRows, whose last row would then lie before the
    // first. With 200 entries held and 50 new ones, the rows announced are 200 to 249.
    if (next.isEmpty())
        return;
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + next.size() - 1));
    m_entries << next;
    endInsertRows();
}
