/*
 * Presents a settlement to Qt's table views: one model has a row per employee, the other a row per
 * detail entry. Each takes its whole content in a single model reset and answers the views from
 * its own copy. The summary's columns depend on the settlement: setSettlement decides whether the
 * owing column is there, columnCount follows from that, and columnAt turns a view column into the
 * enum for cells and titles alike.
 */
#include "settle/settlementmodels.h"

namespace {
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

SettlementSummaryModel::SettlementSummaryModel(QObject *parent) : QAbstractTableModel(parent) {}

void SettlementSummaryModel::setSettlement(const Settlement &settlement, const QIcon &picture) {
    beginResetModel();
    m_settlement = settlement;
    // Settles the column layout, so it must be set before endResetModel, when the views ask for
    // the columns again.
    m_owing = settlement.netPay && settlement.owing();
    // One picture per row: data() indexes this list by row after checking only the settlement's
    // rows.
    m_pictures = QList<QIcon>(settlement.rows.size(), picture);
    endResetModel();
}

void SettlementSummaryModel::clear() {
    setSettlement({}, QIcon());
}

int SettlementSummaryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_settlement.rows.size());
}

int SettlementSummaryModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    // 7 columns without net pay, 12 with it, or 11 when nobody owes.
    return !m_settlement.netPay ? ColumnCount : m_owing ? NetColumnCount : NetColumnCount - 1;
}

SettlementSummaryModel::Column SettlementSummaryModel::columnAt(int section) const {
    // With nobody owing, view column 9 becomes ColCarry (10) and 10 becomes ColNet (11); columns 0
    // to 8 are the same either way.
    return Column(!m_owing && section >= ColOwing ? section + 1 : section);
}

QVariant SettlementSummaryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_settlement.rows.size())
        return {};
    const SettleRow &r = m_settlement.rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (columnAt(index.column())) {
        case ColNumber:
            return QString::number(index.row() + 1);
        case ColName:
            return r.name;
        case ColWorkNum:
            return moneyText(r.workNum);
        case ColBasic:
            return moneyText(r.basic);
        case ColRewards:
            return moneyText(r.rewards);
        case ColPenalties:
            return moneyText(r.penalties);
        case ColPay:
            return moneyText(r.pay);
        case ColRepay:
            return moneyText(r.repay);
        case ColDeducted:
            return moneyText(r.deducted);
        case ColOwing:
            return moneyText(r.owing);
        case ColCarry:
            return moneyText(r.carry);
        case ColNet:
            return moneyText(r.net);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        // The view's own column will do here, as the shift starts only at ColOwing.
        return QVariant::fromValue(index.column() <= ColName ? kLeft : kRight);
    case Qt::DecorationRole:
        return index.column() == ColNumber ? QVariant(m_pictures[index.row()]) : QVariant();
    case WorkerIdRole:
        return r.id;
    default:
        return {};
    }
}

bool SettlementSummaryModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    // The default EditRole is refused, so a caller has to pass Qt::DecorationRole.
    if (!index.isValid() || role != Qt::DecorationRole || index.column() != ColNumber ||
        index.row() >= m_pictures.size())
        return false;
    m_pictures[index.row()] = value.value<QIcon>();
    // Naming one cell and one role, instead of resetting, keeps the view's selection and scroll
    // position.
    emit dataChanged(index, index, {Qt::DecorationRole});
    return true;
}

Qt::ItemFlags SettlementSummaryModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant SettlementSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The bound follows the current layout, which also keeps columnAt's result within titles.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section <= ColName ? kLeft : kRight);
    if (role != Qt::DisplayRole)
        return {};
    static const char *const titles[NetColumnCount] = {"序号",     "姓名",     "工作量", "基本工资", "奖励", "扣罚",
                                                       "实发工资", "借支扣回", "代扣",   "欠款",     "尾数", "实发"};
    // With net pay 实发 is the title of the last column, so the pay column is named as the amount
    // before take-backs and deductions.
    if (section == ColPay && m_settlement.netPay)
        return QStringLiteral("应发工资");
    return QString::fromUtf8(titles[columnAt(section)]);
}

DetailListModel::DetailListModel(QObject *parent) : QAbstractTableModel(parent) {}

void DetailListModel::setRows(const QList<DetailRow> &rows, const QIcon &picture) {
    beginResetModel();
    m_rows = rows;
    // Texts are built once per reset, not at each repaint, and stay row for row beside m_rows.
    m_texts.clear();
    m_texts.reserve(rows.size());
    for (const DetailRow &r : rows)
        m_texts << r.texts();
    m_picture = picture;
    endResetModel();
}

void DetailListModel::clear() {
    setRows({}, QIcon());
}

int DetailListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DetailListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DetailListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The texts must come in the order of the Column enum; value() gives an empty string where
        // a row has fewer.
        return m_texts[index.row()].value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == ColWorkNum || index.column() == ColAmount ? kRight : kLeft);
    case Qt::DecorationRole:
        return index.column() == ColDate ? QVariant(m_picture) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags DetailListModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant DetailListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == ColWorkNum || section == ColAmount ? kRight : kLeft);
    if (role != Qt::DisplayRole)
        return {};
    // In the order of the Column enum, since the section is the index.
    static const char *const titles[ColumnCount] = {"日期", "类型", "工作量", "金额", "说明"};
    return QString::fromUtf8(titles[section]);
}
