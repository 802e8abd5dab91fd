/*
 * Sets up a main window over a temporary database for the staff tests and gives them short ways to
 * act on it. StaffUi first writes the job types and employees, closes its own access to the
 * database and then builds the window; from there tests send real mouse and key events to children
 * found by object name. Results are read back either from the list as it is drawn or straight from
 * the database with sql. The free functions hold the parts that need no StaffUi.
 */
#pragma once

#include "data/database.h"
#include "data/fonts.h"
#include "scriptedprompter.h"
#include "shell/formmain.h"
#include "sqlrows.h"
#include "staff/staffpage.h"
#include "tempdb.h"

#include <QInputMethodEvent>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <memory>

// Types text as a person would: plain keys for ASCII, the input method's commit
// for everything else (Chinese names are typed through one).
inline void typeText(QWidget *target, const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(target, QString(c));
        } else {
            // A commit string arrives as finished text with no key press, the way an input method
            // delivers a chosen character.
            QInputMethodEvent ev;
            ev.setCommitString(QString(c));
            QApplication::sendEvent(target, &ev);
        }
    }
}

// Where the named children of root stand, as "name x,y wxh", for one comparison.
inline QStringList places(QWidget *root, const QStringList &names) {
    QStringList out;
    for (const QString &name : names) {
        const QWidget *w = root->findChild<QWidget *>(name);
        // A missing child gives "name 0,0 0x0", so the comparison fails with the name in view
        // instead of the test crashing.
        const QRect r = w ? w->geometry() : QRect();
        out << QStringLiteral("%1 %2,%3 %4x%5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

// The visible items of the staff list from top to bottom, headers as "[name]".
inline QStringList shownStaff(const QListView *list) {
    QModelIndexList items;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (!list->isRowHidden(i))
            items << list->model()->index(i, 0);
    // Order comes from where the items are drawn, not from their row numbers: by top edge, then by
    // left edge within a line. Items at x,y 80,0 and 0,20 and 0,0 come out as 0,0 then 80,0 then
    // 0,20.
    std::stable_sort(items.begin(), items.end(), [list](const QModelIndex &a, const QModelIndex &b) {
        const QRect ra = list->visualRect(a), rb = list->visualRect(b);
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    QStringList out;
    for (const QModelIndex &i : items)
        out << (StaffPage::isHeader(i) ? QStringLiteral("[%1]").arg(i.data().toString()) : i.data().toString());
    return out;
}

// The staff list's row of the employee with this name; invalid when there is none.
inline QModelIndex staffItem(const StaffPage *page, const QString &name) {
    // With two employees of one name the first in the page's order is returned.
    for (const QModelIndex &i : page->employees())
        if (i.data().toString() == name)
            return i;
    return {};
}

// The main window on a small register, shown offscreen, with scripted message boxes.
struct StaffUi {
    // The order of these members matters: the window is declared last, so it is destroyed first,
    // while the prompter and the database it may still use exist.
    TempDb t;
    ScriptedPrompter prompter;
    std::unique_ptr<TFormMain> w;

    // classes: "id:name"; workers: "id:name:class"
    explicit StaffUi(const QStringList &classes = {}, const QStringList &workers = {}) {
        for (const QString &c : classes) {
            const QStringList f = c.split(QLatin1Char(':'));
            t.addClass(f[0].toInt(), f[1]);
        }
        for (const QString &e : workers) {
            const QStringList f = e.split(QLatin1Char(':'));
            // The job type may be left out: value(2) is then an empty text, which toInt() turns
            // into 0, so "4:赵六" and "4:赵六:0" mean the same. Id and name are required.
            t.addWorker(f[0].toInt(), f[1], f.value(2).toInt());
        }
        t.closeDb();
        w = std::make_unique<TFormMain>();
        w->show();
        // A window that does not become active gives only a warning; tests that rely on keyboard
        // focus may then fail later on.
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window not active");
    }

    StaffPage *page() const { return w->staffPage(); }
    QListView *list() const { return page()->list(); }
    Database &db() const { return w->database(); }
    // Searches all descendants of the main window. The result is null when the name or the type T
    // does not fit, and the warning then tells which name was asked for.
    template <typename T = QWidget> T *find(const char *name) const {
        T *found = w->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }
    void click(const char *button) const { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }

    QModelIndex item(const QString &name) const { return staffItem(page(), name); }
    QIcon icon(const QString &name) const { return item(name).data(Qt::DecorationRole).value<QIcon>(); }
    void clickItem(const QString &name, Qt::KeyboardModifiers mods = {}) const {
        // visualRect() speaks in viewport coordinates, and the viewport is the widget that takes
        // an item view's mouse events, so both have to be used together.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, list()->visualRect(item(name)).center());
    }
    void doubleClickItem(const QString &name) const {
        // The spot is taken once, so both clicks land on the same point even if the first one
        // changes the list.
        const QPoint at = list()->visualRect(item(name)).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }
    QStringList shown() const { return shownStaff(list()); }
    QStringList selectedNames() const {
        QStringList out;
        // Names come in the order of employees(), not in the order they were clicked or are drawn.
        for (const QModelIndex &i : page()->employees())
            if (list()->selectionModel()->isSelected(i))
                out << i.data().toString();
        return out;
    }
    int count(const QString &table) const {
        return db().scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
    QStringList rows(const QString &sql) const { return sqlRows(db(), sql); }
};
