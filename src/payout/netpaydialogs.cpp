/*
 * Builds five dialogs for the clerk: an employee's advances, deductions, take-back of advances and
 * bank account, and the shared rounding and minimum wage settings. A constructor lays out the
 * widgets, connects the buttons and last fills the fields; a slot then parses and checks what was
 * typed before it hands anything to a store made on the spot over m_db. The dialogs with lists
 * stay open and call reload() after a write, keeping a list of ids in step with the table rows.
 * The other three close with accept() once their write has gone through. Database work runs inside
 * guarded(), so a write that throws skips the clearing, reloading or closing after it.
 */
#include "payout/netpaydialogs.h"

#include "data/datetext.h"
#include "payout/bankstore.h"
#include "settle/netpaystore.h"
#include "settle/settlementstore.h"
#include "staff/staffstore.h"
#include "widgets/datefield.h"
#include "widgets/errorguard.h"
#include "widgets/numberedit.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The column count comes from the titles, and the rows come later from reload(). Whole-row, single
// selection is what lets selectedRow() speak of one row.
QTableWidget *makeList(QWidget *parent, const char *name, const QStringList &titles, bool editable) {
    auto *list = new QTableWidget(0, int(titles.size()), parent);
    list->setObjectName(QLatin1String(name));
    list->setHorizontalHeaderLabels(titles);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->horizontalHeader()->setStretchLastSection(true);
    // AllEditTriggers includes the change of the current cell, so in a visible editable list
    // moving to a cell opens its editor. btnAddStandingClick uses this to put the clerk straight
    // into the amount.
    list->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    ListLook::apply(list, true);
    return list;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter in an edit field would click one of
    // them. Switched off, Enter in the advance amount runs only the slot connected to it.
    b->setAutoDefault(false);
    return b;
}

// Puts a new item into the cell. The table owns it and deletes the item that was there before, so
// reload() can write over filled rows.
void setCell(QTableWidget *list, int row, int column, const QString &text, bool right = false) {
    auto *item = new QTableWidgetItem(text);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list->setItem(row, column, item);
}

// A cell that never got an item has a null pointer and reads as empty text, the same as a blank
// one.
QString cell(const QTableWidget *list, int row, int column) {
    const QTableWidgetItem *item = list->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// Gives -1 when no row is selected; callers must test for it before they index a table or an id
// list.
int selectedRow(const QTableWidget *list) {
    const QList<QTableWidgetSelectionRange> ranges = list->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

DateField *dateField(QWidget *parent, const char *name, const QDate &day) {
    auto *d = new DateField(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    // An invalid day from the caller becomes today, so the field starts with a usable date.
    d->setDate(day.isValid() ? day : QDate::currentDate());
    return d;
}

NumberEdit *amountEdit(QWidget *parent, const char *name) {
    auto *e = new NumberEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// An amount typed into a dialog: more than 0 and in whole cents.
std::optional<Money> typedAmount(QWidget *dialog, const QString &text, const QString &what) {
    // The empty result is tested first, since the later comparisons dereference it. The last
    // comparison refuses fractions of a cent: 12.34 equals its value in cents and passes, 12.345
    // does not.
    const std::optional<Money> m = Money::parse(text);
    if (!m || *m <= Money() || m->cents() != *m) {
        Prompter::get().validation(dialog, QStringLiteral("请输入%1：大于 0 的金额，最多两位小数。").arg(what));
        // The clerk has already been told why, so callers just return on an empty result and leave
        // his entries in place.
        return std::nullopt;
    }
    return m;
}

// Shown to the clerk as a label; nothing in these dialogs applies it. If the settlement's way of
// charging changes, this text must change with it. As worded, a range from January 31 to March 2
// touches three months and takes three full monthly amounts.
const QString kDeductionRule =
    QStringLiteral("每月代扣：结算日期范围涉及的每个月（哪怕只有一天）各扣一次，整月金额不按天折算；"
                   "某月已被已结账的期间扣过，就不再扣。临时代扣计入包含其日期的结算。结账时记下所扣，反结账退回。");

} // namespace

// The day only prefills the date field; the list shows the employee's advances whatever their
// dates. The widgets are children of the dialog and are deleted with it.
AdvanceDialog::AdvanceDialog(Database &db, int workerId, const QString &name, const QDate &day, QWidget *parent)
    : QDialog(parent), m_db(db), m_workerId(workerId), m_name(name) {
    setObjectName(QStringLiteral("AdvanceDialog"));
    setWindowTitle(QStringLiteral("借支 - %1").arg(name));
    auto *v = new QVBoxLayout(this);
    m_list = makeList(this, "lstAdvance",
                      {QStringLiteral("日期"), QStringLiteral("金额"), QStringLiteral("方式"), QStringLiteral("说明")},
                      false);
    v->addWidget(m_list, 1);
    m_balance = new QLabel(this);
    m_balance->setObjectName(QStringLiteral("lblAdvanceBalance"));
    v->addWidget(m_balance);
    auto *form = new QHBoxLayout;
    m_day = dateField(this, "dtpAdvance", day);
    m_amount = amountEdit(this, "edtAdvance");
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("cbbAdvanceMethod"));
    m_method->addItems({QStringLiteral("现金"), QStringLiteral("转账")});
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("edtAdvanceNote"));
    form->addWidget(new QLabel(QStringLiteral("日期"), this));
    form->addWidget(m_day);
    form->addWidget(new QLabel(QStringLiteral("金额"), this));
    form->addWidget(m_amount);
    form->addWidget(m_method);
    form->addWidget(new QLabel(QStringLiteral("说明"), this));
    form->addWidget(m_note, 1);
    v->addLayout(form);
    auto *buttons = new QHBoxLayout;
    QPushButton *add = button(this, "btnAddAdvance", QStringLiteral("添加借支(&A)"));
    QPushButton *del = button(this, "btnDelAdvance", QStringLiteral("删除(&D)"));
    QPushButton *close = button(this, "btnClose", QStringLiteral("关闭"));
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch(1);
    buttons->addWidget(close);
    v->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &AdvanceDialog::btnAddAdvanceClick);
    connect(del, &QPushButton::clicked, this, &AdvanceDialog::btnDelAdvanceClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Enter in the amount field adds the advance, so several can be entered without the mouse.
    connect(m_amount, &QLineEdit::returnPressed, this, &AdvanceDialog::btnAddAdvanceClick);
    resize(560, 360);
    // Comes last because reload() writes into m_list and m_balance, which must exist by then.
    guarded(this, [this] { reload(); });
}

// Fills the table and m_ids in the same loop, so the advance in row r has the id m_ids[r].
// Deleting relies on that match, so the table must not be sorted or changed without the ids.
void AdvanceDialog::reload() {
    NetPayStore store(m_db);
    const QList<Advance> list = store.advances(m_workerId);
    m_list->setRowCount(int(list.size()));
    m_ids.clear();
    for (int r = 0; r < list.size(); ++r) {
        setCell(m_list, r, 0, DateText::shortText(list[r].day));
        setCell(m_list, r, 1, list[r].amount.fixed2(), true);
        setCell(m_list, r, 2, list[r].method);
        setCell(m_list, r, 3, list[r].note);
        m_ids << list[r].advId;
    }
    // The balance is asked for as of the last day of 9999, so advances dated in the future count
    // too and the figure agrees with the full list above it.
    m_balance->setText(
        QStringLiteral("借支余额（已结账扣回后）：%1 元").arg(store.balance(m_workerId, QDate(9999, 12, 31)).fixed2()));
}

// Nothing is written until the amount has passed typedAmount(). The date and method stay as they
// are for the next entry.
void AdvanceDialog::btnAddAdvanceClick() {
    guarded(this, [this] {
        const std::optional<Money> amount = typedAmount(this, m_amount->text(), QStringLiteral("借支金额"));
        if (!amount)
            return;
        Advance a;
        a.workerId = m_workerId;
        a.day = m_day->date();
        a.amount = *amount;
        a.method = m_method->currentText();
        a.note = m_note->text().trimmed();
        // The slots that store an advance, a deduction or an account for the employee call this
        // first, with the name the dialog was opened with. If it throws, the entry itself is not
        // stored.
        StaffStore(m_db).ensureShown(m_workerId, m_name);
        NetPayStore(m_db).addAdvance(a);
        // Cleared only after the store call has returned; if that throws, the amount and note are
        // still there for another try.
        m_amount->clear();
        m_note->clear();
        reload();
    });
}

void AdvanceDialog::btnDelAdvanceClick() {
    guarded(this, [this] {
        const int row = selectedRow(m_list);
        // Covers both no selection, which is -1, and a row that has no id.
        if (row < 0 || row >= m_ids.size())
            return;
        // The removal takes effect at once and the dialog has no undo, so it asks first, with No
        // as the default.
        if (Prompter::get().question(this, QStringLiteral("删除这笔借支吗？"), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) != QMessageBox::Yes)
            return;
        NetPayStore(m_db).removeAdvance(m_ids[row], m_workerId);
        reload();
    });
}

// The upper list is a draft that btnSaveStandingClick writes as a whole, so its cells can be
// edited. The lower list is read-only, because its entries go through the form beneath it, where
// they are checked before they are stored.
DeductionDialog::DeductionDialog(Database &db, int workerId, const QString &name, const QDate &day, QWidget *parent)
    : QDialog(parent), m_db(db), m_workerId(workerId), m_name(name) {
    setObjectName(QStringLiteral("DeductionDialog"));
    setWindowTitle(QStringLiteral("代扣 - %1").arg(name));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("每月代扣（起始月、结束月写作 2026-11；结束月空着表示一直扣）："), this));
    m_standing = makeList(this, "lstStanding",
                          {QStringLiteral("项目"), QStringLiteral("每月金额"), QStringLiteral("起始月"),
                           QStringLiteral("结束月"), QStringLiteral("赔偿损失")},
                          true);
    v->addWidget(m_standing, 1);
    auto *standingButtons = new QHBoxLayout;
    QPushButton *addStanding = button(this, "btnAddStanding", QStringLiteral("增加项目"));
    QPushButton *delStanding = button(this, "btnDelStanding", QStringLiteral("删除项目"));
    QPushButton *saveStanding = button(this, "btnSaveStanding", QStringLiteral("保存每月代扣(&S)"));
    standingButtons->addWidget(addStanding);
    standingButtons->addWidget(delStanding);
    standingButtons->addStretch(1);
    standingButtons->addWidget(saveStanding);
    v->addLayout(standingButtons);
    auto *rule = new QLabel(kDeductionRule, this);
    rule->setObjectName(QStringLiteral("lblDeductionRule"));
    rule->setWordWrap(true);
    v->addWidget(rule);
    v->addWidget(new QLabel(QStringLiteral("临时代扣："), this));
    m_once = makeList(
        this, "lstOnce",
        {QStringLiteral("日期"), QStringLiteral("项目"), QStringLiteral("金额"), QStringLiteral("赔偿损失")}, false);
    v->addWidget(m_once, 1);
    auto *onceForm = new QHBoxLayout;
    m_onceDay = dateField(this, "dtpOnce", day);
    m_onceItem = new QLineEdit(this);
    m_onceItem->setObjectName(QStringLiteral("edtOnceItem"));
    m_onceItem->setPlaceholderText(QStringLiteral("项目"));
    m_onceAmount = amountEdit(this, "edtOnceAmount");
    m_onceDamage = new QCheckBox(QStringLiteral("赔偿损失"), this);
    m_onceDamage->setObjectName(QStringLiteral("chkOnceDamage"));
    QPushButton *addOnce = button(this, "btnAddOnce", QStringLiteral("添加(&A)"));
    QPushButton *delOnce = button(this, "btnDelOnce", QStringLiteral("删除(&D)"));
    onceForm->addWidget(m_onceDay);
    onceForm->addWidget(m_onceItem, 1);
    onceForm->addWidget(m_onceAmount);
    onceForm->addWidget(m_onceDamage);
    onceForm->addWidget(addOnce);
    onceForm->addWidget(delOnce);
    v->addLayout(onceForm);
    QPushButton *close = button(this, "btnClose", QStringLiteral("关闭"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    v->addLayout(bottom);
    connect(addStanding, &QPushButton::clicked, this, &DeductionDialog::btnAddStandingClick);
    connect(delStanding, &QPushButton::clicked, this, &DeductionDialog::btnDelStandingClick);
    connect(saveStanding, &QPushButton::clicked, this, &DeductionDialog::btnSaveStandingClick);
    connect(addOnce, &QPushButton::clicked, this, &DeductionDialog::btnAddOnceClick);
    connect(delOnce, &QPushButton::clicked, this, &DeductionDialog::btnDelOnceClick);
    // Closing writes nothing; the standing list is stored only by its own save button.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 520);
    guarded(this, [this] { reload(); });
}

// Refills both lists from the store, each with its ids in row order: m_standingIds for the upper
// list, m_onceIds for the lower. Every stored row gets its real id here, in place of the 0 a newly
// added row carried.
void DeductionDialog::reload() {
    NetPayStore store(m_db);
    const QList<StandingDeduction> standing = store.standing(m_workerId);
    m_standing->setRowCount(int(standing.size()));
    m_standingIds.clear();
    for (int r = 0; r < standing.size(); ++r) {
        const StandingDeduction &d = standing[r];
        setCell(m_standing, r, 0, d.item);
        setCell(m_standing, r, 1, d.monthly.fixed2(), true);
        setCell(m_standing, r, 2, d.monthFrom);
        setCell(m_standing, r, 3, d.monthTo);
        // Saving reads this column by whether it is empty, so "no" has to be shown as an empty
        // cell and not as a word.
        setCell(m_standing, r, 4, d.damage ? QStringLiteral("是") : QString());
        m_standingIds << d.dedId;
    }
    const QList<OneOffDeduction> once = store.oneOffs(m_workerId);
    m_once->setRowCount(int(once.size()));
    m_onceIds.clear();
    for (int r = 0; r < once.size(); ++r) {
        setCell(m_once, r, 0, DateText::shortText(once[r].day));
        setCell(m_once, r, 1, once[r].item);
        setCell(m_once, r, 2, once[r].amount.fixed2(), true);
        setCell(m_once, r, 3, once[r].damage ? QStringLiteral("是") : QString());
        m_onceIds << once[r].dedId;
    }
}

// Adds a row to the table only; the database learns of it on saving. The row starts with a common
// item name and the current month, leaving the amount to be typed.
void DeductionDialog::btnAddStandingClick() {
    const int r = m_standing->rowCount();
    m_standing->setRowCount(r + 1);
    setCell(m_standing, r, 0, QStringLiteral("住宿费"));
    setCell(m_standing, r, 1, QString(), true);
    // The key has to be in the form that the month pattern in btnSaveStandingClick accepts, such
    // as 2026-11, or the untouched default would be refused on saving.
    setCell(m_standing, r, 2, NetPay::monthKey(QDate::currentDate()));
    setCell(m_standing, r, 3, QString());
    setCell(m_standing, r, 4, QString());
    // Id 0 marks a row that does not come from the store. It must be appended even so, to keep the
    // ids as long as the table.
    m_standingIds << 0;
    // Moves to the amount, the one required cell that has no default; saving refuses the row while
    // it is empty.
    m_standing->setCurrentCell(r, 1);
}

// Takes the row out of the table only. The stored item is affected when the list is next saved
// without it.
void DeductionDialog::btnDelStandingClick() {
    const int r = selectedRow(m_standing);
    if (r < 0)
        return;
    // The row and its id must go together. With ids 5, 8, 9, removing row 1 leaves 5, 9; if 8
    // stayed, the last row would be saved under the wrong id.
    m_standing->removeRow(r);
    m_standingIds.removeAt(r);
}

// Checks every row before writing any. The first bad row is named, counted from 1, and ends the
// save, so the stored list is replaced by a fully checked one or not touched. An empty table is
// passed on as an empty list.
void DeductionDialog::btnSaveStandingClick() {
    guarded(this, [this] {
        QList<StandingDeduction> items;
        // Four digits, a hyphen and a two-digit month from 01 to 12: 2026-11 fits, while 2026-1
        // and 2026-13 do not. Being static, the pattern is built once and reused.
        static const QRegularExpression month(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
        for (int r = 0; r < m_standing->rowCount(); ++r) {
            StandingDeduction d;
            d.dedId = m_standingIds.value(r);
            d.workerId = m_workerId;
            d.item = cell(m_standing, r, 0);
            const std::optional<Money> monthly = Money::parse(cell(m_standing, r, 1));
            d.monthFrom = cell(m_standing, r, 2);
            d.monthTo = cell(m_standing, r, 3);
            // The same test as in typedAmount(), written out here so that the message can name the
            // row.
            if (!monthly || *monthly <= Money() || monthly->cents() != *monthly) {
                Prompter::get().validation(
                    this, QStringLiteral("第 %1 行的每月金额不对：应是大于 0 的金额，最多两位小数。").arg(r + 1));
                return;
            }
            // The start month is required. The end month may be empty, which means the deduction
            // has no end.
            if (!month.match(d.monthFrom).hasMatch() || (!d.monthTo.isEmpty() && !month.match(d.monthTo).hasMatch())) {
                Prompter::get().validation(this,
                                           QStringLiteral("第 %1 行的月份不对：请写成 2026-11 这样。").arg(r + 1));
                return;
            }
            d.monthly = *monthly;
            d.damage = !cell(m_standing, r, 4).isEmpty();
            items << d;
        }
        StaffStore(m_db).ensureShown(m_workerId, m_name);
        NetPayStore(m_db).saveStanding(m_workerId, items);
        // Reads the list back so that rows added with id 0 now carry the ids they were stored
        // under.
        reload();
        Prompter::get().notice(this, QStringLiteral("保存完成"));
    });
}

// The item name is checked before the amount, so the clerk gets one message at a time, for the
// first field that is wrong.
void DeductionDialog::btnAddOnceClick() {
    guarded(this, [this] {
        if (m_onceItem->text().trimmed().isEmpty()) {
            Prompter::get().validation(this, QStringLiteral("请输入代扣项目的名称。"));
            return;
        }
        const std::optional<Money> amount = typedAmount(this, m_onceAmount->text(), QStringLiteral("代扣金额"));
        if (!amount)
            return;
        OneOffDeduction d;
        d.workerId = m_workerId;
        d.item = m_onceItem->text().trimmed();
        d.amount = *amount;
        d.day = m_onceDay->date();
        d.damage = m_onceDamage->isChecked();
        StaffStore(m_db).ensureShown(m_workerId, m_name);
        NetPayStore(m_db).addOneOff(d);
        // Only the amount is cleared. The item, date and damage mark stay, which suits entering
        // the same deduction again with another amount.
        m_onceAmount->clear();
        reload();
    });
}

// Removes the selected entry at once, without the question that deleting an advance asks.
void DeductionDialog::btnDelOnceClick() {
    guarded(this, [this] {
        const int r = selectedRow(m_once);
        if (r < 0 || r >= m_onceIds.size())
            return;
        NetPayStore(m_db).removeOneOff(m_onceIds[r], m_workerId);
        reload();
    });
}

// Reads nothing from the database; the figures come from the settlement row. The row holds the
// take-back as a negative amount, so it is negated: -300 there gives m_taken 300. An amount
// missing from the row counts as 0. m_net is the net pay with that take-back already taken off,
// which btnOkClick has to allow for.
RepayDialog::RepayDialog(Database &db, const SettleRow &row, const QDate &from, const QDate &to, QWidget *parent)
    : QDialog(parent), m_db(db), m_workerId(row.id), m_from(from), m_to(to), m_balance(row.advanceBefore),
      m_taken(-row.repay.value_or(Money())), m_net(row.net.value_or(Money())) {
    setObjectName(QStringLiteral("RepayDialog"));
    setWindowTitle(QStringLiteral("借支扣回 - %1").arg(row.name));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("借支余额："), new QLabel(m_balance.fixed2() + QStringLiteral(" 元"), this));
    form->addRow(QStringLiteral("应发工资："),
                 new QLabel(row.pay.value_or(Money()).fixed2() + QStringLiteral(" 元"), this));
    m_amount = amountEdit(this, "edtRepay");
    m_amount->setText(m_taken.fixed2());
    // What the clerk types replaces the proposal.
    m_amount->selectAll();
    m_amount->setFocus();
    form->addRow(QStringLiteral("本期扣回："), m_amount);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with the reset role sets off neither accepted nor rejected, so it needs its own
    // connection below.
    QPushButton *proposed = buttons->addButton(QStringLiteral("按建议扣回"), QDialogButtonBox::ResetRole);
    proposed->setObjectName(QStringLiteral("btnProposed"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &RepayDialog::btnOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(proposed, &QPushButton::clicked, this, &RepayDialog::btnProposedClick);
}

// Stores the clerk's own amount for this employee and date range. It may be 0 but not more than
// the outstanding balance.
void RepayDialog::btnOkClick() {
    guarded(this, [this] {
        const QString text = m_amount->text().trimmed();
        // An empty field means 0, so nothing is taken back this time. That is still the clerk's
        // decision and is stored as an amount, unlike the empty value that btnProposedClick
        // stores.
        const std::optional<Money> amount = text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
        if (!amount || *amount < Money() || amount->cents() != *amount) {
            Prompter::get().validation(this, QStringLiteral("请输入扣回金额：不小于 0 的金额，最多两位小数。"));
            return;
        }
        if (*amount > m_balance) {
            Prompter::get().validation(this,
                                       QStringLiteral("扣回金额不能大于借支余额 %1 元。").arg(m_balance.fixed2()));
            return;
        }
        // What he is handed with this take-back instead of the present one (before rounding).
        const Money net = m_net + m_taken - *amount;
        // The present take-back is added back before the new one comes off. With a net of 2000
        // after taking 500, typing 3000 gives 2000 + 500 - 3000 = -500, so the clerk is asked. A
        // result of exactly 0 passes without a question.
        if (net < Money() &&
            Prompter::get().question(this,
                                     QStringLiteral("扣回 %1 元后实发工资为 %2 元，小于 0。仍然这样扣回吗？")
                                         .arg(amount->fixed2(), net.fixed2()),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        NetPayStore(m_db).setRepayPlan(m_workerId, m_from, m_to, amount);
        accept();
    });
}

// Stores an empty plan in place of an amount, so the proposal applies again. Whatever stands in
// the amount field is ignored and not checked.
void RepayDialog::btnProposedClick() {
    guarded(this, [this] {
        NetPayStore(m_db).setRepayPlan(m_workerId, m_from, m_to, std::nullopt);
        accept();
    });
}

// The indexes of both boxes are cast to and from the enums in NetPay, so the entries must stay in
// the order of the enum values. An entry inserted in one place only would store a different
// rounding from the one shown.
PaySettingsDialog::PaySettingsDialog(Database &db, QWidget *parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("PaySettingsDialog"));
    setWindowTitle(QStringLiteral("发放设置"));
    auto *form = new QFormLayout(this);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("cbbRoundUnit"));
    m_unit->addItems({QStringLiteral("不取整"), QStringLiteral("取整到角"), QStringLiteral("取整到元")});
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("cbbRoundMode"));
    m_mode->addItems({QStringLiteral("四舍五入"), QStringLiteral("只入不舍")});
    m_minimum = amountEdit(this, "edtMinWage");
    form->addRow(QStringLiteral("实发取整："), m_unit);
    form->addRow(QStringLiteral("取整方式："), m_mode);
    auto *note = new QLabel(QStringLiteral("取整的差额作为「尾数」单列，转入下一次结算。"), this);
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow(QStringLiteral("当地月最低工资（元）："), m_minimum);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PaySettingsDialog::btnOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    guarded(this, [this] {
        const NetPay::Settings s = NetPayStore(m_db).settings();
        m_unit->setCurrentIndex(int(s.unit));
        m_mode->setCurrentIndex(int(s.mode));
        // With no minimum wage set the field stays empty, and btnOkClick turns an empty field back
        // into no minimum.
        if (s.minimumWage)
            m_minimum->setText(s.minimumWage->general());
    });
}

// Writes the three settings together. An empty minimum wage is allowed, but anything typed there
// must be a valid amount above 0.
void PaySettingsDialog::btnOkClick() {
    guarded(this, [this] {
        NetPay::Settings s;
        s.unit = NetPay::RoundUnit(m_unit->currentIndex());
        s.mode = NetPay::RoundMode(m_mode->currentIndex());
        const QString minimum = m_minimum->text().trimmed();
        if (!minimum.isEmpty()) {
            s.minimumWage = typedAmount(this, minimum, QStringLiteral("最低工资"));
            // typedAmount() has shown its message; returning here keeps the dialog open and stores
            // none of the settings, not even the rounding.
            if (!s.minimumWage)
                return;
        }
        NetPayStore(m_db).setSettings(s);
        accept();
    });
}

BankAccountDialog::BankAccountDialog(Database &db, int workerId, const QString &name, QWidget *parent)
    : QDialog(parent), m_db(db), m_workerId(workerId), m_name(name) {
    setObjectName(QStringLiteral("BankAccountDialog"));
    setWindowTitle(QStringLiteral("代发账户 - %1").arg(name));
    auto *form = new QFormLayout(this);
    m_bank = new QLineEdit(this);
    m_bank->setObjectName(QStringLiteral("edtBank"));
    m_account = new QLineEdit(this);
    m_account->setObjectName(QStringLiteral("edtAccount"));
    // Digits only (spaces between groups are dropped): an account is never a number to compute with.
    m_account->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,40}")), this));
    m_accountName = new QLineEdit(this);
    m_accountName->setObjectName(QStringLiteral("edtAccountName"));
    m_accountName->setPlaceholderText(name);
    form->addRow(QStringLiteral("开户行："), m_bank);
    form->addRow(QStringLiteral("账号："), m_account);
    form->addRow(QStringLiteral("户名："), m_accountName);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &BankAccountDialog::btnOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the width is chosen; with 0 given, the height comes from the minimum the form needs.
    resize(360, 0);
    guarded(this, [this, name] {
        const std::optional<BankAccount> a = BankStore(m_db).account(m_workerId);
        // A stored account is shown as it is, even with an empty account name, where the
        // placeholder then shows the employee's name. Only an employee with no account gets his
        // name filled in as real text, which OK will store.
        if (a) {
            m_bank->setText(a->bank);
            m_account->setText(a->account);
            m_accountName->setText(a->accountName);
        } else {
            m_accountName->setText(name);
        }
    });
}

// The dialog has no delete button: clearing the account number and pressing OK is how an account
// is removed.
void BankAccountDialog::btnOkClick() {
    guarded(this, [this] {
        StaffStore(m_db).ensureShown(m_workerId, m_name);
        // The three texts are passed on just as they stand in the fields, including spaces typed
        // between groups of digits.
        BankStore(m_db).setAccount(BankAccount{m_workerId, m_bank->text(), m_account->text(), m_accountName->text()});
        accept();
    });
}
