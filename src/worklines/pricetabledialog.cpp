/*
 * Shows the price table and runs the dialogs that change it: one for a single item, one that
 * previews an import and one that sets a final price. The main dialog holds the items and a stamp
 * from its last reload(), and each row carries its item's index, so sorting the view does not
 * break the link. The item dialog only hands back a checked item, which saveItems() writes after
 * comparing the stamp. The other two write to the database themselves and set m_written, which the
 * main dialog asks for afterwards. Database work runs inside guarded(), whose result tells whether
 * to go on.
 */
#include "worklines/pricetabledialog.h"

#include "data/changelog.h"
#include "data/database.h"
#include "data/datetext.h"
#include "import/tablefile.h"
#include "widgets/errorguard.h"
#include "widgets/listsearch.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"
#include "worklines/finalprice.h"
#include "worklines/pricestore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

using WorkLines::PriceItem;

namespace {
// Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a text field would
// press one of them. Switching that off leaves Enter to the field.
QPushButton *button(QWidget *parent, const char *name, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A cell that sorts numbers as numbers.
class NumberItem : public QTableWidgetItem {
public:
    NumberItem(const QString &text, double value) : QTableWidgetItem(text), m_value(value) {
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Compared as text, "10" would come before "9"; the stored values put 9 first. Against a cell
    // of another kind the text order of the base class applies.
    bool operator<(const QTableWidgetItem &other) const override {
        if (const auto *n = dynamic_cast<const NumberItem *>(&other))
            return m_value < n->m_value;
        return QTableWidgetItem::operator<(other);
    }

private:
    double m_value;
};

// An empty day means the price holds from the start, so there is no date to show and a dash stands
// in its place.
QString fromText(const QString &fromDay) {
    return fromDay.isEmpty() ? QStringLiteral("—") : DateText::shortText(QDate::fromString(fromDay, Qt::ISODate));
}
} // namespace

// ---- one item -------------------------------------------------------------

PriceItemDialog::PriceItemDialog(Mode mode, const PriceItem &item, const QList<PriceItem> &others, const QDate &today,
                                 QWidget *parent)
    : QDialog(parent), m_mode(mode), m_item(item), m_others(others) {
    // The three modes share one form. New and Edit leave every field open, while NewPrice locks
    // what identifies the item and adds the day the price starts.
    setObjectName(QStringLiteral("dlgPriceItem"));
    setWindowTitle(mode == Mode::New    ? QStringLiteral("新增工价")
                   : mode == Mode::Edit ? QStringLiteral("修改工价")
                                        : QStringLiteral("新单价"));
    auto *form = new QFormLayout;
    m_code = new QLineEdit(item.code, this);
    m_code->setObjectName(QStringLiteral("edtCode"));
    m_product = new QComboBox(this);
    m_product->setObjectName(QStringLiteral("cbbProduct"));
    m_product->setEditable(true);
    // Products already in the table are offered once each, in the order they first appear. The box
    // is editable, so a new product can simply be typed.
    QStringList products;
    for (const PriceItem &o : others)
        if (!products.contains(o.product))
            products << o.product;
    m_product->addItems(products);
    // Filling an empty combo box selects its first entry, so the item's own text has to be set
    // after the entries are added. The unit box below depends on the same order.
    m_product->setEditText(item.product);
    m_process = new QLineEdit(item.process, this);
    m_process->setObjectName(QStringLiteral("edtProcess"));
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("cbbUnit"));
    m_unit->setEditable(true);
    m_unit->addItems({QStringLiteral("件"), QStringLiteral("打"), QStringLiteral("双"), QStringLiteral("套"),
                      QStringLiteral("米"), QStringLiteral("个"), QStringLiteral("公斤")});
    m_unit->setEditText(item.unit.isEmpty() ? QStringLiteral("件") : item.unit);
    const std::optional<Money> current = item.priceOn(DateText::dayText(today));
    // For a new price the field starts empty, so a price has to be typed; the one in force is
    // shown in a label below instead.
    m_price = new QLineEdit(mode == Mode::NewPrice || !current ? QString() : current->general(), this);
    m_price->setObjectName(QStringLiteral("edtPrice"));
    m_provisional = new QCheckBox(QStringLiteral("工价待定"), this);
    m_provisional->setObjectName(QStringLiteral("chkProvisional"));
    m_provisional->setChecked(item.provisional);
    form->addRow(QStringLiteral("编号："), m_code);
    form->addRow(QStringLiteral("款号/产品："), m_product);
    form->addRow(QStringLiteral("工序："), m_process);
    form->addRow(QStringLiteral("单位："), m_unit);
    form->addRow(mode == Mode::NewPrice ? QStringLiteral("新单价：") : QStringLiteral("单价："), m_price);
    if (mode == Mode::NewPrice) {
        // Locked fields keep their texts, so okClick() can read all fields the same way in each
        // mode.
        for (QWidget *w : {static_cast<QWidget *>(m_code), static_cast<QWidget *>(m_product),
                           static_cast<QWidget *>(m_process), static_cast<QWidget *>(m_unit)})
            w->setEnabled(false);
        // The date field exists in this mode only, and okClick() touches it only there. It starts
        // at tomorrow, so unless an earlier day is picked, today still has the old price.
        m_from = new QDateEdit(today.addDays(1), this);
        m_from->setObjectName(QStringLiteral("dtpFrom"));
        m_from->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        m_from->setCalendarPopup(true);
        form->addRow(QStringLiteral("起用日期："), m_from);
        auto *was = new QLabel(QStringLiteral("现行单价：%1（之前录入的明细保持原单价）")
                                   .arg(current ? current->general() : QStringLiteral("无")),
                               this);
        form->addRow(QString(), was);
    }
    form->addRow(QString(), m_provisional);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Ok goes to okClick() and not straight to accept(), so the dialog stays open with what was
    // typed when the input is refused.
    connect(buttons, &QDialogButtonBox::accepted, this, &PriceItemDialog::okClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    (mode == Mode::NewPrice ? static_cast<QWidget *>(m_price) : static_cast<QWidget *>(m_code))->setFocus();
    // The width is fixed, but the height follows the form, which has two more rows for a new
    // price.
    resize(360, sizeHint().height());
}

// Works on a copy of m_item, so the id, the retired flag and prices not touched here are carried
// over. m_item is replaced only once problem() finds nothing, so a refused attempt leaves no trace
// in it.
void PriceItemDialog::okClick() {
    PriceItem item = m_item;
    item.code = m_code->text().trimmed();
    item.product = m_product->currentText().trimmed();
    item.process = m_process->text().trimmed();
    item.unit = m_unit->currentText().trimmed();
    item.provisional = m_provisional->isChecked();
    const QString priceText = m_price->text().trimmed();
    // No value means the text is empty or not a number, and the message tells the two apart. The
    // sign is not looked at here: problem() refuses a negative price further down.
    const std::optional<Money> price = WorkLines::typedNumber(priceText);
    if (!price) {
        Prompter::get().validation(this, priceText.isEmpty() ? QStringLiteral("请输入单价。")
                                                             : QStringLiteral("单价不是有效的数字：%1").arg(priceText));
        m_price->setFocus();
        return;
    }
    if (m_mode == Mode::New) {
        // The only price of a new item gets the empty day, so it holds from the start and not just
        // from the day it was entered.
        item.rates = {{QStringLiteral(""), *price}};
    } else if (m_mode == Mode::Edit) {
        // The price in force is corrected where it holds; the history before it stays.
        if (item.rates.isEmpty())
            item.rates = {{QStringLiteral(""), *price}};
        else
            item.rates.last().price = *price;
    } else {
        const QString from = DateText::dayText(m_from->date());
        // A price already set for that day is replaced, since problem() refuses two prices from
        // one day. With prices from the start and from 1 May, a new one from 1 May leaves two
        // prices, and one from 1 June makes three.
        bool replaced = false;
        for (WorkLines::Rate &r : item.rates)
            if (r.fromDay == from) {
                r.price = *price;
                replaced = true;
            }
        if (!replaced)
            item.rates.append({from, *price});
        // The chosen day may lie before a price already set. The table view walks the prices in
        // order of day, so they have to be sorted again.
        std::sort(item.rates.begin(), item.rates.end(),
                  [](const WorkLines::Rate &a, const WorkLines::Rate &b) { return a.fromDay < b.fromDay; });
    }
    // The list may include the item being edited; problem() skips it by its id.
    const QString why = PriceStore::problem(item, m_others);
    if (!why.isEmpty()) {
        Prompter::get().validation(this, why + QStringLiteral("。"));
        return;
    }
    m_item = item;
    accept();
}

// ---- import preview -------------------------------------------------------

PriceImportDialog::PriceImportDialog(Database &db, PriceImport plan, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_db(db), m_plan(std::move(plan)) {
    // The plan is finished before this dialog opens: the rows shown and the items written both
    // come from it, and nothing is worked out again here.
    setObjectName(QStringLiteral("dlgPriceImport"));
    setWindowTitle(QStringLiteral("导入工价表 - %1").arg(fileName));
    auto *layout = new QVBoxLayout(this);
    // The plan argument has been moved from by now, so everything below reads m_plan.
    auto *summary = new QLabel(m_plan.summary(), this);
    summary->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(summary);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("lvPreview"));
    // The line number is put before the import's own columns, which is why the cells below are
    // shifted by one. The last column takes the result.
    const QStringList titles = QStringList{QStringLiteral("行")} + PriceImport::columns();
    m_table->setColumnCount(int(titles.size()));
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setRowCount(int(m_plan.rows().size()));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    for (int r = 0; r < m_plan.rows().size(); ++r) {
        const PriceImport::Row &row = m_plan.rows()[r];
        m_table->setItem(r, 0, new QTableWidgetItem(QString::number(row.line)));
        for (int c = 0; c < row.cells.size(); ++c)
            m_table->setItem(r, c + 1, new QTableWidgetItem(row.cells[c]));
        // A row with a problem shows that in red; any other row shows what the import will do with
        // it.
        auto *result = new QTableWidgetItem(row.problem.isEmpty() ? row.note : row.problem);
        if (!row.problem.isEmpty())
            result->setForeground(QColor(0xc0, 0, 0));
        m_table->setItem(r, int(titles.size()) - 1, result);
    }
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *ok = button(this, "btnImport", QStringLiteral("导入(&I)"));
    QPushButton *cancel = button(this, "btnCancel", QStringLiteral("取消"));
    // Rows with problems do not block the import of the others. The button is off only when the
    // plan has nothing to write.
    ok->setEnabled(!m_plan.items().isEmpty());
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &PriceImportDialog::importClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 420);
}

// All items go through one save(), so if one is refused none are written. The preview then stays
// open, because a failed guarded() returns before accept().
void PriceImportDialog::importClick() {
    const bool done = guarded(this, [&] {
        // The items come from a file: the log says so.
        const ChangeLog::Acting acting(m_db, ChangeLog::Import, QStringLiteral("导入工价表"));
        // The acting object above lives until the end of this block, so it is in place while
        // save() records its log entries.
        PriceStore(m_db).save(m_plan.items());
    });
    if (!done)
        return;
    // Tells the table dialog to reload, since this write does not go through its saveItems().
    m_written = true;
    Prompter::get().notice(this, QStringLiteral("导入完成，工价表写入 %1 项。").arg(m_plan.items().size()));
    accept();
}

// ---- final price ----------------------------------------------------------

FinalPriceDialog::FinalPriceDialog(Database &db, const PriceItem &item, const QDate &today, QWidget *parent)
    : QDialog(parent), m_db(db), m_item(item) {
    // Works in two steps: a preview shows what the price would change, and only then can it be
    // applied. The apply button carries that rule: a preview that finds lines enables it and a
    // changed input disables it.
    setObjectName(QStringLiteral("dlgFinalPrice"));
    setWindowTitle(QStringLiteral("定价 - %1").arg(item.title()));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // The range starts as the current month so far: on 17 March it runs from 1 March to 17 March.
    m_from = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    m_from->setObjectName(QStringLiteral("dtpFrom"));
    m_to = new QDateEdit(today, this);
    m_to->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit *e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        e->setCalendarPopup(true);
    }
    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("edtPrice"));
    QPushButton *preview = button(this, "btnPreview", QStringLiteral("预览(&V)"));
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    top->addWidget(new QLabel(QStringLiteral("定价："), this));
    top->addWidget(m_price);
    top->addWidget(preview);
    layout->addLayout(top);
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("lvChanges"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("姓名"), QStringLiteral("数量"), QStringLiteral("原金额"),
                                        QStringLiteral("新金额"), QStringLiteral("差额")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    ListLook::apply(m_table, true);
    layout->addWidget(m_table, 1);
    m_summary = new QLabel(QStringLiteral("输入日期范围和定价后按“预览”，确认无误再按“确定定价”。"), this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_apply = button(this, "btnApply", QStringLiteral("确定定价"));
    m_apply->setEnabled(false);
    QPushButton *close = button(this, "btnClose", QStringLiteral("关闭"));
    buttons->addWidget(m_apply);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(preview, &QPushButton::clicked, this, &FinalPriceDialog::btnPreviewClick);
    connect(m_apply, &QPushButton::clicked, this, &FinalPriceDialog::btnApplyClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A changed input needs its own preview before it is written.
    const auto stale = [this] { m_apply->setEnabled(false); };
    // textEdited reports typing only, while dateChanged also fires when code sets a date.
    connect(m_price, &QLineEdit::textEdited, this, stale);
    connect(m_from, &QDateEdit::dateChanged, this, stale);
    connect(m_to, &QDateEdit::dateChanged, this, stale);
    m_price->setFocus();
    resize(560, 420);
}

// The dates are filled in even when the input is refused, but the price only on success, so
// callers must not use the values after false. A price of zero is accepted, and so is a range of a
// single day.
bool FinalPriceDialog::readInput(QDate &from, QDate &to, Money &price) {
    from = m_from->date();
    to = m_to->date();
    const std::optional<Money> p = WorkLines::typedNumber(m_price->text());
    if (!p || *p < Money()) {
        Prompter::get().validation(this, QStringLiteral("请输入有效的定价。"));
        return false;
    }
    if (from > to) {
        Prompter::get().validation(this, QStringLiteral("开始日期不能晚于结束日期。"));
        return false;
    }
    price = *p;
    return true;
}

void FinalPriceDialog::btnPreviewClick() {
    QDate from, to;
    Money price;
    if (!readInput(from, to, price))
        return;
    guarded(this, [&] {
        const FinalPrice::Preview p = FinalPrice::preview(m_db, m_item.id, from, to, price);
        // One row more than there are workers, for the total. Without workers there is no total
        // row either, and the table is empty.
        m_table->setRowCount(int(p.workers.size()) + (p.workers.isEmpty() ? 0 : 1));
        // Column 0 holds the name as plain text. The others use NumberItem for its right
        // alignment; its sort value is 0 in each cell, so it gives these rows no order.
        const auto put = [this](int r, const QStringList &texts) {
            for (int c = 0; c < texts.size(); ++c)
                m_table->setItem(r, c, c == 0 ? new QTableWidgetItem(texts[c]) : new NumberItem(texts[c], 0));
        };
        // The preview brings totals for the amounts, while the quantity is added up here from the
        // workers' rows.
        Money qty;
        for (int r = 0; r < p.workers.size(); ++r) {
            const FinalPrice::WorkerChange &w = p.workers[r];
            qty += w.quantity;
            put(r, {w.name, w.quantity.general(), w.oldAmount.fixed2(), w.newAmount.fixed2(), w.difference().fixed2()});
        }
        if (!p.workers.isEmpty())
            put(int(p.workers.size()), {QStringLiteral("合计"), qty.general(), p.oldTotal.fixed2(), p.newTotal.fixed2(),
                                        (p.newTotal - p.oldTotal).fixed2()});
        // Each arg() call fills the lowest numbers still open: the two days take %1 and %2, the
        // lines %3, the workers %4, and the price and difference %5 and %6.
        m_summary->setText(p.lines == 0 ? QStringLiteral("这段日期内没有这一项的明细。")
                                        : QStringLiteral("%1 至 %2 共 %3 条明细、%4 人，按 %5 定价后合计差额 %6。")
                                              .arg(DateText::shortText(from), DateText::shortText(to))
                                              .arg(p.lines)
                                              .arg(p.workers.size())
                                              .arg(price.general(), (p.newTotal - p.oldTotal).fixed2()));
        // Any line found is enough, even if the total difference is zero. With none, the button is
        // switched off again.
        m_apply->setEnabled(p.lines > 0);
    });
}

// Reads the fields again instead of keeping the previewed values. They are the same ones, as
// editing any of them disables this button until the next preview.
void FinalPriceDialog::btnApplyClick() {
    QDate from, to;
    Money price;
    if (!readInput(from, to, price))
        return;
    const bool done = guarded(this, [&] {
        // apply() returns its own result, so the counts in the message come from the write and not
        // from the earlier preview.
        const FinalPrice::Preview p = FinalPrice::apply(m_db, m_item.id, from, to, price);
        // Set as soon as apply() returns, so the caller learns of the write whatever happens
        // afterwards.
        m_written = true;
        m_apply->setEnabled(false);
        Prompter::get().notice(
            this, QStringLiteral("定价完成：%1 条明细、%2 人的工资已更新。").arg(p.lines).arg(p.workers.size()));
    });
    // After a failure the dialog stays open with its input, so the user can try again or close it.
    if (done)
        accept();
}

// ---- the table ------------------------------------------------------------

PriceTableDialog::PriceTableDialog(Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_today(QDate::currentDate()) {
    // Builds the list and its buttons and wires them up before the first reload(), because filling
    // the table already uses the checkbox, the count label and the selection handler.
    setObjectName(QStringLiteral("dlgPriceTable"));
    setWindowTitle(QStringLiteral("工价表"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setPlaceholderText(QStringLiteral("编号、款号或工序（可用拼音）"));
    m_search->setAccessibleName(QStringLiteral("搜索工价"));
    QPushButton *find = button(this, "btnSearch", QStringLiteral("搜  索 (Enter)"));
    m_showRetired = new QCheckBox(QStringLiteral("显示停用"), this);
    m_showRetired->setObjectName(QStringLiteral("chkRetired"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    top->addWidget(m_search, 1);
    top->addWidget(find);
    top->addWidget(m_showRetired);
    top->addStretch(1);
    top->addWidget(m_count);
    layout->addLayout(top);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("lvPrice"));
    m_table->setAccessibleName(QStringLiteral("工价表"));
    const QStringList titles{QStringLiteral("编号"), QStringLiteral("款号/产品"), QStringLiteral("工序"),
                             QStringLiteral("单位"), QStringLiteral("单价"),      QStringLiteral("起用日期"),
                             QStringLiteral("状态")};
    m_table->setColumnCount(int(titles.size()));
    m_table->setHorizontalHeaderLabels(titles);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Six widths for seven columns: the last one, the state, stretches over the space that is
    // left.
    const int widths[] = {60, 130, 120, 50, 70, 90};
    for (int c = 0; c < 6; ++c)
        m_table->setColumnWidth(c, widths[c]);
    ListLook::apply(m_table, true);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    QPushButton *add = button(this, "btnAdd", QStringLiteral("新增(&A)"));
    QPushButton *edit = button(this, "btnEdit", QStringLiteral("修改(&E)"));
    QPushButton *newPrice = button(this, "btnNewPrice", QStringLiteral("新单价(&P)"));
    m_btnRetire = button(this, "btnRetire", QStringLiteral("停用(&R)"));
    m_btnFinal = button(this, "btnFinalPrice", QStringLiteral("定价(&F)..."));
    m_btnFinal->setEnabled(false);
    QPushButton *import = button(this, "btnImport", QStringLiteral("导入(&I)..."));
    QPushButton *close = button(this, "btnClose", QStringLiteral("关闭"));
    for (QPushButton *b : {add, edit, newPrice, m_btnRetire, m_btnFinal, import})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &PriceTableDialog::btnAddClick);
    connect(edit, &QPushButton::clicked, this, &PriceTableDialog::btnEditClick);
    connect(newPrice, &QPushButton::clicked, this, &PriceTableDialog::btnNewPriceClick);
    connect(m_btnRetire, &QPushButton::clicked, this, &PriceTableDialog::btnRetireClick);
    connect(import, &QPushButton::clicked, this, &PriceTableDialog::btnImportClick);
    connect(m_btnFinal, &QPushButton::clicked, this, &PriceTableDialog::btnFinalPriceClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &PriceTableDialog::btnEditClick);
    // Keeps two buttons in step with the selected item: the retire button names the action it
    // would do next, and the final price button is on only for a pending price. Without a selected
    // item they fall back to 停用 and disabled.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const int i = currentItem();
        m_btnRetire->setText(i >= 0 && m_items[i].retired ? QStringLiteral("启用(&R)") : QStringLiteral("停用(&R)"));
        // Final prices are for items whose price was pending.
        m_btnFinal->setEnabled(i >= 0 && m_items[i].provisional);
    });
    connect(m_showRetired, &QCheckBox::toggled, this, &PriceTableDialog::fill);
    bindListSearch(m_search, find, m_table, [this](int row) {
        // Code, product and process: any of them found, in pinyin too.
        const QTableWidgetItem *code = m_table->item(row, 0);
        const QTableWidgetItem *product = m_table->item(row, 1);
        const QTableWidgetItem *process = m_table->item(row, 2);
        // The three texts are searched as one. A space sets the code apart, while product and
        // process run on without a gap. A missing cell counts as empty.
        return (code ? code->text() : QString()) + QLatin1Char(' ') + (product ? product->text() : QString()) +
               (process ? process->text() : QString());
    });
    resize(720, 480);
    // Guarded, so that a failing database leaves an empty list on the screen instead of an
    // exception leaving the constructor.
    guarded(this, [this] { reload(); });
}

// The price in force and its start day depend on the day, so the rows are built again from the
// items already loaded, without a database read.
void PriceTableDialog::setToday(const QDate &d) {
    m_today = d;
    fill();
}

// May throw, so callers run it inside guarded(). Rows hold indexes into m_items, so fill() has to
// follow whenever the list is replaced.
void PriceTableDialog::reload() {
    PriceStore store(m_db);
    m_items = store.items();
    m_stamp = store.stamp();
    fill();
}

void PriceTableDialog::fill() {
    // After a reload the rows still carry indexes from the old list. They fit the new one because
    // items() sorts by id, save() numbers new items above the highest id and deletes none. 0
    // stands for no row.
    const int keep = currentItem() >= 0 ? m_items[currentItem()].id : 0;
    // With sorting on, a cell set in the sort column moves its row at once, and the remaining
    // cells for row r would land in another item's row.
    m_table->setSortingEnabled(false);
    m_table->clearContents();
    m_table->setRowCount(0);
    const QString today = DateText::dayText(m_today);
    int shown = 0, selectRow = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        const PriceItem &item = m_items[i];
        if (item.retired && !m_showRetired->isChecked())
            continue;
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        auto *code = new QTableWidgetItem(item.code);
        // The index into m_items travels with the code cell when the view is sorted. It differs
        // from the row number even before that, once a retired item is left out.
        code->setData(Qt::UserRole, i);
        m_table->setItem(r, 0, code);
        m_table->setItem(r, 1, new QTableWidgetItem(item.product));
        m_table->setItem(r, 2, new QTableWidgetItem(item.process));
        m_table->setItem(r, 3, new QTableWidgetItem(item.unit));
        const std::optional<Money> price = item.priceOn(today);
        // An item without a price today shows an empty cell and sorts as -1, below a price of
        // zero.
        m_table->setItem(r, 4, new NumberItem(price ? price->general() : QString(), price ? price->toDouble() : -1));
        // The price in force today, and the next one already set, if any.
        QString from;
        // Needs the prices sorted by day. With prices from the start, from 1 May and from 1 July,
        // on 10 June the text becomes the dash, then 1 May, then gets the 1 July price added in
        // brackets, and the loop ends. The empty day compares as earlier than any date.
        for (const WorkLines::Rate &rate : item.rates) {
            if (rate.fromDay <= today)
                from = fromText(rate.fromDay);
            else {
                from += QStringLiteral("（%1 起 %2）").arg(fromText(rate.fromDay), rate.price.general());
                break;
            }
        }
        m_table->setItem(r, 5, new QTableWidgetItem(from));
        QStringList state;
        if (item.retired)
            state << QStringLiteral("停用");
        if (item.provisional)
            state << QStringLiteral("工价待定");
        m_table->setItem(r, 6, new QTableWidgetItem(state.join(QStringLiteral("，"))));
        // Runs after the last cell is set, because it reaches for every column of the row and a
        // missing cell would be a null pointer.
        if (item.retired)
            for (int c = 0; c < m_table->columnCount(); ++c)
                m_table->item(r, c)->setForeground(QColor(0x80, 0x80, 0x80));
        if (item.id == keep)
            selectRow = r;
        ++shown;
    }
    // Turning sorting on again sorts at once, so row numbers noted during the loop no longer hold.
    m_table->setSortingEnabled(true);
    if (selectRow >= 0) {
        // selectRow only tells that the kept item is still shown. Where it ended up after sorting
        // is found again by its id.
        for (int r = 0; r < m_table->rowCount(); ++r)
            if (m_table->item(r, 0)->data(Qt::UserRole).toInt() >= 0 &&
                m_items[m_table->item(r, 0)->data(Qt::UserRole).toInt()].id == keep)
                m_table->setCurrentCell(r, 0);
    }
    m_count->setText(QStringLiteral("共 %1 项").arg(shown));
}

// Returns an index into m_items, not a row number, or -1 when there is no row to work on. Callers
// have to test for that before using it.
int PriceTableDialog::currentItem() const {
    // The search selects its find without moving the current row: the selection counts.
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    const int r = selected.isEmpty() ? m_table->currentRow() : selected.first().row();
    if (r < 0 || !m_table->item(r, 0))
        return -1;
    return m_table->item(r, 0)->data(Qt::UserRole).toInt();
}

void PriceTableDialog::saveItems(const QList<PriceItem> &items) {
    guarded(this, [&] {
        // Changes another desk made since the table was shown are not written over.
        if (PriceStore(m_db).stamp() != m_stamp) {
            // Reloading before the throw brings in the other desk's prices and a new stamp, so the
            // user sees them and a second attempt is not refused for the same change.
            reload();
            throw DbError(QStringLiteral("工价表在打开本窗口之后已被另一台电脑修改，这次的修改没有保存。"
                                         "表中显示的是修改后的工价，请再修改一次。"));
        }
        // The returned items carry their ids. A new item passed in still has id 0, so only the
        // returned one can be found again in the table below.
        const QList<PriceItem> saved = PriceStore(m_db).save(items);
        reload();
        // The item just written becomes the current row.
        if (!saved.isEmpty())
            for (int r = 0; r < m_table->rowCount(); ++r)
                if (m_items[m_table->item(r, 0)->data(Qt::UserRole).toInt()].id == saved.first().id)
                    m_table->setCurrentCell(r, 0);
    });
}

void PriceTableDialog::btnAddClick() {
    PriceItem blank;
    const int i = currentItem();
    if (i >= 0) { // the same product as the current row, as a table is typed style by style
        blank.product = m_items[i].product;
        blank.unit = m_items[i].unit;
    }
    // The whole table goes along for the duplicate check, retired items included, even when they
    // are hidden from the list.
    PriceItemDialog d(PriceItemDialog::Mode::New, blank, m_items, m_today, this);
    if (d.exec() == QDialog::Accepted)
        saveItems({d.item()});
}

// Also reached by a double click on a row. The list passed along contains the item itself, which
// the check leaves out by its id.
void PriceTableDialog::btnEditClick() {
    const int i = currentItem();
    if (i < 0)
        return;
    PriceItemDialog d(PriceItemDialog::Mode::Edit, m_items[i], m_items, m_today, this);
    if (d.exec() == QDialog::Accepted)
        saveItems({d.item()});
}

void PriceTableDialog::btnNewPriceClick() {
    const int i = currentItem();
    if (i < 0)
        return;
    // The dialog hands back the whole item with the new price among its old ones, because save()
    // replaces all prices of an item with the ones it is given.
    PriceItemDialog d(PriceItemDialog::Mode::NewPrice, m_items[i], m_items, m_today, this);
    if (d.exec() == QDialog::Accepted)
        saveItems({d.item()});
}

void PriceTableDialog::btnRetireClick() {
    const int i = currentItem();
    if (i < 0)
        return;
    // The flag is turned over on a copy; m_items changes only through the reload after saving. A
    // retired item stays in the table, so its code and its product and process remain taken.
    PriceItem item = m_items[i];
    item.retired = !item.retired;
    saveItems({item});
}

void PriceTableDialog::btnImportClick() {
    const QString file = Prompter::get().openFileName(this, QStringLiteral("导入工价表"),
                                                      QStringLiteral("表格文件 (*.xlsx *.csv);;所有文件 (*)"));
    // An empty name means no file was chosen.
    if (file.isEmpty())
        return;
    // Optional because the plan is made inside the guarded block and has no value if reading or
    // reloading fails; the return below covers that case.
    std::optional<PriceImport> plan;
    if (!guarded(this, [&] {
            const TableFile::Table table = TableFile::read(file);
            if (!table.error.isEmpty())
                throw DbError(table.error);
            // Done after the file has been read, so an unreadable file leaves the list alone, and
            // before planning, so the plan compares the file with the prices now in the database.
            reload();
            plan = PriceImport::plan(table.rows, m_items);
        }))
        return;
    // A problem with the file as a whole ends the import here; problems of single rows are shown
    // in the preview instead.
    if (!plan->fileProblem().isEmpty()) {
        Prompter::get().error(this, plan->fileProblem());
        return;
    }
    PriceImportDialog d(m_db, std::move(*plan), QFileInfo(file).fileName(), this);
    d.exec();
    // The preview wrote directly to the database, so both the items and the stamp held here are
    // out of date.
    if (d.written())
        guarded(this, [this] { reload(); });
}

void PriceTableDialog::btnFinalPriceClick() {
    const int i = currentItem();
    // Tested again here, so the rule that only items with a pending price get a final one does not
    // rest on the button's state alone.
    if (i < 0 || !m_items[i].provisional)
        return;
    FinalPriceDialog d(m_db, m_items[i], m_today, this);
    d.exec();
    // Once true it stays true, so closing a second dialog without a write does not hide an earlier
    // one.
    m_linesChanged = m_linesChanged || d.written();
}
