/*
 * Keeps one day's rows in memory between a load from the stores and a save back to them. load()
 * has to run first: it sets the date, the rows, the work lines and the stamps that the other
 * methods rely on. Changes come from cell edits, fills, copies, computed wages or work lines. Each
 * of them stores an undo step before it touches a row, and undo() takes the newest step back. A
 * worker with work lines has day values that are the sum of those lines, so such a row changes
 * through its lines and not by typing. save() hands the stamps of the load back to the stores, so
 * that a day saved elsewhere meanwhile can be refused.
 */
#include "daily/daysheet.h"

#include "daily/numfilter.h"
#include "data/database.h"
#include "data/datetext.h"
#include "data/money.h"
#include "data/numtext.h"
#include "worklines/pricestore.h"
#include "worklines/worklinestore.h"

#include <QHash>
#include <algorithm>
#include <stdexcept>

namespace {
// Compares the text, not the number: "0" counts as nothing entered, while "0.0" or "0.00" counts
// as a value.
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

// Everything of the previous day is dropped before the first read, and m_unsaved is already false.
// A load that throws therefore leaves an empty sheet for the new date, on which save() does
// nothing.
void DaySheet::load(const QDateTime &picked) {
    m_loadedDate = picked;
    const QDate d = picked.date();
    EdDate = DateText::dayText(d);
    m_dayKey = DateText::dayKey(d);
    m_unsaved = false;
    m_choices.reset();
    m_history.reset();
    m_undo.clear();
    m_stamp.clear();
    m_lines.clear();
    m_linesChanged.clear();
    m_teams.clear();
    m_teamsRemoved.clear();
    m_linesStamp.clear();
    // Start empty, so a failing load leaves no rows of the previous date behind
    // under the new one.
    rows.clear();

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
        // Covers the employees in the order that workerIds() gives again at the save, so both
        // stamps speak of the same set of workers.
        m_stamp = m_store.dayStamp(EdDate, shown);
        WorkLineStore lineStore(m_db);
        // Fills the lines' own stamp as well, against which save() compares before it replaces any
        // lines.
        m_lines = lineStore.dayLines(EdDate, &m_linesStamp);
        m_teams = lineStore.dayTeams(EdDate);
    });

    QList<DayRow> loaded;
    loaded.reserve(employees.size());
    // An employee may be listed more than once. With the ids 7, 9, 7 the map holds 7→0 and 9→1, so
    // the day values of 7 go to row 0 and row 2 stays without any.
    QHash<int, qsizetype> firstIndex;
    for (const DayStore::Employee &e : std::as_const(employees)) {
        DayRow row;
        row.WorkerId = e.id;
        row.WorkerName = e.name;
        row.WorkerClass = e.className;
        // The sum of a day's lines is no billing method to offer on a day without them.
        if (const auto it = latest.constFind(e.id);
            it != latest.constEnd() && (it->unt != WorkLines::LinesMethod || m_lines.contains(e.id))) {
            // Defaults are for showing only: rowsToSave() reads the day values, so a default
            // reaches the file only after an edit or a calculation has copied it there.
            row.DefUnt = it->unt;
            row.DefSalary = it->salaryUnt;
        }
        if (!firstIndex.contains(e.id))
            firstIndex.insert(e.id, loaded.size());
        loaded.append(row);
    }
    // A day row goes to the first entry of its employee; of two rows of one
    // employee the later one wins; rows of employees not in the sheet are ignored.
    for (const DayStore::DayValues &v : std::as_const(day)) {
        const auto it = firstIndex.constFind(v.id);
        if (it == firstIndex.constEnd())
            continue;
        DayRow &row = loaded[*it];
        row.theUnt = v.unt;
        row.Salary_Unt = v.salaryUnt;
        row.WorkNum = v.workNum;
        row.Salary_Day = v.salaryDay;
    }
    rows = loaded;
}

// A row without a class is listed under the unclassified node; any other row needs the exact text
// of its class.
bool DaySheet::listedUnder(int i, const QString &nodeText) const {
    if (nodeText == JobTypeNodes::All)
        return true;
    const QString &className = rows[i].WorkerClass;
    if (nodeText == JobTypeNodes::Unclassified && className.isEmpty())
        return true;
    return className == nodeText;
}

// Bits are added here, never taken away. A marked cell shows its stored text as it is, so a typed
// "0" stays "0" and a cleared price is not filled with the default again. undo() brings back the
// earlier bits along with the row.
void DaySheet::showAsWritten(int i, int cells) {
    rows[i].written |= cells;
}

// The default stands in only while the cell is not marked as written and the day has no billing
// method of its own.
QString DaySheet::shownUnt(int i) const {
    const DayRow &r = rows[i];
    if (r.written & UntCell)
        return r.theUnt;
    return r.theUnt.isEmpty() ? r.DefUnt : r.theUnt;
}

// A stored "0" counts as no price until the cell is marked as written: with "0" stored and a
// default of "12.5" the grid shows 12.5. Once marked, the same "0" is shown as 0.
QString DaySheet::shownPrice(int i) const {
    const DayRow &r = rows[i];
    if (r.written & PriceCell)
        return r.Salary_Unt;
    if (!emptyOrZero(r.Salary_Unt))
        return r.Salary_Unt;
    if (!emptyOrZero(r.DefSalary))
        return r.DefSalary;
    return QString();
}

// There is no default for a quantity, so a stored 0 is simply shown blank until the cell has been
// written to.
QString DaySheet::shownQuantity(int i) const {
    const DayRow &r = rows[i];
    if (r.written & QuantityCell)
        return r.WorkNum;
    return emptyOrZero(r.WorkNum) ? QString() : r.WorkNum;
}

QString DaySheet::shownWage(int i) const {
    const DayRow &r = rows[i];
    if (r.written & WageCell)
        return r.Salary_Day;
    return emptyOrZero(r.Salary_Day) ? QString() : r.Salary_Day;
}

// Takes the texts as given, without a check and without an undo step. A caller that wants the
// change undoable must call remember() first, because that copies the row as it stands.
void DaySheet::setDayValues(int i, const QString &unt, const QString &price, const QString &quantity,
                            const QString &wage) {
    DayRow &r = rows[i];
    r.theUnt = unt;
    r.Salary_Unt = price;
    r.WorkNum = quantity;
    r.Salary_Day = wage;
    m_unsaved = true;
}
// Throws on the first refusal and changes nothing. The comparison is with the shown texts, so only
// cells the clerk really altered are judged.
void DaySheet::checkEdits(int i, const DayTexts &edited) const {
    const DayTexts shown = shownTexts(i);
    if (edited != shown && hasLines(i))
        throw DbError(QStringLiteral("%1 当天按计件明细计工资，请在他的明细中修改。").arg(rows[i].WorkerName));
    if (edited.unt != shown.unt && edited.unt == WorkLines::LinesMethod)
        throw DbError(QStringLiteral("“%1”是计件明细的合计，请录入明细，不要直接选择。").arg(WorkLines::LinesMethod));
    const struct {
        const QString &text, &before;
        const char *column;
    } numbers[] = {{edited.price, shown.price, "单价"},
                   {edited.quantity, shown.quantity, "工作量"},
                   {edited.wage, shown.wage, "今日工资"}};
    for (const auto &n : numbers) {
        // An untouched cell is passed over even if its stored text would be refused today;
        // otherwise an old value would block edits of the other cells.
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
    // Two factors that are each within range can still have a product beyond it, so the pair is
    // checked whenever either of them changed.
    if (edited.price != shown.price || edited.quantity != shown.quantity) {
        const QString beyond = NumFilter::productRefusal(edited.price, edited.quantity);
        if (!beyond.isEmpty())
            throw std::runtime_error(beyond.toStdString());
    }
}

// The check comes before everything else, so a refused edit leaves the row and the undo list
// alone. Leaving the editors without a change writes nothing, even where defaults are shown. One
// changed cell writes all four texts: typing the quantity 8 beside a default price of 12.5 makes
// that price a day value too.
DaySheet::CommitResult DaySheet::commitEdits(int i, const DayTexts &edited) {
    checkEdits(i, edited);
    CommitResult result;
    if (edited != shownTexts(i)) {
        remember(QStringLiteral("%1的修改").arg(rows[i].WorkerName), {i});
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

// The first index is the source and the others are the targets, so the order of the list matters.
// The result tells apart the rows filled, the fixed-wage rows skipped and the rows left to their
// work lines.
DaySheet::FillResult DaySheet::fillDown(const QList<int> &indexes, int cell) {
    FillResult result;
    if (indexes.size() < 2)
        return result;
    // Asked before anything is changed, so a refusal leaves the sheet as it was.
    m_store.ensureOpen(EdDate);
    const DayTexts source = shownTexts(indexes.first());
    // The return type has to be spelled out as a reference. Deduced, it would be a copy, and the
    // assignment to field(edited) below would be lost. Any cell other than the three named means
    // the wage.
    const auto field = [cell](DayTexts &t) -> QString & {
        switch (cell) {
        case UntCell:
            return t.unt;
        case PriceCell:
            return t.price;
        case QuantityCell:
            return t.quantity;
        default:
            return t.wage;
        }
    };
    DayTexts from = source;
    const QString value = field(from);
    // Checked all first: a fill is taken whole or not at all.
    QList<std::pair<int, DayTexts>> changes;
    for (qsizetype k = 1; k < indexes.size(); ++k) {
        const int t = indexes[k];
        const DayTexts shown = shownTexts(t);
        DayTexts edited = shown;
        // A row of work lines changes with its lines only: like a fixed wage's
        // missing quantity, it is passed over rather than stopping the whole fill.
        if (hasLines(t)) {
            result.lineRows.append(t);
            continue;
        }
        // Goes by the shown method, so a row whose fixed wage is only a default is skipped as
        // well.
        if ((cell == PriceCell || cell == QuantityCell) && shown.unt == FixedWage) {
            result.skipped.append(t);
            continue;
        }
        field(edited) = value;
        // As the billing-method editor does when the fixed wage is chosen.
        if (cell == UntCell && value == FixedWage) {
            edited.price.clear();
            edited.quantity.clear();
        }
        // A row that already shows the value is neither written nor counted, even when what it
        // shows is only a default.
        if (edited == shown)
            continue;
        try {
            checkEdits(t, edited);
        } catch (const std::runtime_error &e) {
            // The name is put in front because a fill spans many rows and the plain message does
            // not say which one was refused.
            throw std::runtime_error((rows[t].WorkerName + QStringLiteral("：")).toStdString() + e.what());
        }
        changes.append({t, edited});
    }
    if (changes.isEmpty())
        return result;
    QList<int> changed;
    for (const auto &c : std::as_const(changes))
        changed.append(c.first);
    static const char *const names[] = {"计费方式", "单价", "工作量", "今日工资"};
    const int named = cell == UntCell ? 0 : cell == PriceCell ? 1 : cell == QuantityCell ? 2 : 3;
    // One step for all the rows, so a single undo takes the whole fill back.
    remember(QStringLiteral("向下填充%1（%2 行）").arg(QString::fromUtf8(names[named])).arg(changes.size()), changed);
    for (const auto &[t, e] : std::as_const(changes)) {
        setDayValues(t, e.unt, e.price, e.quantity, e.wage);
        showAsWritten(t, AllCells);
    }
    result.filled = changed;
    if (cell == UntCell)
        addBillingChoice(value);
    return result;
}

// Read at the first call and kept until the next load() resets it; a reference held across a load
// is no longer valid.
const DaySheet::History &DaySheet::history() {
    if (!m_history) {
        History h;
        m_db.readSnapshot([&] {
            h.rows = m_store.rowsBefore(m_dayKey, HistoryDays);
            // 0 stands for no previous working day.
            const QDate previous = DateText::fromDayText(m_store.previousWorkingDay(EdDate));
            h.previousDay = previous.isValid() ? DateText::dayKey(previous) : 0;
        });
        // The typical quantity of each worker is a median over his rows with a quantity above
        // zero. 8, 0, 6 and 10 give 8 from three rows; 6, 8, 10 and 12 give (8 + 10) / 2 = 9 from
        // four.
        for (auto it = h.rows.cbegin(); it != h.rows.cend(); ++it) {
            QList<double> quantities;
            for (const DayStore::PastRow &p : it.value()) {
                const double q = p.workNum.toDouble();
                if (q > 0)
                    quantities.append(q);
            }
            // A worker without a usable quantity gets no entry in either map, rather than a median
            // of 0.
            if (quantities.isEmpty())
                continue;
            std::sort(quantities.begin(), quantities.end());
            const qsizetype n = quantities.size();
            h.medianQuantity.insert(it.key(),
                                    n % 2 ? quantities[n / 2] : (quantities[n / 2 - 1] + quantities[n / 2]) / 2);
            h.quantityDays.insert(it.key(), int(n));
        }
        m_history = std::move(h);
    }
    return *m_history;
}

// Only plans and leaves the rows alone. Each index ends up in exactly one list: already entered,
// nothing earlier, lines that cannot be copied, or a fill. The source is looked up per worker, so
// two fills of one plan may come from different days.
DaySheet::CopyPlan DaySheet::previousDayPlan(const QList<int> &indexes) {
    CopyPlan plan;
    if (indexes.isEmpty())
        return plan;
    const History &h = history();
    QHash<int, WorkLines::PriceItem> items;
    QHash<QString, QHash<int, QList<WorkLines::Line>>> linesOf; // by day, read once each
    for (int i : indexes) {
        const DayRow &r = rows[i];
        // Copying never overwrites what was already entered for the day.
        if (r.hasDayValues()) {
            plan.entered.append(i);
            continue;
        }
        const auto it = h.rows.constFind(r.WorkerId);
        if (it == h.rows.constEnd() || it->isEmpty()) {
            plan.noEarlier.append(i);
            continue;
        }
        const DayStore::PastRow &p = it->first();
        // A sum of work lines: the lines are copied, at the table's prices of this day.
        if (p.unt == WorkLines::LinesMethod) {
            const QString fromDay = DateText::dayText(p.date());
            if (!linesOf.contains(fromDay)) {
                if (items.isEmpty())
                    items = PriceStore(m_db).itemsById();
                linesOf.insert(fromDay, WorkLineStore(m_db).dayLines(fromDay));
            }
            QList<WorkLines::Line> copied;
            for (WorkLines::Line l : linesOf.value(fromDay).value(r.WorkerId)) {
                const auto item = items.constFind(l.itemId);
                // A team's share is the team's to enter; a retired item is entered no more.
                if (l.teamId != 0 || item == items.constEnd() || item->retired)
                    continue;
                // Where the item has no price for this day, the price on the earlier line is kept.
                if (const std::optional<Money> price = item->priceOn(EdDate))
                    l.price = *price;
                // Has to follow the price: a line copied from 0.12 to a price of 0.15 would
                // otherwise keep the amount of the old price.
                l.amount = WorkLines::amountOf(l.price, l.quantity);
                copied << l;
            }
            // With all lines dropped there is nothing to sum. The row is reported instead of being
            // filled with an empty list, which copyPreviousDay() would take for a row without
            // lines.
            if (copied.isEmpty()) {
                plan.byLines.append(i);
                continue;
            }
            const WorkLines::DaySum sum = WorkLines::daySum(copied);
            plan.fills.append(
                {i,
                 {WorkLines::LinesMethod, sum.price.general(), sum.quantity.general(), sum.wage.general()},
                 fromDay,
                 copied});
            continue;
        }
        DayTexts t;
        t.unt = p.unt;
        if (p.unt == FixedWage) {
            // The editors keep no unit price or quantity for a fixed wage.
            t.wage = DayStore::amountText(p.salaryDay);
        } else {
            t.price = DayStore::amountText(p.salaryUnt);
            t.quantity = DayStore::amountText(p.workNum);
            // 单价×工作量's condition: a billing method, a unit price and a quantity.
            const bool computed = !t.unt.isEmpty() && !t.price.isEmpty() && !t.quantity.isEmpty();
            t.wage = computed ? dayWage(t.price, t.quantity) : DayStore::amountText(p.salaryDay);
        }
        plan.fills.append({i, t, DateText::dayText(p.date())});
    }
    return plan;
}

// Carries out the plan and returns it, so the caller can also tell which rows were left out and
// why. When no row can be filled, no undo step is made and the sheet does not become unsaved.
DaySheet::CopyPlan DaySheet::copyPreviousDay(const QList<int> &indexes) {
    if (!indexes.isEmpty())
        m_store.ensureOpen(EdDate);
    const CopyPlan plan = previousDayPlan(indexes);
    if (plan.fills.isEmpty())
        return plan;
    QList<int> filled;
    for (const PreviousDayFill &f : plan.fills)
        filled.append(f.index);
    remember(QStringLiteral("复制上一工作日（%1 行）").arg(filled.size()), filled);
    for (const PreviousDayFill &f : plan.fills) {
        // Empty lines mark a plain row. For a row of lines, applyLines() sums them again, so the
        // row and its lines cannot differ.
        if (f.lines.isEmpty())
            setDayValues(f.index, f.texts.unt, f.texts.price, f.texts.quantity, f.texts.wage);
        else
            applyLines(f.index, f.lines);
    }
    return plan;
}

void DaySheet::remember(const QString &what, const QList<int> &indexes) {
    UndoStep step{what, {}, m_unsaved, {}, m_teams, m_teamsRemoved};
    step.rows.reserve(indexes.size());
    for (int i : indexes) {
        step.rows.append({i, rows[i]});
        step.lines.append(m_lines.value(rows[i].WorkerId));
    }
    m_undo.append(std::move(step));
    // Enough for a day's work; the oldest steps go first.
    constexpr qsizetype kSteps = 200;
    if (m_undo.size() > kSteps)
        m_undo.removeFirst();
}

// Drops the newest step if none of its rows or lines differ from now, so the next undo does not
// seem to do nothing. It has to be called right after the change that made the step.
void DaySheet::forgetUnchanged() {
    if (m_undo.isEmpty())
        return;
    const UndoStep &last = m_undo.last();
    for (qsizetype k = 0; k < last.rows.size(); ++k) {
        const auto &[i, before] = last.rows[k];
        if (!(rows[i] == before) || m_lines.value(rows[i].WorkerId) != last.lines.value(k))
            return;
    }
    m_undo.removeLast();
}

// Takes back the newest step and returns its name and the rows restored; with no step left, both
// are empty.
DaySheet::Undone DaySheet::undo() {
    Undone done;
    if (m_undo.isEmpty())
        return done;
    const UndoStep step = m_undo.takeLast();
    done.what = step.what;
    for (qsizetype k = 0; k < step.rows.size(); ++k) {
        const auto &[i, before] = step.rows[k];
        // A row is restored only where the index still holds the same worker.
        if (i < rows.size() && rows[i].WorkerId == before.WorkerId) {
            rows[i] = before;
            // The lines the row was the sum of come back with it.
            const QList<WorkLines::Line> &lines = step.lines.value(k);
            if (m_lines.value(before.WorkerId) != lines) {
                if (lines.isEmpty())
                    m_lines.remove(before.WorkerId);
                else
                    m_lines.insert(before.WorkerId, lines);
                // Marked as changed so that the next save writes the restored lines too.
                m_linesChanged.insert(before.WorkerId);
            }
            done.indexes.append(i);
        }
    }
    m_teams = step.teams;
    m_teamsRemoved = step.teamsRemoved;
    // Back to the state before the step: undoing the first change after a load or a save makes the
    // sheet count as saved again.
    m_unsaved = step.unsaved;
    return done;
}

// All rows are checked before the first one is cleared, so one worker with a team share stops the
// whole command. The defaults are emptied together with the day values, or the grid would show
// them again in the cleared cells.
void DaySheet::clearRows(const QList<int> &indexes) {
    if (!indexes.isEmpty()) {
        m_store.ensureOpen(EdDate);
        for (int s : indexes) {
            for (const WorkLines::Line &l : m_lines.value(rows[s].WorkerId)) {
                // A share cleared alone would leave the team's shares short of its total.
                if (l.teamId != 0)
                    throw DbError(QStringLiteral("%1 当天有集体计件，请先在他的计件明细中删除集体计件，再清空。")
                                      .arg(rows[s].WorkerName));
            }
        }
        remember(QStringLiteral("清空（%1 行）").arg(indexes.size()), indexes);
    }
    for (int s : indexes) {
        DayRow &r = rows[s];
        for (QString *text : {&r.theUnt, &r.Salary_Unt, &r.WorkNum, &r.Salary_Day, &r.DefUnt, &r.DefSalary})
            text->clear();
        // The lines go with the day row they sum to.
        if (m_lines.remove(r.WorkerId) > 0)
            m_linesChanged.insert(r.WorkerId);
    }
    if (!indexes.isEmpty()) {
        forgetUnchanged();
        m_unsaved = true;
    }
}

// Writes unit price × quantity as the wage and returns the rows it was done for; the others are
// passed over without a message.
QList<int> DaySheet::calculateRows(const QList<int> &indexes) {
    QList<int> done;
    if (!indexes.isEmpty()) {
        m_store.ensureOpen(EdDate);
        // The name stays empty for now, because the number of rows computed is known only after
        // the loop.
        remember(QString(), indexes);
    }
    for (int s : indexes) {
        // With the unit price the grid shows: a default standing in for a stored 0 counts.
        const QString price = shownPrice(s);
        DayRow &r = rows[s];
        // Needs a billing method entered for the day; one shown as a default is not enough. A
        // quantity of "0" is not empty and is computed like any other.
        if (r.theUnt.isEmpty() || r.theUnt == FixedWage || r.WorkNum.isEmpty() || price.isEmpty() || hasLines(s))
            continue;
        // The price shown becomes the stored one. With "0" stored, a default of 12.5 and a
        // quantity of 8, the row gets the price 12.5 and the wage 100.
        r.Salary_Unt = price;
        r.Salary_Day = dayWage(price, r.WorkNum);
        done.append(s);
    }
    if (!indexes.isEmpty()) {
        m_undo.last().what = QStringLiteral("单价×工作量（%1 行）").arg(done.size());
        forgetUnchanged();
        m_unsaved = true;
    }
    return done;
}

// Does not ask whether the row can be computed at all; a caller has to know that it has a price
// and a quantity.
QString DaySheet::computedWage(int i) const {
    return dayWage(shownPrice(i), rows[i].WorkNum);
}

// Only reports and changes nothing. Unlike calculateRows(), it also passes over a price or
// quantity of "0".
QList<int> DaySheet::wageMismatches() const {
    QList<int> odd;
    for (int i = 0; i < workerNum(); ++i) {
        const QString price = shownPrice(i);
        const DayRow &r = rows[i];
        if (r.theUnt.isEmpty() || r.theUnt == FixedWage || emptyOrZero(r.WorkNum) || emptyOrZero(price) || hasLines(i))
            continue;
        try {
            // A wage typed as the product in whole cents (218.88 for 25.75 × 8.5) is what
            // the worker is paid either way: asking about half a cent would only be noise.
            const Money wage = Money::fromText(r.Salary_Day);
            const Money product = Money::fromText(price).times(Money::fromText(r.WorkNum));
            // For 25.75 × 8.5 both 218.875 and 218.88 are accepted, while 218.87 is reported.
            if (wage != product && wage != product.cents())
                odd.append(i);
        } catch (const std::overflow_error &) {
            // Beyond what can be computed: it stays as typed.
        }
    }
    return odd;
}

// Sums the whole sheet, whichever tree node the grid is showing. If the exact sum overflows, the
// addition starts again from zero in binary arithmetic.
QString DaySheet::totalText() const {
    QString text;
    try {
        Money total;
        for (const DayRow &r : rows)
            total += Money::fromText(r.Salary_Day);
        text = total.fixed2();
    } catch (const std::overflow_error &) {
        double total = 0;
        for (const DayRow &r : rows)
            total += NumText::value(r.Salary_Day);
        text = NumText::fixed2(total);
    }
    return QStringLiteral("当天合计：") + text;
}

// The fixed wage comes first and is listed once. The method of work lines is left out, since
// checkEdits() refuses it as a choice.
QStringList DaySheet::billingChoices() {
    if (!m_choices) {
        // Reading every stored billing method is the one full pass over salary;
        // it waits until the choices are first wanted.
        QStringList list{FixedWage};
        for (const QString &u : m_store.billingMethods()) {
            if (u != FixedWage && u != WorkLines::LinesMethod)
                list.append(u);
        }
        m_choices = list;
    }
    return *m_choices;
}

void DaySheet::addBillingChoice(const QString &unt) {
    if (unt.isEmpty())
        return;
    // Called for its effect: it fills m_choices, which may still be empty and must not be
    // dereferenced before.
    billingChoices();
    if (!m_choices->contains(unt))
        m_choices->append(unt);
}

// Rows without day values are left out, so defaults that are merely shown do not turn into stored
// wages.
QList<DayStore::SalaryRow> DaySheet::rowsToSave() const {
    QList<DayStore::SalaryRow> saved;
    for (const DayRow &r : rows) {
        if (r.hasDayValues())
            saved.append({r.WorkerId, r.theUnt, DayStore::storedAmount(r.Salary_Unt), DayStore::storedAmount(r.WorkNum),
                          DayStore::storedAmount(r.Salary_Day)});
    }
    return saved;
}

// Returns false when there was nothing to save. Failures are thrown, and until saveDay() has
// returned no member is changed: the rows, the undo steps and m_unsaved stay as they were, and the
// save can be tried again.
bool DaySheet::save() {
    if (!m_unsaved)
        return false;
    QByteArray linesStamp = m_linesStamp;
    QHash<int, int> newTeamIds;
    // Handed to saveDay() to write the lines along with the day. Its results go into the two
    // locals above, not into the members, because the save may still fail afterwards.
    const auto writeLines = [&] {
        if (m_linesChanged.isEmpty())
            return;
        WorkLineStore lineStore(m_db);
        // Lines another desk saved for the day since the load are not written over;
        // the lines as stored are what the change log compares with.
        QByteArray storedStamp;
        const QHash<int, QList<WorkLines::Line>> stored = lineStore.dayLines(EdDate, &storedStamp);
        if (storedStamp != m_linesStamp)
            throw DayChangedError(EdDate);
        // A negative id marks a team added on the sheet that is not in the file yet.
        QList<WorkLines::Team> added;
        for (const WorkLines::Team &t : std::as_const(m_teams))
            if (t.teamId < 0)
                added << t;
        // The teams go before the lines, because the lines need the stored ids that come back. If
        // team -1 is stored as 57, its shares are written with 57.
        const QHash<int, int> ids = lineStore.writeTeams(EdDate, added, m_teamsRemoved);
        QHash<int, QList<WorkLines::Line>> changed;
        for (int id : std::as_const(m_linesChanged)) {
            // A copy, so the sheet keeps the negative ids until the save is through. A worker
            // whose lines were removed gives an empty list here.
            QList<WorkLines::Line> lines = m_lines.value(id);
            for (WorkLines::Line &l : lines)
                if (l.teamId < 0)
                    l.teamId = ids.value(l.teamId);
            changed.insert(id, lines);
        }
        lineStore.replaceLines(EdDate, changed, &stored);
        newTeamIds = ids;
        // Read after the writing, so the next save compares with what this one stored and does not
        // refuse its own lines.
        linesStamp = lineStore.dayStamp(EdDate);
    };
    // The stamp returned replaces the old one, which allows another save without loading the day
    // again.
    m_stamp = m_store.saveDay(EdDate, m_dayKey, rowsToSave(), m_stamp, workerIds(), writeLines);
    m_linesStamp = linesStamp;
    m_linesChanged.clear();
    m_teamsRemoved.clear();
    // The saved teams take their stored ids, on the sheet as in the file.
    for (auto it = newTeamIds.cbegin(); it != newTeamIds.cend(); ++it) {
        WorkLines::Team t = m_teams.take(it.key());
        t.teamId = it.value();
        m_teams.insert(t.teamId, t);
    }
    if (!newTeamIds.isEmpty())
        for (QList<WorkLines::Line> &lines : m_lines)
            for (WorkLines::Line &l : lines)
                if (l.teamId < 0)
                    l.teamId = newTeamIds.value(l.teamId);
    // Sheet and file agree from here on. The undo steps dropped next may still hold negative team
    // ids, which have just been replaced.
    m_unsaved = false;
    // What is saved is where an undo would start again from: the file.
    m_undo.clear();
    return true;
}

// Replaces the worker's whole list; an empty one removes his lines. Empty for a worker without
// lines is left alone, because applying it as a change would add an undo step for nothing.
void DaySheet::setLines(int i, const QList<WorkLines::Line> &lines) {
    m_store.ensureOpen(EdDate);
    if (lines.isEmpty() && !m_lines.contains(rows[i].WorkerId))
        return;
    remember(QStringLiteral("%1 的计件明细").arg(rows[i].WorkerName), {i});
    applyLines(i, lines);
}

// Keeps a row equal to the sum of its lines, so lines should be changed through here. It makes no
// undo step; callers use remember() first. Removing the last line also empties the day values, as
// they were only its sum.
void DaySheet::applyLines(int i, const QList<WorkLines::Line> &lines) {
    DayRow &r = rows[i];
    if (lines.isEmpty()) {
        if (!m_lines.contains(r.WorkerId))
            return;
        m_lines.remove(r.WorkerId);
        r.theUnt.clear();
        r.Salary_Unt.clear();
        r.WorkNum.clear();
        r.Salary_Day.clear();
    } else {
        const WorkLines::DaySum sum = WorkLines::daySum(lines);
        m_lines.insert(r.WorkerId, lines);
        r.theUnt = WorkLines::LinesMethod;
        r.Salary_Unt = sum.price.general();
        r.WorkNum = sum.quantity.general();
        r.Salary_Day = sum.wage.general();
    }
    // Marked as written so that the cells emptied above stay blank instead of showing the
    // defaults.
    r.written |= AllCells;
    m_linesChanged.insert(r.WorkerId);
    m_unsaved = true;
}

// Gives the stored texts in row order, not the shown ones: a default standing in for an empty cell
// does not appear.
QStringList DaySheet::column(QString DayRow::*field) const {
    QStringList texts;
    texts.reserve(rows.size());
    for (const DayRow &r : rows)
        texts.append(r.*field);
    return texts;
}

QList<int> DaySheet::workerIds() const {
    QList<int> ids;
    ids.reserve(rows.size());
    for (const DayRow &r : rows)
        ids.append(r.WorkerId);
    return ids;
}

// All members are looked up before the first change, so one who is not on the sheet refuses the
// team as a whole. The id returned holds until the save, which gives the team its stored one.
int DaySheet::addTeam(WorkLines::Team team, const QList<WorkLines::TeamShare> &shares) {
    m_store.ensureOpen(EdDate);
    QList<int> at;
    for (const WorkLines::TeamShare &share : shares) {
        int index = -1;
        for (int i = 0; i < workerNum() && index < 0; ++i)
            if (rows[i].WorkerId == share.workerId)
                index = i;
        if (index < 0)
            throw DbError(QStringLiteral("集体计件的成员（编号 %1）不在本页上。").arg(share.workerId));
        at << index;
    }
    remember(QStringLiteral("集体计件（%1 人）").arg(shares.size()), at);
    // Counts down, and undo() does not count it back up, so a team added after an undo does not
    // take the id of the one undone.
    team.teamId = m_nextTeam--;
    m_teams.insert(team.teamId, team);
    for (qsizetype k = 0; k < shares.size(); ++k) {
        QList<WorkLines::Line> lines = this->lines(at[k]);
        // Added to the lines the worker already has. The amount is the share as handed in and is
        // not computed again from price and quantity.
        lines.append({team.itemId, shares[k].quantity, team.price, shares[k].amount, team.note, team.teamId});
        applyLines(at[k], lines);
    }
    return team.teamId;
}

// Takes out only the lines of this team; the members keep their other lines, and their rows are
// summed anew.
void DaySheet::removeTeam(int teamId) {
    m_store.ensureOpen(EdDate);
    const QList<int> members = teamMembers(teamId);
    remember(QStringLiteral("删除集体计件（%1 人）").arg(members.size()), members);
    for (int i : members) {
        QList<WorkLines::Line> lines = this->lines(i);
        lines.removeIf([teamId](const WorkLines::Line &l) { return l.teamId == teamId; });
        applyLines(i, lines);
    }
    // Only a team with a stored id has to be deleted at the save; one added since then was never
    // written.
    if (m_teams.remove(teamId) > 0 && teamId > 0)
        m_teamsRemoved << teamId;
}

// Returns row indexes in ascending order, not worker ids, and names a row once even if it has two
// lines of the team.
QList<int> DaySheet::teamMembers(int teamId) const {
    QList<int> out;
    for (int i = 0; i < workerNum(); ++i)
        for (const WorkLines::Line &l : m_lines.value(rows[i].WorkerId))
            if (l.teamId == teamId && !out.contains(i))
                out << i;
    return out;
}
