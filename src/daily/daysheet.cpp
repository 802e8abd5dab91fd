#include "daily/daysheet.h"

#include "data/datetext.h"
#include "data/numtext.h"

#include <QHash>

namespace {
bool emptyOrZero(const QString &t) {
    return t.isEmpty() || t == QLatin1String("0");
}
} // namespace

void DaySheet::load(const QDateTime &picked) {
    m_loadedDate = picked;
    const QDate d = picked.date();
    EdDate = DateText::dayText(d);
    m_dayKey = DateText::dayKey(d);
    m_unsaved = false;
    m_choices.reset();
    // Start empty, so a failing load leaves no rows of the previous date behind
    // under the new one.
    for (auto *list : {&WorkerName, &WorkerClass, &theUnt, &Salary_Unt, &WorkNum, &Salary_Day, &DefUnt, &DefSalary})
        list->clear();
    WorkerId.clear();

    const QList<DayStore::Employee> employees = m_store.employees(EdDate);
    const QList<DayStore::DayValues> day = m_store.dayRows(EdDate);
    const QHash<int, DayStore::Latest> latest = m_store.latestRows();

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
}

bool DaySheet::listedUnder(int i, const QString &nodeText) const {
    if (nodeText == AllNode)
        return true;
    if (nodeText == NoClassNode && WorkerClass[i].isEmpty())
        return true;
    return WorkerClass[i] == nodeText;
}

QString DaySheet::shownUnt(int i) const {
    return theUnt[i].isEmpty() ? DefUnt[i] : theUnt[i];
}

QString DaySheet::shownPrice(int i) const {
    if (!emptyOrZero(Salary_Unt[i]))
        return Salary_Unt[i];
    if (!emptyOrZero(DefSalary[i]))
        return DefSalary[i];
    return QString();
}

QString DaySheet::shownQuantity(int i) const {
    return emptyOrZero(WorkNum[i]) ? QString() : WorkNum[i];
}

QString DaySheet::shownWage(int i) const {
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
        if (theUnt[s].isEmpty() || theUnt[s] == FixedWage || WorkNum[s].isEmpty() || Salary_Unt[s].isEmpty())
            continue;
        Salary_Day[s] = NumText::general(NumText::value(Salary_Unt[s]) * NumText::value(WorkNum[s]));
        done.append(s);
    }
    if (!indexes.isEmpty())
        m_unsaved = true;
    return done;
}

QString DaySheet::totalText() const {
    double total = 0;
    for (const QString &w : Salary_Day)
        total += NumText::value(w);
    return QStringLiteral("当天合计：") + NumText::fixed2(total);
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
    m_store.saveDay(EdDate, m_dayKey, rowsToSave());
    m_unsaved = false;
    return true;
}
