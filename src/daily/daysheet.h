#pragma once

#include "daily/daystore.h"
#include "staff/jobtypenodes.h"
#include "worklines/worklines.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// One employee's row of the day sheet. The four day values and the two
// defaults are texts: the billing method, and each amount as the exact decimal
// it denotes (the number stored, in its general decimal form, or what was
// typed); "" means no value. An amount becomes a number only where it is summed,
// multiplied or saved, so none is rounded on its way between the grid and the file.
struct DayRow {
    int WorkerId = 0;
    QString WorkerName, WorkerClass;
    QString theUnt, Salary_Unt, WorkNum, Salary_Day; // the day's values
    QString DefUnt, DefSalary; // his latest billing method and unit price, shown where the day has none
    int written = 0;           // DaySheet::WrittenCell flags: cells shown as written rather than as loaded

    bool hasDayValues() const {
        return !theUnt.isEmpty() || !Salary_Unt.isEmpty() || !WorkNum.isEmpty() || !Salary_Day.isEmpty();
    }
    bool operator==(const DayRow &) const = default;
};

// The day sheet: one row per employee (a row's position is the employee's
// sheet index), the date it was loaded for and the unsaved-day flag.
class DaySheet {
public:
    static inline const QString FixedWage = QStringLiteral("月固定工资");

    explicit DaySheet(Database &db) : m_db(db), m_store(db) {}

    // actLoadDayArr: the sheet for the date of `picked` (its time of day is kept as
    // the loaded date). Clears the unsaved-day flag.
    void load(const QDateTime &picked);

    int workerNum() const { return int(rows.size()); }
    QString dayText() const { return EdDate; }
    int dayKey() const { return m_dayKey; }
    QDateTime loadedDate() const { return m_loadedDate; }
    bool isUnsaved() const { return m_unsaved; }
    void markUnsaved() { m_unsaved = true; }

    // Is employee i listed under the tree node with this text?
    bool listedUnder(int i, const QString &nodeText) const;
    // The texts the grid shows for employee i: defaults stand in for a missing
    // billing method and unit price; a quantity or day wage of "0" shows empty.
    QString shownUnt(int i) const;
    QString shownPrice(int i) const;
    QString shownQuantity(int i) const;
    QString shownWage(int i) const;

    // The four texts of one row: billing method, unit price, quantity, day wage.
    struct DayTexts {
        QString unt, price, quantity, wage;
        bool operator==(const DayTexts &) const = default;
    };
    DayTexts shownTexts(int i) const { return {shownUnt(i), shownPrice(i), shownQuantity(i), shownWage(i)}; }

    // The four texts become employee i's values (not to be undone: the commands below remember).
    void setDayValues(int i, const QString &unt, const QString &price, const QString &quantity, const QString &wage);
    struct CommitResult {
        bool changed = false;   // the row's values were written and the flag set
        bool newChoice = false; // the billing method joined the choices
    };
    // The commit of the cell editors on employee i: when any text differs from
    // what the grid shows, all four become the row's own values (so shown
    // defaults are taken over) and the flag is set; a new billing method joins
    // the choices either way. A number text that cannot be read is refused with
    // DbError before anything is written.
    CommitResult commitEdits(int i, const DayTexts &edited);
    // Cells that show the sheet's text as written by a commit or a calculation
    // rather than in the loaded forms (defaults standing in, zeros hidden), until
    // the next load.
    enum WrittenCell { UntCell = 1, PriceCell = 2, QuantityCell = 4, WageCell = 8, AllCells = 15 };
    void showAsWritten(int i, int cells);

    // Empties the values and the defaults of the given employees. This, like
    // calculateRows(), fillDown() and copyPreviousDay(), throws DbError, changing
    // nothing, on a day of a closed period.
    void clearRows(const QList<int> &indexes);
    // Day wage := unit price x quantity for those of the given employees that have
    // a billing method other than the fixed wage, a unit price and a quantity.
    // The unit price is the one the grid shows (a default included), and becomes
    // the row's own. Returns the employees computed.
    QList<int> calculateRows(const QList<int> &indexes);
    // The piece-rate employees (a billing method other than the fixed wage, a
    // quantity and a unit price shown, neither 0) whose day wage is not unit
    // price x quantity, in sheet order: what a save would write unchecked.
    QList<int> wageMismatches() const;
    // Shown unit price x quantity of employee i, as 单价×工作量 would write it.
    QString computedWage(int i) const;
    // 向下填充: the text the grid shows in `cell` (one WrittenCell) of the first of
    // `indexes` goes into the others, each as if typed there and committed: shown
    // defaults become the row's own, the fixed wage empties the unit price and the
    // quantity, and a number commitEdits() would refuse refuses the whole fill
    // (naming the employee) with nothing changed. A fixed-wage row has no unit
    // price or quantity to take and is skipped, as is a row of work lines.
    struct FillResult {
        QList<int> filled;   // rows whose texts changed
        QList<int> skipped;  // fixed-wage rows
        QList<int> lineRows; // rows that are the sum of their work lines, left to them
    };
    FillResult fillDown(const QList<int> &indexes, int cell);

    // What earlier days tell about this one: per employee id his latest rows
    // before the day (at most HistoryDays, the latest first) with the median of
    // their quantities above 0, and the latest day before this one on which
    // anybody has a row. Read from the file once per load, when first wanted.
    static constexpr int HistoryDays = 30;
    struct History {
        QHash<int, QList<DayStore::PastRow>> rows;
        QHash<int, double> medianQuantity; // only employees with a quantity above 0
        QHash<int, int> quantityDays;      // ... and the number of days it is the median of
        int previousDay = 0;               // its day key; 0 when nobody has an earlier row
    };
    const History &history();

    // 复制上一工作日. One row it fills: the texts it gets and the day they come from.
    struct PreviousDayFill {
        int index = 0;
        DayTexts texts;
        QString fromDay; // the day text of his row it copies
        // When that row was the sum of work lines: the lines copied, at the prices
        // the table has for this day (the day's texts are their sum).
        QList<WorkLines::Line> lines;
    };
    struct CopyPlan {
        QList<PreviousDayFill> fills;
        QList<int> entered;   // rows with a value of their own on this day: left alone
        QList<int> noEarlier; // employees without a row before this day
        QList<int> byLines;   // whose latest row is the sum of lines none of which can be copied
    };
    // The rows copying fills among the given employees: each employee whose row
    // holds no value of its own on this day (shown defaults do not count) gets,
    // from his latest row before this day, its billing method, unit price and
    // quantity, and the day wage as the day's rules make it: unit price x
    // quantity on a piece-rate row, as 单价×工作量 computes it; his day wage where
    // there is nothing to compute (a fixed wage has no unit price or quantity).
    CopyPlan previousDayPlan(const QList<int> &indexes);
    // Fills the rows of the plan into the sheet (unsaved until 保存); one undo step.
    CopyPlan copyPreviousDay(const QList<int> &indexes);

    // Undo (Ctrl+Z): every commit that changed a row, clear, calculation, fill and
    // copy is one step, the latest undone first, until the day is saved or loaded
    // again. Undoing a step gives the rows and the unsaved-day flag back as they
    // were before it.
    bool canUndo() const { return !m_undo.isEmpty(); }
    QString undoText() const { return m_undo.isEmpty() ? QString() : m_undo.last().what; }
    struct Undone {
        QString what;
        QList<int> indexes;
    };
    Undone undo();

    // Throws DbError naming the period when the sheet's day lies in a closed one.
    void ensureOpen() { m_store.ensureOpen(EdDate); }
    // "当天合计：" with the sum of all day wages.
    QString totalText() const;

    // The billing-method choices: the fixed wage first, then every method stored,
    // then those committed since the load. Read from the file on first use.
    QStringList billingChoices();
    // A committed billing method joins the choices (empty text and known ones do not).
    void addBillingChoice(const QString &unt);

    // btnSaveClick's writing: does nothing and returns false while the flag is
    // clear; otherwise writes the day in one transaction and clears the flag. On
    // failure the day's rows and the flag stay as they were and DbError is thrown;
    // DayChangedError when another desk saved the day after it was loaded.
    bool save();
    // The rows a save writes.
    QList<DayStore::SalaryRow> rowsToSave() const;

    // The work lines of employee i's day (none for most workshops). A worker
    // with lines is paid their sum: his row's values are the lines' day sum
    // and are not edited in the grid.
    bool hasLines(int i) const { return m_lines.contains(rows[i].WorkerId); }
    QList<WorkLines::Line> lines(int i) const { return m_lines.value(rows[i].WorkerId); }
    // Employee i's lines become these (none: the day row is emptied with
    // them), his row their sum; written with the next save. Throws DbError,
    // changing nothing, on a day of a closed period.
    void setLines(int i, const QList<WorkLines::Line> &lines);
    // Team work (集体计件): its shares become lines of its members (employees of
    // the sheet by id), each marked with the team; written with the next save.
    // Throws DbError, changing nothing, on a day of a closed period or when a
    // member is not on the sheet. Returns the team's id (below 0 until saved).
    int addTeam(WorkLines::Team team, const QList<WorkLines::TeamShare> &shares);
    // Removes a team work with all its shares.
    void removeTeam(int teamId);
    const QHash<int, WorkLines::Team> &teams() const { return m_teams; }
    // The sheet index of each member of a team, in the order of his lines.
    QList<int> teamMembers(int teamId) const;
    // Lines changed since the load or the last save.
    bool linesChanged() const { return !m_linesChanged.isEmpty(); }

    // One field of every row, in sheet order.
    QStringList column(QString DayRow::*field) const;
    QList<int> workerIds() const;

    // Public like the form's fields they stand for.
    QString EdDate;
    QList<DayRow> rows;

private:
    // Number checks of commitEdits(): throws when `edited` cannot be committed on row i.
    void checkEdits(int i, const DayTexts &edited) const;
    // A step to undo: the rows as they are before a command changes them.
    void remember(const QString &what, const QList<int> &indexes);
    // The step just remembered changed nothing: forgotten again.
    void forgetUnchanged();
    struct UndoStep {
        QString what;
        QList<std::pair<int, DayRow>> rows;
        bool unsaved = false;
        // The work lines of each row's employee as they were, and the team works.
        QList<QList<WorkLines::Line>> lines;
        QHash<int, WorkLines::Team> teams;
        QList<int> teamsRemoved;
    };
    // setLines() without an undo step of its own.
    void applyLines(int i, const QList<WorkLines::Line> &lines);

    Database &m_db;
    DayStore m_store;
    QByteArray m_stamp; // the stored day as loaded or last saved
    int m_dayKey = 0;
    QDateTime m_loadedDate;
    bool m_unsaved = false;
    std::optional<QStringList> m_choices;
    QHash<int, QList<WorkLines::Line>> m_lines; // by employee id
    QSet<int> m_linesChanged;
    QByteArray m_linesStamp; // the day's stored lines as loaded or last saved
    QHash<int, WorkLines::Team> m_teams;
    QList<int> m_teamsRemoved; // stored teams to delete with the next save
    int m_nextTeam = -1;
    std::optional<History> m_history;
    QList<UndoStep> m_undo;
};
