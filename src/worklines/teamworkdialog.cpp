/*
 * Splits one team quantity over several workers and shows the shares while the entries are typed.
 * A change of the item, quantity, price, split, remainder worker or a weight cell runs
 * recompute(), which calls compute() and writes the shares, or the problem found, back into the
 * dialog. Only compute() sets m_team and m_shares, and okClick() runs it once more before
 * accepting. That last run also picks up the note, whose edits trigger nothing.
 */
#include "worklines/teamworkdialog.h"

#include "widgets/prompter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace WorkLines;

namespace {
// Makes a cell for a computed value. The table opens an editor on every trigger, so clearing the
// editable flag is what keeps the user from typing over it.
QTableWidgetItem *shown(const QString &text) {
    auto *c = new QTableWidgetItem(text);
    c->setFlags(c->flags() & ~Qt::ItemIsEditable);
    c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}
} // namespace

TeamWorkDialog::TeamWorkDialog(const QList<PriceItem> &items, const QList<Member> &members, const QString &dayText,
                               QWidget *parent)
    : QDialog(parent), m_members(members), m_day(dayText) {
    setObjectName(QStringLiteral("dlgTeamWork"));
    setWindowTitle(QStringLiteral("集体计件"));
    // The combo box is filled from m_items in the same order, so currentIndex() indexes m_items
    // directly. Sorting or filtering only one of the two would pick the wrong item.
    for (const PriceItem &i : items)
        if (!i.retired)
            m_items << i;
    auto *form = new QFormLayout;
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("cbbTeamItem"));
    for (const PriceItem &i : std::as_const(m_items))
        m_item->addItem(i.code.isEmpty() ? i.title() : i.code + QStringLiteral("  ") + i.title());
    m_qty = new QLineEdit(this);
    m_qty->setObjectName(QStringLiteral("edtTeamQty"));
    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("edtTeamPrice"));
    auto *splits = new QHBoxLayout;
    m_split = new QButtonGroup(this);
    const char *names[] = {"rbEqual", "rbShares", "rbHours"};
    // The button id is the Split value itself, which compute() and recompute() compare and cast
    // back, so the object names must follow the order of that enum.
    for (int k = 0; k < 3; ++k) {
        auto *rb = new QRadioButton(splitName(Split(k)), this);
        rb->setObjectName(QLatin1String(names[k]));
        m_split->addButton(rb, k);
        splits->addWidget(rb);
    }
    m_split->button(0)->setChecked(true);
    splits->addStretch(1);
    m_remainder = new QComboBox(this);
    m_remainder->setObjectName(QStringLiteral("cbbRemainder"));
    for (const Member &m : members)
        m_remainder->addItem(m.name, m.workerId);
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("edtTeamNote"));
    form->addRow(QStringLiteral("项目："), m_item);
    form->addRow(QStringLiteral("集体数量："), m_qty);
    form->addRow(QStringLiteral("单价："), m_price);
    form->addRow(QStringLiteral("分配："), splits);

    m_table = new QTableWidget(int(members.size()), 4, this);
    m_table->setObjectName(QStringLiteral("lvMembers"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("姓名"), QStringLiteral("份数/工时"), QStringLiteral("数量"), QStringLiteral("金额")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int r = 0; r < members.size(); ++r) {
        auto *name = new QTableWidgetItem(members[r].name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(r, 0, name);
        m_table->setItem(r, 1, new QTableWidgetItem(QStringLiteral("1")));
        m_table->setItem(r, 2, shown(QString()));
        m_table->setItem(r, 3, shown(QString()));
    }
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lblTeamTotal"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_table, 1);
    auto *rest = new QFormLayout;
    rest->addRow(QStringLiteral("尾数给："), m_remainder);
    rest->addRow(QStringLiteral("备注："), m_note);
    layout->addLayout(rest);
    layout->addWidget(m_total);
    layout->addWidget(buttons);

    // Connected only once the cells and the total label exist, since recompute() reads and writes
    // them without checking for null.
    connect(m_item, &QComboBox::currentIndexChanged, this, &TeamWorkDialog::itemChanged);
    connect(m_qty, &QLineEdit::textChanged, this, &TeamWorkDialog::recompute);
    connect(m_price, &QLineEdit::textChanged, this, &TeamWorkDialog::recompute);
    connect(m_split, &QButtonGroup::idClicked, this, &TeamWorkDialog::recompute);
    connect(m_remainder, &QComboBox::currentIndexChanged, this, &TeamWorkDialog::recompute);
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *c) {
        if (c->column() == 1)
            recompute();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &TeamWorkDialog::okClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    itemChanged();
    m_qty->setFocus();
    resize(440, 420);
}

// Fills in the item's price for the day, or nothing when it has none. The explicit recompute() is
// needed when two items cost the same: the price text then stays as it is and textChanged is not
// emitted, yet the item in m_team must change.
void TeamWorkDialog::itemChanged() {
    const int i = m_item->currentIndex();
    const std::optional<Money> price = i >= 0 ? m_items[i].priceOn(m_day) : std::nullopt;
    m_price->setText(price ? price->general() : QString());
    recompute();
}

// Clears the shares first, so every early return leaves none to show. m_team keeps its former
// value in that case and is valid only when the returned text is empty.
QString TeamWorkDialog::compute() {
    m_shares.clear();
    const int i = m_item->currentIndex();
    if (i < 0)
        return QStringLiteral("工价表中还没有项目，请先在“工价表”中添加");
    const std::optional<Money> qty = typedNumber(m_qty->text());
    const std::optional<Money> price = typedNumber(m_price->text());
    if (!qty)
        return QStringLiteral("请输入集体的数量");
    // A price of zero is accepted; only a missing or negative one is refused.
    if (!price || *price < Money())
        return QStringLiteral("请输入单价");
    // checkedId() is -1 when no button is checked; max() turns that into 0, the first split.
    const Split split = Split(std::max(0, m_split->checkedId()));
    QList<TeamMember> members;
    for (int r = 0; r < m_members.size(); ++r) {
        // An equal split gives each worker the weight 1 without reading the cells, so old text in
        // them cannot cause an error.
        std::optional<Money> w = split == Split::Equal ? Money::parse(u"1") : typedNumber(m_table->item(r, 1)->text());
        if (!w)
            return QStringLiteral("%1 的份数或工时不是数字").arg(m_members[r].name);
        members << TeamMember{m_members[r].workerId, *w};
    }
    const int remainder = m_remainder->currentData().toInt();
    const QString why = teamProblem(*qty, members, remainder);
    if (!why.isEmpty())
        return why;
    // The amount is worked out once for the whole quantity and then divided, not priced share by
    // share: 10 at a price of 3 hands 30 to splitTeam().
    Money amount;
    try {
        amount = amountOf(*price, *qty);
    } catch (const std::overflow_error &) {
        return QStringLiteral("金额太大，无法计算");
    }
    m_team = Team{0, m_items[i].id, *qty, *price, amount, splitName(split), remainder, m_note->text().trimmed()};
    m_shares = splitTeam(*qty, amount, members, remainder);
    return QString();
}

void TeamWorkDialog::recompute() {
    // Changing the flags or text of a weight cell below makes the table emit itemChanged, which
    // leads back here; the flag stops that recursion.
    if (m_filling)
        return;
    m_filling = true;
    const bool equal = m_split->checkedId() == int(Split::Equal);
    const QString why = compute();
    for (int r = 0; r < m_members.size(); ++r) {
        QTableWidgetItem *w = m_table->item(r, 1);
        // An equal split locks the weights and resets them to 1, so weights typed earlier are gone
        // when another split is chosen.
        w->setFlags(equal ? (w->flags() & ~Qt::ItemIsEditable) : (w->flags() | Qt::ItemIsEditable));
        if (equal)
            w->setText(QStringLiteral("1"));
        // Share r is taken to belong to member r. After a problem m_shares is empty, so both
        // result cells are blanked.
        const TeamShare *s = r < m_shares.size() ? &m_shares[r] : nullptr;
        m_table->item(r, 2)->setText(s ? s->quantity.general() : QString());
        m_table->item(r, 3)->setText(s ? s->amount.fixed2() : QString());
    }
    m_total->setText(why.isEmpty() ? QStringLiteral("合计：数量 %1，金额 %2（%3）")
                                         .arg(m_team.quantity.general(), m_team.amount.fixed2(), m_team.split)
                                   : why);
    m_filling = false;
}

void TeamWorkDialog::okClick() {
    const QString why = compute();
    if (!why.isEmpty()) {
        Prompter::get().validation(this, why + QStringLiteral("。"));
        return;
    }
    accept();
}
