/*
 * Puts the main window on the day page over a small filled database and lets a test work it
 * through mouse and keyboard events. Building a Window does all the preparation; after that some
 * helpers send input and others read back what the grid, editors and labels show. Rows and columns
 * are indexes into the grid's model, and keys go to whichever widget has the focus, so each step
 * depends on where the last one left it.
 */
#pragma once

#include "daily/daypage.h"
#include "data/fonts.h"
#include "dayrows.h"
#include "scriptedprompter.h"
#include "shell/formmain.h"
#include "tempdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

// The day page as a person drives it, shared by the day page's tests.

inline const QString kDay = QStringLiteral("2012-05-24");

// Four employees in two job types and none; the fixed-wage employee comes last.
inline void fixture(TempDb &t) {
    // Grid rows 0 to 3 hold employees 1, 3, 4 and 2, and the tests address people by those row
    // numbers. Changing the workers here shifts them.
    t.addClass(1, QStringLiteral("车工"));
    t.addClass(2, QStringLiteral("钳工"));
    t.addWorker(1, QStringLiteral("张三"), 1);
    t.addWorker(3, QStringLiteral("王五"));
    t.addWorker(4, QStringLiteral("赵六"), 1);
    t.addWorker(2, QStringLiteral("李四"), 2);
    // The arguments are employee, day, billing method, price, quantity and day wage; here 2.5 × 10
    // = 25. The row is dated four days before kDay, so employee 1 has a history but nothing stored
    // for the day itself.
    t.addSalary(1, QStringLiteral("2012-05-20"), QStringLiteral("件"), 2.5, 10, 25);
    t.addSalary(3, kDay, QStringLiteral("米"), 3, 0, 0);
    t.addSalary(2, kDay, QStringLiteral("月固定工资"), 0, 0, 100);
}

// Every insert into salary fails from now on.
inline void refuseInserts(TempDb &t) {
    // RAISE(ABORT) undoes the failing statement and reports the given text. Updates and deletes
    // are not affected.
    t.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON salary BEGIN"
                               " SELECT RAISE(ABORT, 'disk is full'); END"));
}

// The values are the model's column numbers. Unt to Wage must stay consecutive, because
// focusedColumn loops over them.
enum Col { No, Name, Unt, Price, Quantity, Wage };

// The main window on the day page for 2012-05-24 over the fixture (and what `more` adds to it),
// active so that the focus moves as it does for a person; message boxes answered by p.
class Window {
public:
    // The database is filled in the initialiser list, because the window is a member and is
    // constructed before this body runs.
    explicit Window(const std::function<void(TempDb &)> &more = {}) : filled(fill(t, more)) {
        // The date is set before the day page is opened by the click below.
        w.dayPage()->dtp1()->setDateTime(QDateTime(QDate(2012, 5, 24), QTime(10, 0)));
        w.show();
        QApplication::setActiveWindow(&w);
        // Only recorded here; a test that depends on the focus checks it itself.
        active = QTest::qWaitForWindowActive(&w);
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        grid = w.findChild<QTreeView *>(QStringLiteral("lv2"));
        tree = w.findChild<QTreeWidget *>(QStringLiteral("tv1"));
        cbbUnt = w.findChild<QComboBox *>(QStringLiteral("cbbUnt"));
        edtSa = w.findChild<QLineEdit *>(QStringLiteral("edtSa"));
        edtNum = w.findChild<QLineEdit *>(QStringLiteral("edtNum"));
        edtSaDay = w.findChild<QLineEdit *>(QStringLiteral("edtSaDay"));
    }
    DayPage *page() const { return w.dayPage(); }
    // Every column other than Unt, Price and Quantity gives the day wage editor, No and Name
    // included, so pass only a column that can be edited.
    QWidget *editor(int col) const {
        switch (col) {
        case Unt:
            return cbbUnt;
        case Price:
            return edtSa;
        case Quantity:
            return edtNum;
        default:
            return edtSaDay;
        }
    }
    QString cell(int row, int col) const { return grid->model()->index(row, col).data().toString(); }
    int rowCount() const { return grid->model()->rowCount(); }
    // Covers just the first column's cell, in viewport coordinates; enough for a row's height and
    // position.
    QRect rowRect(int row) const { return grid->visualRect(grid->model()->index(row, 0)); }
    // The arrow on red marks a selected row; an unselected one shows the person on green.
    bool arrowOn(int row) const {
        const QImage image = grid->viewport()->grab(rowRect(row)).toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts clearly red pixels: (200, 30, 30) counts, (30, 200, 30) does not.
                red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
            }
        // The threshold keeps a few stray reddish pixels from passing for the arrow.
        return red > 20;
    }
    QPoint cellPoint(int row, int col) const {
        const QRect r = rowRect(row);
        QHeaderView *h = grid->header();
        // The x position comes from the header, as the row's rectangle spans only column 0, and it
        // follows horizontal scrolling.
        return {h->sectionViewportPosition(col) + h->sectionSize(col) / 2, r.center().y()};
    }
    // Item views take mouse input on their viewport, not on the view itself. The row has to be
    // scrolled into view.
    void clickCell(int row, int col) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(row, col)); }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    // Typed character by character, also characters without a key of their own.
    static void typeInto(QWidget *w, const QString &text) {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w,
                                c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    void type(const QString &text) { typeInto(QApplication::focusWidget(), text); }
    QStringList rowTexts(int row) const {
        QStringList texts;
        for (int c = 0; c < 6; ++c)
            texts << cell(row, c);
        return texts;
    }
    // The two texts are joined without a separator, so one comparison checks both order and
    // numbering.
    QStringList names() const {
        QStringList list;
        for (int r = 0; r < rowCount(); ++r)
            list << cell(r, No) + cell(r, Name);
        return list;
    }
    QList<int> selectedRows() const {
        QList<int> rows;
        for (int r = 0; r < rowCount(); ++r) {
            if (grid->selectionModel()->isRowSelected(r, {}))
                rows << r;
        }
        return rows;
    }
    // Gives -1 when the focus is outside the four editors, for instance on the grid itself.
    int focusedColumn() const {
        for (int c = Unt; c <= Wage; ++c) {
            if (QApplication::focusWidget() == editor(c))
                return c;
        }
        return -1;
    }
    // The method box stands for the whole set of editors: it must be visible and level with the
    // row's top edge.
    bool editorsOver(int row) const { return cbbUnt->isVisible() && cbbUnt->geometry().top() == rowRect(row).top(); }
    QString total() const { return w.findChild<QLabel *>(QStringLiteral("lblDayHeji"))->text(); }
    void clickTreeNode(const QString &text) {
        // Searches all levels for the exact text and takes the first hit. The node must exist and
        // be visible, or there is nothing to click.
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    }
    void click(const char *name) {
        QTest::mouseClick(w.findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton);
    }
    void shot(const QString &name) {
        // Pictures are written only when this variable names a folder, which must already exist,
        // since saving does not create it.
        const QString dir = qEnvironmentVariable("QF_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Static because it runs while the Window is still under construction. The result is always
    // true and merely gives the member filled something to be initialised with.
    static bool fill(TempDb &t, const std::function<void(TempDb &)> &more) {
        fixture(t);
        if (more)
            more(t);
        return true;
    }

    // Members are constructed in this order and destroyed in reverse: database, filling, prompter,
    // window. Moving w up would open the window on an unfilled database or without a prompter to
    // answer it.
    TempDb t;
    bool filled;
    ScriptedPrompter p;
    TFormMain w;
    bool active = false;
    // These point into w, which owns the widgets, and stay null until the constructor has looked
    // them up.
    QTreeView *grid = nullptr;
    QTreeWidget *tree = nullptr;
    QComboBox *cbbUnt = nullptr;
    QLineEdit *edtSa = nullptr;
    QLineEdit *edtNum = nullptr;
    QLineEdit *edtSaDay = nullptr;
};
