/*
 * Checks a settlement before payout and writes the bank's payout file from it, as Excel or CSV.
 * The constructor works out the payout lines once into m_lines, shows the result of the check and
 * loads the first layout into the column table. That table is the working copy of the layout:
 * saving and exporting both read it through columns(), so a file can be written with columns that
 * were never saved. An export repeats the check, asks if it found something, writes the file and
 * only then records which accounts were paid to.
 */
#include "payout/payoutdialog.h"

#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datetext.h"
#include "widgets/errorguard.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QPushButton *button(QWidget *parent, const char *name, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter, pressed while typing a layout name, from clicking a button such as an export.
    b->setAutoDefault(false);
    return b;
}

// Each entry shows the field's title and carries the field's key as its data. columns() reads the
// key back, so the titles can be reworded without touching stored layouts.
QComboBox *fieldBox(QWidget *parent, const QString &field) {
    auto *box = new QComboBox(parent);
    for (const QString &f : Payout::fields())
        box->addItem(Payout::fieldTitle(f), f);
    // A field that is not in the list gives index -1, which is raised to 0, so the box falls back
    // to the first field instead of showing nothing.
    box->setCurrentIndex(std::max(0, int(Payout::fields().indexOf(field))));
    return box;
}
} // namespace

PayoutDialog::PayoutDialog(Database &db, const Settlement &settlement, QWidget *parent)
    : QDialog(parent), m_db(db), m_settlement(settlement) {
    setObjectName(QStringLiteral("PayoutDialog"));
    setWindowTitle(QStringLiteral("代发文件 - %1").arg(ClosedPeriods::name(settlement.from, settlement.to)));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("发放前检查："), this));
    m_check = new QPlainTextEdit(this);
    m_check->setObjectName(QStringLiteral("memPayoutCheck"));
    m_check->setReadOnly(true);
    v->addWidget(m_check, 2);
    auto *layoutRow = new QHBoxLayout;
    layoutRow->addWidget(new QLabel(QStringLiteral("银行格式："), this));
    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("cbbLayout"));
    // Editable so that a new layout can be saved under a name typed here.
    m_layout->setEditable(true);
    layoutRow->addWidget(m_layout, 1);
    QPushButton *saveLayout = button(this, "btnSaveLayout", QStringLiteral("保存格式"));
    layoutRow->addWidget(saveLayout);
    v->addLayout(layoutRow);
    m_columns = new QTableWidget(0, 2, this);
    m_columns->setObjectName(QStringLiteral("lstColumns"));
    m_columns->setHorizontalHeaderLabels({QStringLiteral("内容"), QStringLiteral("列标题")});
    m_columns->verticalHeader()->hide();
    m_columns->horizontalHeader()->setStretchLastSection(true);
    m_columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_columns->setSelectionMode(QAbstractItemView::SingleSelection);
    ListLook::apply(m_columns, true);
    v->addWidget(m_columns, 2);
    auto *columnButtons = new QHBoxLayout;
    QPushButton *addColumn = button(this, "btnAddColumn", QStringLiteral("增加一列"));
    QPushButton *delColumn = button(this, "btnDelColumn", QStringLiteral("删除一列"));
    columnButtons->addWidget(addColumn);
    columnButtons->addWidget(delColumn);
    columnButtons->addStretch(1);
    QPushButton *xlsx = button(this, "btnPayoutXlsx", QStringLiteral("导出 Excel(&X)..."));
    QPushButton *csv = button(this, "btnPayoutCsv", QStringLiteral("导出 CSV(&C)..."));
    QPushButton *close = button(this, "btnClose", QStringLiteral("关闭"));
    columnButtons->addWidget(xlsx);
    columnButtons->addWidget(csv);
    columnButtons->addWidget(close);
    v->addLayout(columnButtons);
    connect(saveLayout, &QPushButton::clicked, this, &PayoutDialog::btnSaveLayoutClick);
    connect(addColumn, &QPushButton::clicked, this, &PayoutDialog::btnAddColumnClick);
    connect(delColumn, &QPushButton::clicked, this, &PayoutDialog::btnDelColumnClick);
    connect(xlsx, &QPushButton::clicked, this, &PayoutDialog::btnXlsxClick);
    connect(csv, &QPushButton::clicked, this, &PayoutDialog::btnCsvClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // textActivated comes from the user's choice and not from items added by code, so filling the
    // box or adding a saved name does not reload the columns.
    connect(m_layout, &QComboBox::textActivated, this, [this](const QString &name) { showLayout(name); });
    resize(600, 520);
    guarded(this, [this] {
        BankStore bank(m_db);
        // Worked out once and kept, so the check on screen and any file written from this dialog
        // rest on the same lines. An account changed elsewhere shows up only when the dialog is
        // opened again.
        m_lines = Payout::lines(m_settlement, bank.accounts(),
                                ClosedPeriods::name(m_settlement.from, m_settlement.to) + QStringLiteral("工资"));
        m_check->setPlainText(Payout::check(m_settlement, m_lines, bank.lastPaidAccounts()).text());
        m_layout->addItems(bank.layoutNames());
        // Adding the names does not trigger the connection above, so the first layout has to be
        // shown by hand.
        showLayout(m_layout->itemText(0));
    });
}

QString PayoutDialog::checkText() const {
    return m_check->toPlainText();
}

// Replaces the column table with the named layout. Edits to the columns that were not saved are
// lost.
void PayoutDialog::showLayout(const QString &name) {
    guarded(this, [&] {
        const QList<PayoutColumn> columns = BankStore(m_db).layout(name);
        m_columns->setRowCount(int(columns.size()));
        for (int r = 0; r < columns.size(); ++r) {
            // The table takes over the box and deletes the one that was in the cell before.
            m_columns->setCellWidget(r, 0, fieldBox(m_columns, columns[r].field));
            m_columns->setItem(r, 1, new QTableWidgetItem(columns[r].title));
        }
    });
}

// Reads the table from top to bottom, which is the order of the columns in the file. A blank title
// is replaced by the field's own, so clearing a title is how to get the standard one back.
QList<PayoutColumn> PayoutDialog::columns() const {
    QList<PayoutColumn> out;
    for (int r = 0; r < m_columns->rowCount(); ++r) {
        const auto *box = qobject_cast<QComboBox *>(m_columns->cellWidget(r, 0));
        const QTableWidgetItem *title = m_columns->item(r, 1);
        const QString field = box ? box->currentData().toString() : QString();
        out << PayoutColumn{field, title && !title->text().trimmed().isEmpty() ? title->text().trimmed()
                                                                               : Payout::fieldTitle(field)};
    }
    return out;
}

// The new column goes to the end and starts as the bank field with its standard title. Choosing
// another field does not change the title text beside it.
void PayoutDialog::btnAddColumnClick() {
    const int r = m_columns->rowCount();
    m_columns->setRowCount(r + 1);
    m_columns->setCellWidget(r, 0, fieldBox(m_columns, QStringLiteral("bank")));
    m_columns->setItem(r, 1, new QTableWidgetItem(Payout::fieldTitle(QStringLiteral("bank"))));
}

// Without a selection nothing happens. The stored layout keeps the column until the layout is
// saved again.
void PayoutDialog::btnDelColumnClick() {
    const QList<QTableWidgetSelectionRange> ranges = m_columns->selectedRanges();
    if (!ranges.isEmpty())
        m_columns->removeRow(ranges.first().topRow());
}

void PayoutDialog::btnSaveLayoutClick() {
    guarded(this, [this] {
        const QString name = m_layout->currentText().trimmed();
        BankStore(m_db).saveLayout(name, columns());
        // Reached only when the save went through, so the box does not offer a name that failed to
        // be stored. Saving again under a known name adds no second entry.
        if (m_layout->findText(name) < 0)
            m_layout->addItem(name);
        Prompter::get().notice(this, QStringLiteral("保存完成"));
    });
}

void PayoutDialog::btnXlsxClick() {
    write(true);
}

void PayoutDialog::btnCsvClick() {
    write(false);
}

// Shared by both export buttons. Until the file is written, each early return leaves both the disk
// and the database untouched.
void PayoutDialog::write(bool xlsx) {
    guarded(this, [&] {
        const QList<PayoutColumn> cols = columns();
        if (cols.isEmpty()) {
            Prompter::get().validation(this, QStringLiteral("代发文件至少要有一列。"));
            return;
        }
        // Checked again instead of reusing the text on screen, because the accounts last paid to
        // may have changed since the dialog opened, for instance through an export made from it a
        // moment ago.
        const Payout::Check check = Payout::check(m_settlement, m_lines, BankStore(m_db).lastPaidAccounts());
        // The question comes only when the check has something to report, and its default answer
        // is No.
        if (!check.cash.isEmpty() || !check.sameAccount.isEmpty() || !check.changed.isEmpty() ||
            !check.otherName.isEmpty() || !check.totalsAgree()) {
            if (Prompter::get().question(this, check.text() + QStringLiteral("\n\n仍然导出代发文件吗？"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
        }
        const QString suggested = QStringLiteral("代发%1%2")
                                      .arg(DateText::dottedText(m_settlement.from) + QStringLiteral("-") +
                                               DateText::dottedText(m_settlement.to),
                                           xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
        QString path = Prompter::get().saveFileName(
            this, QStringLiteral("导出代发文件"),
            xlsx ? QStringLiteral("Excel 文件 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)"), suggested);
        // An empty path means the clerk cancelled the file dialog.
        if (path.isEmpty())
            return;
        const QString ext = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
        // Adds the ending if it is missing, in either case of letters: "pay" becomes "pay.xlsx"
        // and "pay.XLSX" stays, while "pay.csv" chosen for Excel becomes "pay.csv.xlsx".
        if (!path.endsWith(ext, Qt::CaseInsensitive))
            path += ext;
        WaitCursor wait;
        try {
            if (xlsx)
                Payout::writeXlsx(path, m_lines, cols);
            else
                Payout::writeCsv(path, m_lines, cols);
        } catch (const std::runtime_error &e) {
            // Passed on as a DbError with the same text. Leaving here also skips the record below,
            // so no account is marked as paid for a file that failed.
            throw DbError(QString::fromStdString(e.what()));
        }
        // Only the lines that went into the file are recorded. An employee left out of it keeps
        // the account he was last paid to.
        QHash<int, QString> paid;
        for (const Payout::Line &l : Payout::inFile(m_lines))
            paid.insert(l.workerId, l.account.account);
        // On a read-only database the export still works; it just leaves no record.
        if (!m_db.isReadOnly()) {
            // The file is there whatever happens to the record of it: the clerk
            // must not take a failure here for a file not written and write another.
            const QString written = QStringLiteral("代发文件已导出：%1，但没能记下这次代发（代发账号和修改记录）：\n")
                                        .arg(QDir::toNativeSeparators(path));
            try {
                BankStore(m_db).markPaid(paid, QDate::currentDate());
            } catch (const ConnectionLostError &e) {
                // The type is kept, so the handler further out can still offer to reconnect. The
                // lambda holds its own copy of e, because the caught exception is gone by the time
                // it is called.
                throw ConnectionLostError(written + e.message(), [e] { return e.reconnect(); });
            } catch (const DbError &e) {
                throw DbError(written + e.message());
            }
        }
        // The head count and total come from the check made just before writing, over the same
        // m_lines that went to the writer.
        Prompter::get().notice(this, QStringLiteral("代发文件已导出：%1\n%2人，合计 %3 元。")
                                         .arg(QDir::toNativeSeparators(path))
                                         .arg(check.fileCount)
                                         .arg(check.fileTotal.fixed2()));
    });
}
