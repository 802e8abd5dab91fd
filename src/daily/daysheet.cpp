#include "daily/daysheet.h"

#include "daily/numfilter.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/money.h"
#include "data/numtext.h"

#include <QHash>
#include <stdexcept>

namespace {
bool emptyOrZero(const QString &t) {
    return t.isEmpty() || t == QLatin1String("0");
}

// 单价×工作量 as the exact product of the two decimals typed (0.045 × 1111 is
// 49.995, 0.1 × 3 is 0.3). Amounts no wage comes near fall back to binary
// arithmetic rather than fail in the middle of an edit.
QString dayWage(const QString &price, const QString &quantity) {
    try {
        return Money::fromText(price).times(Money::fromText(quantity)).general();
    } catch (const std::overflow_error &) {
        return NumText::general(NumText::value(price) * NumText::value(quantity));
    }
}
} // namespace

void DaySheet::load(const QDateTime &picked) {
    m_loadedDate = picked;
    const QDate d = picked.date();
    EdDate = DateText::dayText(d);
    m_dayKey = DateText::dayKey(d);
    m_unsaved = false;
    m_choices.reset();
    m_stamp.clear();
    // Start empty, so a failing load leaves no rows of the previous date behind
    // under the new one.
    for (auto *list : {&WorkerName, &WorkerClass, &theUnt, &Salary_Unt, &WorkNum, &Salary_Day, &DefUnt, &DefSalary})
        list->clear();
    WorkerId.clear();

    QList<DayStore::Employee> employees;
    QList<DayStore::DayValues> day;
    QHash<int, DayStore::Latest> latest;
    // One state of the data, though other desks may be saving meanwhile.
    m_db.readSnapshot([&] {
        employees = m_store.employees(EdDate);
        day = m_store.dayRows(EdDate);
        latest = m_store.latestRows();
        QList<int> shown;
        for (const DayStore::Employee &e : std::as_const(employees))
            shown.append(e.id);
        m_stamp = m_store.dayStamp(EdDate, shown);
    });

    const int n = int(employees.size());
    QList<int> ids;
    QStringList names, classes, defUnt, defSalary;
    QHash<int, int> firstIndex;
    ids.reserve(n);
    for (int i = 0; i < n; ++i) {
        const DayStore::Employee &e = employees[i];
        ids.append(e.id);
        names.append(e.name);
        classes.append(e.className);
        const auto it = latest.constFind(e.id);
        defUnt.append(it == latest.constEnd() ? QString() : it->unt);
        defSalary.append(it == latest.constEnd() ? QString() : it->salaryUnt);
        if (!firstIndex.contains(e.id))
            firstIndex.insert(e.id, i);
    }
    QStringList unt(n), price(n), quantity(n), wage(n);
    // A day row goes to the first entry of its employee; of two rows of one
    // employee the later one wins; rows of employees not in the sheet are ignored.
    for (const DayStore::DayValues &v : day) {
        const auto it = firstIndex.constFind(v.id);
        if (it == firstIndex.constEnd())
            continue;
        unt[*it] = v.unt;
        price[*it] = v.salaryUnt;
        quantity[*it] = v.workNum;
        wage[*it] = v.salaryDay;
    }
    WorkerId = ids;
    WorkerName = names;
    WorkerClass = classes;
    theUnt = unt;
    Salary_Unt = price;
    WorkNum = quantity;
    Salary_Day = wage;
    DefUnt = defUnt;
    DefSalary = defSalary;
    m_asWritten = QList<int>(n, 0);
}

bool DaySheet::listedUnder(int i, const QString &nodeText) const {
    if (nodeText == JobTypeNodes::All)
        return true;
    if (nodeText == JobTypeNodes::Unclassified && WorkerClass[i].isEmpty())
        return true;
    return WorkerClass[i] == nodeText;
}

void DaySheet::showAsWritten(int i, int cells) {
    if (m_asWritten.size() < workerNum())
        m_asWritten.resize(workerNum());
    m_asWritten[i] |= cells;
}

QString DaySheet::shownUnt(int i) const {
    if (m_asWritten.value(i) & UntCell)
        return theUnt[i];
    return theUnt[i].isEmpty() ? DefUnt[i] : theUnt[i];
}

QString DaySheet::shownPrice(int i) const {
    if (m_asWritten.value(i) & PriceCell)
        return Salary_Unt[i];
    if (!emptyOrZero(Salary_Unt[i]))
        return Salary_Unt[i];
    if (!emptyOrZero(DefSalary[i]))
        return DefSalary[i];
    return QString();
}

QString DaySheet::shownQuantity(int i) const {
    if (m_asWritten.value(i) & QuantityCell)
        return WorkNum[i];
    return emptyOrZero(WorkNum[i]) ? QString() : WorkNum[i];
}

QString DaySheet::shownWage(int i) const {
    if (m_asWritten.value(i) & WageCell)
        return Salary_Day[i];
    return emptyOrZero(Salary_Day[i]) ? QString() : Salary_Day[i];
}

void DaySheet::setDayValues(int i, const QString &unt, const QString &price, const QString &quantity,
                            const QString &wage) {
    theUnt[i] = unt;
    Salary_Unt[i] = price;
    WorkNum[i] = quantity;
    Salary_Day[i] = wage;
    m_unsaved = true;
}

DaySheet::CommitResult DaySheet::commitEdits(int i, const DayTexts &edited) {
    const DayTexts shown = shownTexts(i);
    const struct {
        const QString &text, &before;
        const char *column;
    } numbers[] = {{edited.price, shown.price, "单价"},
                   {edited.quantity, shown.quantity, "工作量"},
                   {edited.wage, shown.wage, "今日工资"}};
    for (const auto &n : numbers) {
        if (n.text == n.before)
            continue;
        if (!NumFilter::isNumberText(n.text)) {
            // Stored as 0 it would pay nobody what was typed: refused like any text that is no number.
            const QString text = n.text.size() > 24 ? n.text.left(24) + QChar(0x2026) : n.text;
            throw std::runtime_error(
                QStringLiteral("%1不是有效的数字：%2").arg(QString::fromUtf8(n.column), text).toStdString());
        }
        // Stored, it would make every settlement of the day fail.
        const QString beyond = NumFilter::rangeRefusal(QString::fromUtf8(n.column), n.text);
        if (!beyond.isEmpty())
            throw std::runtime_error(beyond.toStdString());
    }
    if (edited.price != shown.price || edited.quantity != shown.quantity) {
        const QString beyond = NumFilter::productRefusal(edited.price, edited.quantity);
        if (!beyond.isEmpty())
            throw std::runtime_error(beyond.toStdString());
    }
    CommitResult result;
    if (edited != shown) {
        setDayValues(i, edited.unt, edited.price, edited.quantity, edited.wage);
        showAsWritten(i, AllCells);
        result.changed = true;
    }
    if (!edited.unt.isEmpty() && !billingChoices().contains(edited.unt)) {
        addBillingChoice(edited.unt);
        result.newChoice = true;
    }
    return result;
}

void DaySheet::clearRows(const QList<int> &indexes) {
    if (!indexes.isEmpty())
        m_store.ensureOpen(EdDate);
    for (int s : indexes) {
        for (auto *list : {&theUnt, &Salary_Unt, &WorkNum, &Salary_Day, &DefUnt, &DefSalary})
            (*list)[s].clear();
    }
    if (!indexes.isEmpty())
        m_unsaved = true;
}

QList<int> DaySheet::calculateRows(const QList<int> &indexes) {
    QList<int> done;
    if (!indexes.isEmpty())
        m_store.ensureOpen(EdDate);
    for (int s : indexes) {
        // With the unit price the grid shows: a default standing in for a stored 0 counts.
        const QString price = shownPrice(s);
        if (theUnt[s].isEmpty() || theUnt[s] == FixedWage || WorkNum[s].isEmpty() || price.isEmpty())
            continue;
        Salary_Unt[s] = price;
        Salary_Day[s] = dayWage(price, WorkNum[s]);
        done.append(s);
    }
    if (!indexes.isEmpty())
        m_unsaved = true;
    return done;
}

QString DaySheet::computedWage(int i) const {
    return dayWage(shownPrice(i), WorkNum[i]);
}

QList<int> DaySheet::wageMismatches() const {
    QList<int> rows;
    for (int i = 0; i < workerNum(); ++i) {
        const QString price = shownPrice(i);
        if (theUnt[i].isEmpty() || theUnt[i] == FixedWage || emptyOrZero(WorkNum[i]) || emptyOrZero(price))
            continue;
        try {
            if (Money::fromText(Salary_Day[i]) != Money::fromText(price).times(Money::fromText(WorkNum[i])))
                rows.append(i);
        } catch (const std::overflow_error &) {
            // Beyond what can be computed: it stays as typed.
        }
    }
    return rows;
}

QString DaySheet::totalText() const {
    QString text;
    try {
        Money total;
        for (const QString &w : Salary_Day)
            total += Money::fromText(w);
        text = total.fixed2();
    } catch (const std::overflow_error &) {
        double total = 0;
        for (const QString &w : Salary_Day)
            total += NumText::value(w);
        text = NumText::fixed2(total);
    }
    return QStringLiteral("当天合计：") + text;
}

QStringList DaySheet::billingChoices() {
    if (!m_choices) {
        // Reading every stored billing method is the one full pass over salary;
        // it waits until the choices are first wanted.
        QStringList list{FixedWage};
        for (const QString &u : m_store.billingMethods()) {
            if (u != FixedWage)
                list.append(u);
        }
        m_choices = list;
    }
    return *m_choices;
}

void DaySheet::addBillingChoice(const QString &unt) {
    if (unt.isEmpty())
        return;
    billingChoices();
    if (!m_choices->contains(unt))
        m_choices->append(unt);
}

QList<DayStore::SalaryRow> DaySheet::rowsToSave() const {
    QList<DayStore::SalaryRow> rows;
    for (int i = 0; i < workerNum(); ++i) {
        if (theUnt[i].isEmpty() && Salary_Unt[i].isEmpty() && WorkNum[i].isEmpty() && Salary_Day[i].isEmpty())
            continue;
        rows.append({WorkerId[i], theUnt[i], NumText::value(Salary_Unt[i]), NumText::value(WorkNum[i]),
                     NumText::value(Salary_Day[i])});
    }
    return rows;
}

bool DaySheet::save() {
    if (!m_unsaved)
        return false;
    m_stamp = m_store.saveDay(EdDate, m_dayKey, rowsToSave(), m_stamp, WorkerId);
    m_unsaved = false;
    return true;
}
