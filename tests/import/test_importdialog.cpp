/*
 * Drives the employee and daily-wage imports end to end through a real main window on a temporary
 * database. Each test queues the prompter's answers, arms a callback for the modal preview, and
 * only then triggers the menu action, which blocks until the preview closes. The callback copies
 * what the preview showed and presses its buttons; afterwards the test compares that copy, the
 * prompter's recorded texts, the grid and the salary table. Window and database are rebuilt for
 * each test, while one prompter serves them all.
 */
#include "daily/daypage.h"
#include "data/fonts.h"
#include "import/importdialog.h"
#include "scriptedprompter.h"
#include "shell/formmain.h"
#include "staff/staffpage.h"
#include "tempdb.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {
// QF_TEST_DATA_DIR has to be a string literal supplied by the build, because it is joined to the
// subfolder at compile time.
QString fixture(const QString &name) {
    return QStringLiteral(QF_TEST_DATA_DIR "/import/") + name;
}

// What the preview showed when it opened: its summary and its rows.
struct Preview {
    QString summary;
    QList<QStringList> rows;
    // Stays false, like the empty rows, if no preview opened, so the tests' checks then fail.
    bool replaceOffered = false;
};

// Runs `act` on the preview once it is open, as the clerk would.
void onPreview(Preview *seen, const std::function<void(ImportDialog *)> &act) {
    // The timer fires inside the dialog's own event loop, so this must be called before the action
    // is triggered. Only the pointer to `seen` is captured, so the caller's Preview has to live
    // until the dialog has closed.
    QTimer::singleShot(0, [seen, act] {
        auto *d = qobject_cast<ImportDialog *>(QApplication::activeModalWidget());
        if (!d) {
            qWarning("no preview open");
            return;
        }
        seen->summary = d->findChild<QLabel *>(QStringLiteral("lblSummary"))->text();
        const QTableWidget *t = d->table();
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t->columnCount(); ++c)
                cells << t->item(r, c)->text();
            seen->rows << cells;
        }
        seen->replaceOffered = d->findChild<QRadioButton *>(QStringLiteral("rbReplace")) != nullptr;
        // Runs last, so `seen` keeps the opening state whatever `act` clicks afterwards.
        act(d);
    });
}
// Looking up QAbstractButton lets one helper press both push buttons and radio buttons.
void click(ImportDialog *d, const char *name) {
    QTest::mouseClick(d->findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton);
}
} // namespace

class TestImportDialog : public QObject {
    Q_OBJECT

    TempDb *t = nullptr;
    ScriptedPrompter prompter;
    std::unique_ptr<TFormMain> w;

    int count(const QString &table) { return w->database().scalar("select count(*) from " + table).toInt(); }
    // QVERIFY2 returns from this helper only: a missing action marks the test failed, but the
    // caller carries on.
    void trigger(QMenu *menu, const char *action) {
        QAction *a = menu->findChild<QAction *>(QLatin1String(action));
        QVERIFY2(a, action);
        // As the menu would: it is shown on a right click, then the entry chosen.
        emit menu->aboutToShow();
        a->trigger();
    }
    QMenu *staffMenu() { return w->staffPage()->popupMenu(); }
    QMenu *dayMenu() { return w->dayPage()->findChild<QMenu *>(QStringLiteral("pm1")); }

private slots:
    // Installed once by address, so init() clears this same object instead of making a new one.
    void initTestCase() { Prompter::install(&prompter); }
    void init() {
        prompter.clear();
        t = new TempDb;
        // 钳工 is not added here, which is why the employee preview announces it as a new trade
        // while 车工 rows simply say 导入.
        t->addClass(1, QStringLiteral("车工"));
        t->closeDb();
        w = std::make_unique<TFormMain>();
        w->show();
        // Without an active window QApplication::focusWidget() is null, and the typed keys in
        // unsavedDayAsked() would have no target.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    void cleanup() {
        // The window goes before the temporary database it works on.
        w.reset();
        delete t;
    }

    // Forty employees on the staff page, then two hundred day entries on the day
    // page: the three wrong ones named first, nothing written before 导入.
    void employeesThenDays() {
        prompter.answerFile(fixture(QStringLiteral("employees.xlsx")));
        Preview staff;
        onPreview(&staff, [](ImportDialog *d) { click(d, "btnImport"); });
        trigger(staffMenu(), "actImportWorkers");
        QCOMPARE(staff.rows.size(), 40);
        // The first cell is the row number in the file, and the first data row is 2.
        QCOMPARE(staff.rows.first(), (QStringList{"2", "张三", "车工", "导入"}));
        QCOMPARE(staff.rows.at(1), (QStringList{"3", "张小红", "钳工", "导入（新建工种「钳工」）"}));
        QCOMPARE(prompter.lastText(), QStringLiteral("导入完成，共导入 40 行。"));
        QCOMPARE(w->staffPage()->employees().size(), 40); // the list shows them at once

        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        // The day shown is set before the import, so the reload can be checked on it afterwards.
        w->dayPage()->dtp1()->setDateTime(QDateTime(QDate(2026, 11, 2), QTime(9, 0)));
        prompter.answerFile(fixture(QStringLiteral("days.xlsx")));
        Preview days;
        // The first pass cancels, to prove that a full preview leaves the salary table empty.
        onPreview(&days, [](ImportDialog *d) { click(d, "btnCancel"); });
        trigger(dayMenu(), "actImportDays");
        QVERIFY2(days.summary.contains(QStringLiteral("将导入 197 行，3 行有错误不导入")), qPrintable(days.summary));
        QVERIFY2(days.summary.contains(QStringLiteral("有错误的行：第 19、90、152 行")), qPrintable(days.summary));
        QCOMPARE(days.rows.size(), 200);
        // Rows with errors are moved to the top: file row 19 comes first although 18 numbers
        // precede it, and the first good row only appears at index 3. The 200 rows are the 197
        // importable ones plus these 3.
        QCOMPARE(days.rows.at(0),
                 (QStringList{"19", "2026/11/2", "张三丰", "计件", "0.85", "49", "", "错误：没有这名员工"}));
        QCOMPARE(days.rows.at(1).last(), QStringLiteral("错误：工作量不是有效的数字：八"));
        // November has 30 days, so a well-formed date can still be refused.
        QCOMPARE(days.rows.at(2).last(), QStringLiteral("错误：日期无法识别：2026-11-31"));
        QCOMPARE(days.rows.at(3).last(), QStringLiteral("导入"));
        QCOMPARE(count("salary"), 0); // cancelled: nothing

        prompter.answerFile(fixture(QStringLiteral("days.xlsx")));
        Preview again;
        onPreview(&again, [](ImportDialog *d) { click(d, "btnImport"); });
        trigger(dayMenu(), "actImportDays");
        QCOMPARE(prompter.lastText(), QStringLiteral("导入完成，共导入 197 行。"));
        QCOMPARE(count("salary"), 197);
        // The shown day is loaded again: its imported values are in the grid.
        const QAbstractItemModel *grid = w->findChild<QTreeView *>(QStringLiteral("lv2"))->model();
        QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("张三"));
        QCOMPARE(grid->index(0, 4).data().toString(), QStringLiteral("10"));
        QCOMPARE(grid->index(1, 5).data().toString(), QStringLiteral("34"));
    }

    // A day already entered: skip is offered first, replace on the clerk's choice.
    void replaceOrSkip_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("skip") << false;
        QTest::newRow("replace") << true;
    }
    void replaceOrSkip() {
        QFETCH(bool, replace);
        w->database().exec("insert into worker (id, name_worker, class_worker) values (1, '张三', 1), (2, '张小红', 1),"
                           " (3, '张建国', 1)");
        // Worker 1 already has a time-rate entry for the 9th, 3 × 4 = 12; the file brings a
        // piece-rate one for the same day, worth 18.
        w->database().exec("insert into salary (ord, id, unt, salary_unt, worknum, salary_day, day)"
                           " values (20261109, 1, '计时', 3, 4, 12, '2026-11-09')");
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        prompter.answerFile(fixture(QStringLiteral("days-gb18030.csv")));
        Preview seen;
        QString afterChoice;
        onPreview(&seen, [replace, &afterChoice](ImportDialog *d) {
            QVERIFY(d->findChild<QRadioButton *>(QStringLiteral("rbSkip"))->isChecked());
            if (replace)
                click(d, "rbReplace");
            // Column 7 is the last of eight, the outcome text. It is read after the choice and
            // before the import closes the dialog, to show that the row's text follows the radio
            // button.
            afterChoice = d->table()->item(0, 7)->text();
            click(d, "btnImport");
        });
        trigger(dayMenu(), "actImportDays");
        QVERIFY(seen.replaceOffered);
        // Still the skip text in the replace case, because the rows were copied before the click.
        QCOMPARE(seen.rows.first().last(), QStringLiteral("当天已录入，跳过"));
        QCOMPARE(afterChoice, replace ? QStringLiteral("当天已录入，替换（今日工资按单价×工作量算出：18）")
                                      : QStringLiteral("当天已录入，跳过"));
        QCOMPARE(w->database().scalar("select unt from salary where id = 1").toString(),
                 replace ? QStringLiteral("计件") : QStringLiteral("计时"));
        // Three either way: worker 1's entry is kept or replaced, not added a second time.
        QCOMPARE(count("salary"), 3);
    }

    // Unsaved edits of the shown day are offered for saving before the file is asked for.
    void unsavedDayAsked_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("fileAsked");
        // Cancel stops before the file is asked for; Yes stores the one edited row and goes on; No
        // goes on with nothing stored.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << 0 << 0;
        QTest::newRow("save first") << int(QMessageBox::Yes) << 1 << 1;
        QTest::newRow("do not save") << int(QMessageBox::No) << 0 << 1;
    }
    void unsavedDayAsked() {
        QFETCH(int, answer);
        QFETCH(int, saved);
        QFETCH(int, fileAsked);
        w->database().exec("insert into worker (id, name_worker, class_worker) values (1, '张三', 1)");
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        w->dayPage()->dtp1()->setDateTime(QDateTime(QDate(2026, 11, 2), QTime(9, 0)));
        QTreeView *grid = w->findChild<QTreeView *>(QStringLiteral("lv2"));
        // visualRect() is in viewport coordinates, so the click below goes to the viewport and not
        // to the view.
        const QRect row = grid->visualRect(grid->model()->index(0, 4));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
        // The click has opened the cell's editor, which now holds the focus; Return commits the 5.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(w->dayPage()->isUnsaved());
        // Drops anything recorded so far, so the texts compared below come from the import alone.
        prompter.clear();
        prompter.answer(QMessageBox::StandardButton(answer));
        prompter.answerFile(QString()); // the file dialog, if asked, is cancelled
        trigger(dayMenu(), "actImportDays");
        QCOMPARE(prompter.texts(QStringLiteral("question")), QStringList{"2026-11-02 工资未保存,是否保存?"});
        QCOMPARE(prompter.texts(QStringLiteral("open")).size(), fileAsked);
        QCOMPARE(count("salary"), saved);
        QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("5")); // nothing imported: kept
    }

    // Saves a picture of the preview in the temp folder for viewing by eye; the only check is that
    // the preview had rows.
    void picture() {
        prompter.answerFile(fixture(QStringLiteral("days.xlsx")));
        w->database().exec(
            "insert into worker (id, name_worker, class_worker) values (1, '张三', 1), (2, '张小红', 1)");
        Preview seen;
        onPreview(&seen, [](ImportDialog *d) {
            // Lets pending layout and paint events run before the dialog is grabbed.
            QApplication::processEvents();
            d->grab().save(QDir::temp().filePath(QStringLiteral("quillfen-import-preview.png")));
            click(d, "btnCancel");
        });
        QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        trigger(dayMenu(), "actImportDays");
        QVERIFY(!seen.rows.isEmpty());
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestImportDialog)
#include "test_importdialog.moc"
