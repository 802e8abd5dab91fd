/*
 * Turns a settlement's rows into the lines of a bank transfer file, checks them and writes them as
 * CSV or .xlsx. lines() joins each row whose pay is readable with its worker's account, and
 * check(), csv() and writeXlsx() all work on such a list. The two writers filter it through
 * inFile() while check() sorts the lines itself, so both tests have to stay alike for the reported
 * totals to match the file. The column layout picks the values by field name.
 */
#include "payout/payoutfile.h"

#include "data/dberror.h"
#include "maint/stagedfile.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <stdexcept>
#include <xlsxwriter.h>

namespace Payout {

namespace {
struct Field {
    const char *name, *title;
};
const Field kFields[] = {{"name", "姓名"},   {"account_name", "户名"}, {"account", "账号"},
                         {"bank", "开户行"}, {"amount", "金额"},       {"note", "备注"}};

QString value(const Line &l, const QString &field) {
    if (field == QLatin1String("name"))
        return l.name;
    // With no account name stored, the employee's own name stands in; check() likewise reports
    // only a stored name that differs.
    if (field == QLatin1String("account_name"))
        return l.account.accountName.isEmpty() ? l.name : l.account.accountName;
    if (field == QLatin1String("account"))
        return l.account.account;
    if (field == QLatin1String("bank"))
        return l.account.bank;
    if (field == QLatin1String("amount"))
        return l.amount.fixed2();
    if (field == QLatin1String("note"))
        return l.note;
    // An unknown field gives an empty cell, so the cells after it stay under their titles.
    return QString();
}

QString csvField(const QString &s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    // Inner quotes are doubled before the outer pair goes on: 5"A becomes "5""A".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
} // namespace

QStringList fields() {
    QStringList out;
    for (const Field &f : kFields)
        out << QString::fromLatin1(f.name);
    return out;
}

QString fieldTitle(const QString &field) {
    for (const Field &f : kFields)
        if (field == QLatin1String(f.name))
            return QString::fromUtf8(f.title);
    return field;
}

QString builtInName() {
    return QStringLiteral("通用格式");
}

QList<PayoutColumn> builtInLayout() {
    return {{QStringLiteral("account_name"), QStringLiteral("户名")},
            {QStringLiteral("account"), QStringLiteral("账号")},
            {QStringLiteral("amount"), QStringLiteral("金额")},
            {QStringLiteral("note"), QStringLiteral("备注")}};
}

QList<Line> lines(const Settlement &s, const QHash<int, BankAccount> &accounts, const QString &note) {
    QList<Line> out;
    for (const SettleRow &r : s.rows) {
        // A row whose pay cannot be read gets no line at all, so it enters neither the findings
        // nor the line totals of check().
        if (r.unreadableParts & SettleRow::Pay)
            continue;
        // A missing amount becomes zero, which check() passes over without a finding and inFile()
        // leaves out.
        const Money amount = (s.netPay ? r.net : r.pay).value_or(Money());
        Line l;
        l.workerId = r.id;
        l.name = r.name;
        l.account = accounts.value(r.id);
        l.amount = amount;
        l.note = note;
        out << l;
    }
    return out;
}

QList<Line> inFile(const QList<Line> &lines) {
    QList<Line> out;
    // The same two conditions decide in check() whether a line counts towards fileCount and
    // fileTotal.
    for (const Line &l : lines)
        if (!l.account.account.isEmpty() && l.amount > Money())
            out << l;
    return out;
}

Check check(const Settlement &s, const QList<Line> &lines, const QHash<int, QString> &lastPaid) {
    Check c;
    // Taken from the settlement and not added up from the lines, so totalsAgree() compares two
    // separate sources: 900.00 in the file, 150.00 in cash and -50.00 unpaid agree with a sheet
    // total of 1000.00.
    c.sheetTotal = s.netPay ? s.netTotal : s.total;
    QHash<QString, QStringList> byAccount;
    for (const Line &l : lines) {
        // The amount is tested before the account, so a negative amount without an account is
        // listed as not paid and not as cash. Each line adds to exactly one of the three totals.
        if (l.amount <= Money()) {
            if (!l.amount.isZero())
                c.notPaid << QStringLiteral("%1（实发 %2）").arg(l.name, l.amount.fixed2());
            c.unpaidTotal += l.amount; // nothing handed over, but the sheet counts it
            continue;
        }
        if (l.account.account.isEmpty()) {
            c.cash << QStringLiteral("%1 %2").arg(l.name, l.amount.fixed2());
            c.cashTotal += l.amount;
            continue;
        }
        ++c.fileCount;
        c.fileTotal += l.amount;
        byAccount[l.account.account] << l.name;
        // A worker with no earlier payment in lastPaid is not reported as changed.
        if (lastPaid.contains(l.workerId) && lastPaid.value(l.workerId) != l.account.account)
            c.changed
                << QStringLiteral("%1：上次 %2，现在 %3").arg(l.name, lastPaid.value(l.workerId), l.account.account);
        if (!l.account.accountName.isEmpty() && l.account.accountName != l.name)
            c.otherName << QStringLiteral("%1：户名是「%2」").arg(l.name, l.account.accountName);
    }
    for (auto it = byAccount.cbegin(); it != byAccount.cend(); ++it)
        if (it.value().size() > 1)
            c.sameAccount << QStringLiteral("%1：%2").arg(it.key(), it.value().join(QStringLiteral("、")));
    // QHash has no fixed order, so sorting keeps the text the same from run to run.
    c.sameAccount.sort();
    return c;
}

QString Check::text() const {
    QStringList out;
    auto part = [&out](const QString &head, const QStringList &items) {
        if (items.isEmpty())
            return;
        out << head;
        for (const QString &i : items)
            out << QStringLiteral("    ") + i;
    };
    part(QStringLiteral("没有银行账号，不在文件中（请发现金）："), cash);
    part(QStringLiteral("两人或多人用同一个账号："), sameAccount);
    part(QStringLiteral("账号与上次代发时不同："), changed);
    part(QStringLiteral("户名与员工姓名不同："), otherName);
    part(QStringLiteral("实发不大于 0，不在文件中："), notPaid);
    // The multi-string arg() takes strings only, so the count gets a call of its own; the last
    // four strings then fill %3 to %6.
    out << QStringLiteral("文件合计 %1 元（%2人），现金 %3 元%4，工资表实发合计 %5 元：%6")
               .arg(fileTotal.fixed2())
               .arg(fileCount)
               .arg(cashTotal.fixed2(),
                    unpaidTotal.isZero() ? QString()
                                         : QStringLiteral("，不大于 0 的实发 %1 元").arg(unpaidTotal.fixed2()),
                    sheetTotal.fixed2(), totalsAgree() ? QStringLiteral("相符") : QStringLiteral("不相符，请核对"));
    return out.join(QLatin1Char('\n'));
}

QByteArray csv(const QList<Line> &lines, const QList<PayoutColumn> &columns) {
    QStringList rows;
    QStringList head;
    for (const PayoutColumn &c : columns)
        head << csvField(c.title);
    rows << head.join(QLatin1Char(','));
    for (const Line &l : inFile(lines)) {
        QStringList cells;
        for (const PayoutColumn &c : columns)
            cells << csvField(value(l, c.field));
        rows << cells.join(QLatin1Char(','));
    }
    // The last row ends in CRLF too, and with no payable line the title row is still written.
    return QByteArrayLiteral("\xEF\xBB\xBF") + rows.join(QStringLiteral("\r\n")).toUtf8() + QByteArrayLiteral("\r\n");
}

void writeCsv(const QString &path, const QList<Line> &lines, const QList<PayoutColumn> &columns) {
    FileSteps::writeWhole(path, csv(lines, columns));
}

void writeXlsx(const QString &path, const QList<Line> &lines, const QList<PayoutColumn> &columns) {
    // The workbook is built in a scratch folder and only its finished bytes go to path, so a
    // failure while building it leaves an older file there as it was. The destructor removes the
    // folder on every way out, exceptions included.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(FileSteps::shown(path)).toStdString());
#ifdef Q_OS_WIN
    // libxlsxwriter opens its file through the wide Windows calls from UTF-8.
    const QByteArray made = scratch.filePath(QStringLiteral("payout.xlsx")).toUtf8();
#else
    const QByteArray made = QFile::encodeName(scratch.filePath(QStringLiteral("payout.xlsx")));
#endif
    lxw_workbook *wb = workbook_new(made.constData());
    if (!wb)
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(FileSteps::shown(path)).toStdString());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "代发");
    lxw_format *textFormat = workbook_add_format(wb);
    format_set_num_format(textFormat, "@"); // the account stays text when edited
    lxw_format *amountFormat = workbook_add_format(wb);
    format_set_num_format(amountFormat, "0.00");
    for (int c = 0; c < columns.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), columns[c].title.toUtf8().constData(), nullptr);
        // Spreadsheet numbers keep about 15 significant digits, so a longer account would lose its
        // last ones if it were not text.
        const bool account = columns[c].field == QLatin1String("account");
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), account ? 24 : 14, account ? textFormat : nullptr);
    }
    lxw_row_t r = 1;
    for (const Line &l : inFile(lines)) {
        for (int c = 0; c < columns.size(); ++c) {
            const QString &field = columns[c].field;
            if (field == QLatin1String("amount"))
                worksheet_write_number(ws, r, lxw_col_t(c), l.amount.toDouble(), amountFormat);
            else
                worksheet_write_string(ws, r, lxw_col_t(c), value(l, field).toUtf8().constData(),
                                       field == QLatin1String("account") ? textFormat : nullptr);
        }
        ++r;
    }
    // workbook_close() writes the file and frees the workbook, so wb, ws and the formats must not
    // be used after it, and the file can be read only from here on.
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(FileSteps::shown(path)).toStdString());
    QFile f(QFile::decodeName(made));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(FileSteps::shown(path)).toStdString());
    FileSteps::writeWhole(path, f.readAll());
}

} // namespace Payout
