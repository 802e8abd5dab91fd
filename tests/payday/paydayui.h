/*
 * Puts a small workshop into a temporary database, opens the real main window on it, and gives
 * tests short calls that click, select and read as a clerk would. The constructor writes the rows
 * before the window exists; from then on db() and rows() go through the window's own connection.
 * The settlement readers don't switch pages themselves, so settle() comes first, then
 * selectSettled(), then detailRows().
 */
#pragma once

#include "daily/daypage.h"
#include "data/database.h"
#include "listtexts.h"
#include "report/reporttools.h"
#include "scriptedprompter.h"
#include "settle/settlementpage.h"
#include "shell/formmain.h"
#include "staff/sqlrows.h"
#include "staff/staffpage.h"
#include "staff/staffui.h"
#include "tempdb.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

// A workshop in November 2026, the main window on it with scripted boxes and
// recorded reports:
//   1 张三  days 11/2 (100) and 12/1 (100)
//   2 李四  days 11/2 (80) and 11/14 (90), reward 10 on 11/10
//   3 王五  nothing
struct PaydayUi {
    // Members are destroyed in reverse order, so the window goes first, while the prompter, the
    // recorded reports and the database still exist.
    TempDb t;
    ScriptedPrompter prompter;
    RecordingPresenter reports;
    std::unique_ptr<TFormMain> w;

    PaydayUi() {
        t.addWorker(1, QStringLiteral("张三"));
        t.addWorker(2, QStringLiteral("李四"));
        t.addWorker(3, QStringLiteral("王五"));
        t.addSalary(1, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 100, 100);
        t.addSalary(1, QStringLiteral("2026-12-01"), QStringLiteral("件"), 1, 100, 100);
        t.addSalary(2, QStringLiteral("2026-11-02"), QStringLiteral("件"), 1, 80, 80);
        t.addSalary(2, QStringLiteral("2026-11-14"), QStringLiteral("件"), 1, 90, 90);
        t.addJk(1, 2, 10, QStringLiteral("2026-11-10"), QStringLiteral("全勤"));
        // The window opens the database itself, so the sample rows have to be in, and this
        // connection closed, before it is created.
        t.closeDb();
        w = std::make_unique<TFormMain>();
        w->show();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window not active");
    }

    Database &db() const { return w->database(); }
    QStringList rows(const QString &sql, const QVariantList &params = {}) const { return sqlRows(db(), sql, params); }
    // Both the type and the object name must match; otherwise the result is null, and the warning
    // tells which name was asked for.
    template <typename T = QWidget> T *find(const char *name) const {
        T *found = w->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }
    void click(const char *button) const { QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton); }

    // Staff page.
    QListView *staffList() const { return w->staffPage()->list(); }
    void selectStaff(const QStringList &names) const {
        click("SpeedButton1");
        staffList()->clearSelection();
        // Select without Clear adds to the selection, so two names leave both rows selected.
        // Namesakes are all taken, and a name not in the list is skipped silently.
        for (const QModelIndex &i : w->staffPage()->employees())
            if (names.contains(i.data().toString()))
                staffList()->selectionModel()->select(i, QItemSelectionModel::Select);
    }
    void menu(const char *action) const {
        QMenu *m = w->staffPage()->popupMenu();
        // The menu is never popped up, so the signal is sent by hand to run whatever prepares the
        // actions before isEnabled() is read.
        emit m->aboutToShow();
        auto *a = m->findChild<QAction *>(QLatin1String(action));
        // A failed check returns from this helper only; the calling test carries on, already
        // marked as failed.
        QVERIFY2(a && a->isEnabled(), action);
        a->trigger();
    }
    // The :: is needed: the member's name hides the free function inside the class.
    QStringList shownStaff() const { return ::shownStaff(staffList()); }

    // Day page: the names of the sheet of one day.
    QStringList daySheetNames(const QDate &day) const {
        click("SpeedButton2");
        w->dayPage()->dtp1()->setDate(day);
        return w->dayPage()->sheet().column(&DayRow::WorkerName);
    }

    // Settlement page over a range, all job types: the rows of lv3 and the total label.
    void settle(const QDate &from, const QDate &to) const {
        // For example, 2026-11-01 to 2026-11-30 takes in 张三's day on 11/2 but not the one on 12/1.
        click("SpeedButton3");
        SettlementPage *p = w->settlementPage();
        p->dtp2()->setDate(from);
        p->dtp3()->setDate(to);
    }
    QStringList settlementRows() const {
        QStringList out;
        auto *lv3 = w->settlementPage()->findChild<QTableView *>(QStringLiteral("lv3"));
        for (int r = 0; r < lv3->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < lv3->model()->columnCount(); ++c)
                cells << cellText(lv3, r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Clicks an employee of the summary; his detail fills lv4.
    void selectSettled(int row) const {
        auto *lv3 = w->settlementPage()->findChild<QTableView *>(QStringLiteral("lv3"));
        // Item views take mouse events on the viewport, and visualRect() uses its coordinates, so
        // the row must be scrolled into view for the click to land.
        QTest::mouseClick(lv3->viewport(), Qt::LeftButton, {}, lv3->visualRect(lv3->model()->index(row, 1)).center());
    }
    QStringList detailRows() const {
        return tableRowTexts(w->settlementPage()->findChild<QTableView *>(QStringLiteral("lv4")));
    }
    // The summary's context menu, as the clerk uses it over the range shown.
    void summaryAction(const char *action) const {
        QMenu *m = w->settlementPage()->summaryMenu();
        emit m->aboutToShow();
        auto *a = m->findChild<QAction *>(QLatin1String(action));
        QVERIFY2(a && a->isEnabled(), action);
        a->trigger();
    }
    // Every row of the wage tables, for "nothing was written".
    QStringList dump() const {
        // Compare a dump from before an action with one from after; changes outside these three
        // tables don't show.
        QStringList out;
        for (const char *sql : {"select * from worker order by rowid", "select * from salary order by rowid",
                                "select * from JK order by rowid"})
            out << rows(QString::fromLatin1(sql));
        return out;
    }
    QString totalLabel() const { return w->settlementPage()->findChild<QLabel *>(QStringLiteral("lblHe1"))->text(); }
};
