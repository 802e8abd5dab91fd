/*
 * Compares each row of the day sheet with the same employee's earlier days and collects notes on
 * cells that look like slips. One pass over the rows does it: a row without day values can only be
 * reported as missing, and a row with a piece-rate method goes through the quantity, price and
 * wage checks. Those three are independent, so one row can yield several notes. The sheet's values
 * are only read here.
 */
#include "daily/daywarnings.h"

#include "daily/daysheet.h"
#include "data/datetext.h"
#include "data/numtext.h"

namespace {
bool emptyOrZero(const QString &t) {
    return t.isEmpty() || NumText::value(t) == 0;
}

QString shortDay(const DayStore::PastRow &p) {
    return DateText::shortText(p.date());
}
} // namespace

QList<DayWarning> dayWarnings(DaySheet &sheet) {
    QList<DayWarning> found;
    if (sheet.workerNum() == 0)
        return found;
    const DaySheet::History &h = sheet.history();
    // A day not begun is no day with people missing from it.
    bool begun = false;
    for (const DayRow &r : std::as_const(sheet.rows)) {
        if (r.hasDayValues()) {
            begun = true;
            break;
        }
    }
    for (int i = 0; i < sheet.workerNum(); ++i) {
        const DayRow &r = sheet.rows[i];
        const QList<DayStore::PastRow> past = h.rows.value(r.WorkerId);
        if (!r.hasDayValues()) {
            // An employee without history gets an empty list, so isEmpty() has to come before
            // first(). The test relies on the list starting with the latest day.
            if (begun && h.previousDay != 0 && !past.isEmpty() && past.first().ord == h.previousDay)
                found.append({i, DayWarning::Missing, DayWarning::NameCell,
                              QStringLiteral("上一工作日（%1）有他的记录，今天还没有").arg(shortDay(past.first()))});
            continue;
        }
        if (r.theUnt.isEmpty() || r.theUnt == DaySheet::FixedWage)
            continue;
        // A piece-rate row from here on.
        const double quantity = NumText::value(r.WorkNum);
        // Strictly above: with a median of 40, 120 passes and 121 is noted. Without a median for
        // the employee there is no note.
        if (const auto m = h.medianQuantity.constFind(r.WorkerId);
            m != h.medianQuantity.constEnd() && quantity > 3 * *m)
            found.append({i, DayWarning::LargeQuantity, DayWarning::QuantityCell,
                          QStringLiteral("工作量 %1 超过他最近 %2 个工作日工作量的中位数 %3 的三倍")
                              .arg(r.WorkNum)
                              .arg(h.quantityDays.value(r.WorkerId))
                              .arg(NumText::general(*m))});
        const QString price = sheet.shownPrice(i);
        // The unit price of a sum of work lines is their average: it changes with the lines.
        if (!emptyOrZero(price) && r.theUnt != WorkLines::LinesMethod) {
            // Only the newest row with the same method and a nonzero price counts. With 2.5 today
            // and past prices 0, 2.5, 2 for that method, 0 is skipped, 2.5 matches and the break
            // keeps 2 from being compared.
            for (const DayStore::PastRow &p : past) {
                const double last = p.salaryUnt.toDouble();
                if (p.unt != r.theUnt || last == 0)
                    continue;
                // The same decimal, typed or stored, is the same double.
                if (last != NumText::value(price))
                    found.append({i, DayWarning::PriceChanged, DayWarning::PriceCell,
                                  QStringLiteral("单价 %1 与他上次“%2”的单价 %3（%4）不同")
                                      .arg(price, r.theUnt, DayStore::amountText(p.salaryUnt), shortDay(p))});
                break;
            }
        }
        if (emptyOrZero(r.Salary_Day))
            found.append(
                {i, DayWarning::ZeroWage, DayWarning::WageCell,
                 r.Salary_Day.isEmpty() ? QStringLiteral("计件的今日工资为空") : QStringLiteral("计件的今日工资为 0")});
    }
    return found;
}
