/*
 * Exercises the main window's backup, restore and compaction buttons, and its start-up handling of
 * Jet, damaged and read-only database files, through mouse clicks, key presses and scripted
 * answers. A test prepares db.mdb in a temporary folder, queues its answers in a prompter and
 * builds TFormMain; the boxes recorded by the prompter, the files on disk and dumps of the tables
 * then show what happened. Start-up questions are asked inside the window's constructor, so their
 * answers must be queued before it is built. Byte comparisons prove that a file was left alone,
 * while table dumps prove that the same data came back in another file.
 */
#include "daily/daywindow.h"
#include "data/database.h"
#include "data/fonts.h"
#include "maint/jetimport.h"
#include "maint/maintenance.h"
#include "scriptedprompter.h"
#include "shell/formmain.h"
#include "shell/translations.h"
#include "tempdb.h"
#include "testfiles.h"
#include "widgets/reviewdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds the button by its object name and sends it a real mouse click, so the signal wiring is
// tested too. A QVERIFY2 that fails here returns from this helper alone: the failure is recorded,
// but the calling test goes on. Callers read the results straight after the call, without waiting
// for events.
void click(TFormMain &w, const char *button) {
    auto *b = w.findChild<QToolButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// A temporary table lives only as long as the connection: it tells whether the
// connection was closed in between.
void markConnection(TFormMain &w) {
    // The table lives in SQLite's separate temp database, so the mark does not change the bytes of
    // db.mdb that a test may compare afterwards.
    w.database().exec(QStringLiteral("create temp table probe (x integer)"));
}
// Counts rows in the probe table and takes an exception to mean that the table went away with its
// connection. A closed database may land in the same catch, so tests that expect a reopened
// connection check isOpen() as well.
bool sameConnection(TFormMain &w) {
    try {
        w.database().exec(QStringLiteral("select count(*) from temp.probe"));
        return true;
    } catch (...) {
        return false;
    }
}

// Damages db.mdb the way a clerk's disk might: the first page's count of
// tables zeroed, or an index that no longer matches its table.
void damage(const QString &file, const QString &how) {
    // The two kinds of damage: this name selects the header edit, and any other value, such as
    // "index", falls through to breakDayIndex.
    if (how == QLatin1String("list of tables lost")) {
        QByteArray bytes = fileBytes(file);
        // SQLite's file header takes the first 100 bytes, and the header of the first page's tree
        // follows it: page type at offset 0, a two-byte cell count at offset 3. That gives 100 for
        // the type and 103 and 104 for the count. Type 0x05 is an interior table page and 0x0d a
        // leaf, so the root is turned into an empty leaf.
        bytes[103] = 0; // the number of cells on the first page (the list of tables)
        bytes[104] = 0;
        // A list of tables longer than the first page has its root there, pointing to
        // the pages that hold it: the root becomes a page that holds nothing.
        if (quint8(bytes[100]) == 0x05)
            bytes[100] = 0x0d;
        writeFile(file, bytes);
        return;
    }
    breakDayIndex(file);
}

// The scripted boxes, but the review as a person meets it: the real window,
// driven by the keys of `keys` once it is shown.
class RealReviews : public ScriptedPrompter {
public:
    // Must be set before a review can open, since calling an empty std::function throws. It runs
    // while the dialog is modal and has to end with a key that closes it.
    std::function<void(ReviewDialog *)> keys;
    // Records the review as the scripted version would, then asks the real dialog. The result
    // comes from the keys pressed, so a test queues no answer for the review itself.
    QMessageBox::StandardButton review(QWidget *parent, const Review &r) override {
        reviews.append(r);
        // The timer is queued before the dialog opens because the call below blocks until the
        // dialog closes. It fires inside the dialog's own event loop, when the dialog is already
        // the active modal widget.
        QTimer::singleShot(0, [this] {
            auto *d = qobject_cast<ReviewDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            keys(d);
        });
        WidgetPrompter real;
        return real.review(parent, r);
    }
};

// The status line of the staff page for n workers. The sample data has 3 workers, so
// staffStatus(3) also shows that the sample rows are the ones loaded.
QString staffStatus(int n) {
    return QStringLiteral("进入员工管理界面，共有员工%1人。").arg(n);
}

} // namespace

// Each test works on its own TempDb and, where it needs a place for backups, its own
// QTemporaryDir, so no files carry over between tests. Tests that read Jet files skip themselves
// when JetImport is not available.
class TestMaintToolbar : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the windows are built with the fonts already in place.
    void initTestCase() { Fonts::install(); }

    // A full round trip: dump the rows, back up, change both tables, restore, and expect the first
    // dump again.
    void backupThenRestoreBringsTheDataBack() {
        TempDb t;
        fillSample(t);
        // Dumped while the test's own connection is still open; the rows are the yardstick for
        // both the backup and the restored database.
        const QStringList saved = dumpTables(t.db());
        // The test lets go of db.mdb before the window opens it, so its own connection is not in
        // the way when the buttons work on the file.
        t.closeDb();
        QTemporaryDir out;
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // The name is given without a suffix on purpose: "monday" has to arrive on disk as
        // monday.gzbk, which the checks below look for.
        p.answerFile(out.filePath(QStringLiteral("monday")));
        click(w, "btnBack");
        // The dialog suggests a dated name; the notice says where the backup went.
        QCOMPARE(p.suggestedNames,
                 QStringList{QStringLiteral("工资备份%1.gzbk").arg(QDate::currentDate().toString(Qt::ISODate))});
        // File dialogs are recorded along with the message boxes, the dialog by its filter. The
        // first text is therefore "*.gzbk" and the second the notice.
        QCOMPARE(p.texts(),
                 (QStringList{QStringLiteral("*.gzbk"),
                              QStringLiteral("备份完成\n备份文件：%1")
                                  .arg(QDir::toNativeSeparators(out.filePath(QStringLiteral("monday.gzbk"))))}));
        QCOMPARE(p.shown[0].kind, QStringLiteral("save"));
        QCOMPARE(p.shown[1].kind, QStringLiteral("notice"));
        // An exact listing, so a temporary file left beside the backup would fail here.
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("monday.gzbk")});
        QCOMPARE(dumpFile(out.filePath(QStringLiteral("monday.gzbk"))), saved);
        QVERIFY(w.database().isOpen());

        // Later work, then back to the backup from another page.
        w.database().exec(QStringLiteral("insert into worker (id, name_worker, class_worker) values (?, ?, ?)"),
                          {7, QStringLiteral("新来的"), 0});
        // With the worker added above, both tables now differ from the backup: staff has gone from
        // 3 to 4 and salary has lost a row. The restore must undo both changes.
        w.database().exec(QStringLiteral("delete from salary where id = ?"), {2});
        // Leaves the staff page, so that finding it current after the restore proves that the
        // restore switched to it.
        w.SpeedButton3Click();
        QCOMPARE(w.currentPage(), TFormMain::Page::Settlement);
        // Forgets the boxes of the backup, so the indexes below count from the restore's file
        // dialog.
        p.clear();
        p.answerFile(out.filePath(QStringLiteral("monday.gzbk")));
        p.answer(QMessageBox::Yes);
        click(w, "btnRe");
        // The file dialog, the confirmation and the completion notice. The notice is checked apart
        // from the others because it contains a file name not known in advance.
        QCOMPARE(p.texts().size(), 3);
        QCOMPARE(p.texts().mid(0, 2),
                 (QStringList{QStringLiteral("*.gzbk"), QStringLiteral("确实要恢复回以往数据吗")}));
        // The notice names the file that keeps the data from before the restore.
        const QStringList kept = QDir(t.dir()).entryList({QStringLiteral("db.mdb.before-restore-*")});
        // The end of the kept file's name varies, so it is found by pattern; exactly one may exist
        // after one restore.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(p.shown[2].kind, QStringLiteral("notice"));
        QCOMPARE(p.shown[2].text, QStringLiteral("恢复完成\n恢复前的数据保留在文件 %1 中。")
                                      .arg(QDir::toNativeSeparators(QDir(t.dir()).filePath(kept[0]))));
        QCOMPARE(p.shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(p.unexpected, 0);
        QCOMPARE(w.currentPage(), TFormMain::Page::Staff);
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->isChecked());
        QCOMPARE(w.statusText(), staffStatus(3));
        // Read through the window's own connection, which shows that the window works on the
        // restored file and not on the one set aside.
        QCOMPARE(dumpTables(w.database()), saved);
    }

    void existingBackupIsReplacedOnlyOnYes_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(QMessageBox::No);
        QTest::newRow("Yes") << int(QMessageBox::Yes);
    }
    // The target already exists and holds plain text, not a backup. No must leave it byte for
    // byte, and Yes must replace it without needing to read it as a backup.
    void existingBackupIsReplacedOnlyOnYes() {
        QFETCH(int, answer);
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("x.gzbk"));
        writeFile(target, "older");
        ScriptedPrompter p;
        TFormMain w;
        markConnection(w);
        p.answerFile(target);
        p.answer(QMessageBox::StandardButton(answer));
        click(w, "btnBack");
        // Guards the index 1 used below: without a second box the test stops here instead of
        // reading past the end of the list.
        QVERIFY(p.shown.size() >= 2);
        QCOMPARE(p.shown[1].kind, QStringLiteral("question"));
        QCOMPARE(p.shown[1].text, QStringLiteral("是否覆盖原有文件"));
        QCOMPARE(p.shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
        // On No the file dialog and the question are the only boxes. The surviving probe table
        // shows that the question was settled before the connection was closed for the file step.
        if (answer == QMessageBox::No) {
            QCOMPARE(p.shown.size(), 2);
            QCOMPARE(fileBytes(target), QByteArray("older"));
            QVERIFY(sameConnection(w));
        } else {
            QCOMPARE(p.texts(QStringLiteral("notice")),
                     QStringList{QStringLiteral("备份完成\n备份文件：%1").arg(QDir::toNativeSeparators(target))});
            // The target can be read as a database and holds the same rows as db.mdb, so nothing
            // of the older text remains.
            QCOMPARE(dumpFile(target), dumpFile(t.file()));
            QVERIFY(w.database().isOpen());
        }
        // Holds for both answers: neither a refusal nor a replacement leaves a second file in the
        // folder.
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("x.gzbk")});
    }

    void cancelledOrDeclinedDoesNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("pickFile");
        QTest::newRow("backup dialog cancelled") << "btnBack" << false;
        QTest::newRow("restore dialog cancelled") << "btnRe" << false;
        QTest::newRow("restore answered No") << "btnRe" << true;
    }
    // Covers the ways of backing out of a command. Afterwards the connection, the page, the bytes
    // of db.mdb and its folder must be as they were, with neither a notice nor an error shown.
    void cancelledOrDeclinedDoesNothing() {
        QFETCH(QString, button);
        QFETCH(bool, pickFile);
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        const QString other = out.filePath(QStringLiteral("other.gzbk"));
        // Made while the workers still exist. The delete below makes the database differ from this
        // backup, so a restore that ran in spite of the No would show in the bytes.
        Maintenance::backup(t.file(), other);
        ScriptedPrompter p;
        TFormMain w;
        // A completed restore ends on the staff page, so starting from the day page makes an
        // unwanted one visible.
        w.SpeedButton2Click();
        markConnection(w);
        w.database().exec(QStringLiteral("delete from worker"));
        const QByteArray current = fileBytes(t.file());
        // An empty name stands for a cancelled dialog. No question follows it, so the No below is
        // queued just for the row that picks a file.
        p.answerFile(pickFile ? other : QString());
        if (pickFile)
            p.answer(QMessageBox::No);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid throughout the click.
        click(w, button.toLatin1().constData());
        QVERIFY(sameConnection(w));
        QCOMPARE(w.currentPage(), TFormMain::Page::Day);
        QCOMPARE(p.texts(QStringLiteral("notice")), QStringList());
        QCOMPARE(p.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(fileBytes(t.file()), current);
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
    }

    // The chosen file has the right suffix but holds plain text. The user has already said Yes, so
    // it is the content check that must stop the restore before db.mdb is touched.
    void failedRestoreSaysWhatAndKeepsWorking() {
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        const QString text = out.filePath(QStringLiteral("notes.gzbk"));
        writeFile(text, "这不是备份\n");
        ScriptedPrompter p;
        TFormMain w;
        w.SpeedButton2Click();
        // Read after the window has opened the database, so the comparison covers the restore and
        // not the start-up.
        const QByteArray current = fileBytes(t.file());
        p.answerFile(text);
        p.answer(QMessageBox::Yes);
        click(w, "btnRe");
        QCOMPARE(p.texts(QStringLiteral("notice")), QStringList());
        const QStringList errors = p.texts(QStringLiteral("error"));
        // One error box, which must name both the chosen file and the reason it was refused.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QDir::toNativeSeparators(text)), qPrintable(errors[0]));
        QVERIFY2(errors[0].contains(QStringLiteral("不是本程序的数据库备份")), qPrintable(errors[0]));
        QCOMPARE(fileBytes(t.file()), current);
        // The failed restore must leave a usable connection with the 3 sample workers, and the
        // user on the page they were on.
        QVERIFY(w.database().isOpen());
        QCOMPARE(w.database().scalar(QStringLiteral("select count(*) from worker")).toInt(), 3);
        QCOMPARE(w.currentPage(), TFormMain::Page::Day);
    }

    // Gives the compaction something to gain: 3000 workers are added and deleted again. SQLite
    // normally keeps the freed pages in the file, so the file stays large until it is compacted.
    void compactionFromTheToolBar() {
        TempDb t;
        fillSample(t);
        // One transaction around the inserts means one commit instead of 3000, which keeps the
        // test quick.
        t.db().transaction([&] {
            for (int i = 0; i < 3000; ++i)
                t.addWorker(100 + i, QStringLiteral("临时工%1").arg(i));
        });
        // The added ids run from 100 to 3099, so this removes them all and leaves the 3 sample
        // workers.
        t.db().exec(QStringLiteral("delete from worker where id >= 100"));
        const QStringList rows = dumpTables(t.db());
        t.closeDb();
        // Measured after the connection is closed, when the deletes have reached the file.
        const qint64 before = QFileInfo(t.file()).size();
        // A leftover under the compaction's own temporary name. It must not stand in the way of
        // the new run, and the folder listing at the end shows that it is gone.
        writeFile(Maintenance::compactTempName(t.file()), "stale");
        ScriptedPrompter p;
        TFormMain w;
        markConnection(w);
        click(w, "btnZip");
        QCOMPARE(p.texts(), QStringList{QStringLiteral("数据压缩优化完成")});
        QVERIFY(!sameConnection(w)); // closed around the file step
        QVERIFY(w.database().isOpen());
        QCOMPARE(w.statusText(), staffStatus(3));
        QCOMPARE(dumpTables(w.database()), rows);
        QVERIFY(QFileInfo(t.file()).size() < before);
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
    }

    // The connection is opened again after a backup or a compaction, which
    // reloads the staff list: the status bar keeps the word of the page showing.
    void statusBarKeepsThePageShowing_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("command");
        // Three pages times two commands give six rows, each named after its pair, such as
        // "SpeedButton1, btnZip".
        for (const char *page : {"SpeedButton1", "SpeedButton2", "SpeedButton3"})
            for (const char *command : {"btnBack", "btnZip"})
                QTest::addRow("%s, %s", page, command) << page << command;
    }
    void statusBarKeepsThePageShowing() {
        QFETCH(QString, page);
        QFETCH(QString, command);
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.dayPage()->dtp1()->setDate(QDate(2012, 5, 24));
        click(w, page.toLatin1().constData());
        // The exact text before the command, compared again at the end.
        const QString shown = w.statusText();
        // Makes sure the recorded text really belongs to the chosen page. Without this check a
        // status bar that stayed empty or wrong throughout would also count as unchanged.
        QVERIFY2(shown.startsWith(page == QLatin1String("SpeedButton1") ? QStringLiteral("进入员工管理界面")
                                  : page == QLatin1String("SpeedButton2") ? QStringLiteral("进入日常工资录入界面")
                                                                          : QStringLiteral("进入结算打印界面")),
                 qPrintable(shown));
        markConnection(w);
        // Compaction asks for no file, so a name is queued for the backup alone.
        if (command == QLatin1String("btnBack"))
            p.answerFile(out.filePath(QStringLiteral("week")));
        click(w, command.toLatin1().constData());
        QCOMPARE(p.texts(QStringLiteral("error")), QStringList());
        // One completion notice shows that the command really ran; an unchanged status bar would
        // mean nothing if it had not.
        QCOMPARE(p.texts(QStringLiteral("notice")).size(), 1);
        QVERIFY(!sameConnection(w)); // opened again
        QCOMPARE(w.statusText(), shown);
    }

    // The overwrite is confirmed, but the folder cannot be written. The older backup must survive
    // byte for byte and the window must go on working.
    void backupOntoReadOnlyPlaceFailsWithAMessage() {
        TempDb t;
        fillSample(t);
        t.closeDb();
        ReadOnlyPlace::openUp(t.dir());
        ReadOnlyPlace::openUp(t.file());
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("week.gzbk"));
        writeFile(target, "older backup");
        ScriptedPrompter p;
        TFormMain w;
        {
            // The inner block limits ro to the click and the check that the database is open
            // again. The files are examined after its destructor has run.
            ReadOnlyPlace ro(out.path());
            p.answerFile(target);
            // Agrees to the overwrite, so that the command gets as far as writing and fails there.
            p.answer(QMessageBox::Yes);
            click(w, "btnBack");
            QVERIFY(w.database().isOpen());
        }
        QCOMPARE(p.texts(QStringLiteral("notice")), QStringList());
        const QStringList errors = p.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QDir::toNativeSeparators(target)), qPrintable(errors[0]));
        QCOMPARE(fileBytes(target), QByteArray("older backup"));
        // The failed attempt may not leave a partly written file beside the old backup.
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("week.gzbk")});
        QCOMPARE(w.statusText(), staffStatus(3));
    }
    // The offer, then what was read for the user to check against the paper:
    // nothing replaces db.mdb until they say the figures are theirs.
    void startUpOffersToConvertAJetFile_data() {
        QTest::addColumn<QString>("file");
        // In the order the boxes appear: first the offer to convert, then the review. A row with
        // one answer expects no review.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("outcome");
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        QTest::newRow("Yes, figures confirmed") << "sample.mdb" << QList<int>{yes, yes} << "converted";
        QTest::newRow("No") << "sample.mdb" << QList<int>{no} << "declined";
        QTest::newRow("Yes, figures not confirmed") << "sample.mdb" << QList<int>{yes, no} << "declined";
        QTest::newRow("Yes, review closed by Esc")
            << "sample.mdb" << QList<int>{yes, int(QMessageBox::Cancel)} << "declined";
        // Yes to the offer is the only answer here, because the missing column ends the conversion
        // before there is anything to review.
        QTest::newRow("Yes, column missing") << "no-day.mdb" << QList<int>{yes} << "refused";
        QTest::newRow("wages not price × quantity, converted anyway")
            << "review.mdb" << QList<int>{yes, yes} << "converted";
        QTest::newRow("wages not price × quantity, stopped") << "review.mdb" << QList<int>{yes, no} << "declined";
    }
    // Puts a Jet file where db.mdb should be and lets the window's constructor hold the whole
    // conversation. The outcome column selects the checks: converted returns early, while declined
    // and refused share the closing ones.
    void startUpOffersToConvertAJetFile() {
        QFETCH(QString, file);
        QFETCH(QList<int>, answers);
        QFETCH(QString, outcome);
        if (!JetImport::available())
            QSKIP("built without libmdb");
        TempDb t;
        t.closeDb();
        // Kept to prove that the original survives: under its kept name after a conversion, or
        // still as db.mdb when nothing was converted.
        const QByteArray jet = fileBytes(jetFixture(file.toLatin1().constData()));
        writeFile(t.file(), jet);
        ScriptedPrompter p;
        for (int a : answers)
            p.answer(QMessageBox::StandardButton(a));
        // The questions, the review and the conversion all take place inside this constructor, so
        // everything after this line looks at a finished result.
        TFormMain w;
        // Every queued answer must have been used. Had the review not appeared, its answer would
        // still be waiting here.
        QCOMPARE(p.pending(), 0);
        QVERIFY(!p.shown.isEmpty());
        QCOMPARE(p.shown[0].kind, QStringLiteral("question"));
        QVERIFY2(p.shown[0].text.contains(QStringLiteral("db.mdb.jet")), qPrintable(p.shown[0].text));
        QCOMPARE(p.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        const QStringList notices = p.texts(QStringLiteral("notice"));
        const QStringList errors = p.texts(QStringLiteral("error"));
        // A second answer means that the review was reached; the rows with one answer stop before
        // it.
        if (answers.size() > 1) {
            QCOMPARE(p.reviews.size(), 1);
            const Prompter::Review &r = p.reviews[0];
            QCOMPARE(p.shown[1].kind, QStringLiteral("review"));
            QCOMPARE(r.buttons, QMessageBox::Yes | QMessageBox::No);
            QVERIFY2(r.text.contains(QDir::toNativeSeparators(t.file())), qPrintable(r.text));
            QVERIFY2(r.text.contains(QStringLiteral("还没有替换任何文件")), qPrintable(r.text));
            QCOMPARE(r.tables[0].headers, (QStringList{"月份", "天数", "人数", "工资合计", "奖励合计", "扣罚合计"}));
            if (file == QLatin1String("sample.mdb")) {
                QVERIFY2(r.text.contains(QStringLiteral("salary 120 条")), qPrintable(r.text));
                QCOMPARE(r.tables.size(), 1);
                // The last row sums the months: 31 + 28 + 31 + 30 = 120 days, and 1482.50 +
                // 1270.50 + 1417.00 + 1384.00 = 5554.00 in wages. The head count stays blank
                // there, since the same people return each month and adding them up would mean
                // nothing.
                QCOMPARE(r.tables[0].rows, (QList<QStringList>{{"2023年1月", "31", "4", "1482.50", "0.00", "0.00"},
                                                               {"2023年2月", "28", "4", "1270.50", "500.00", "-123.45"},
                                                               {"2023年3月", "31", "4", "1417.00", "0.40", "0.00"},
                                                               {"2023年4月", "30", "4", "1384.00", "0.00", "0.00"},
                                                               {"合计", "120", "", "5554.00", "500.40", "-123.45"}}));
                // With no doubtful rows to look at, Enter accepts the figures.
                QCOMPARE(r.defaultButton, QMessageBox::Yes);
            } else {
                QVERIFY2(r.text.contains(QStringLiteral("员工表中没有的员工（编号 9）")), qPrintable(r.text));
                // The doubtful rows add a second table after the monthly totals.
                QCOMPARE(r.tables.size(), 2);
                QCOMPARE(r.tables[0].rows.last(), (QStringList{"合计", "6", "", "453.89", "150.01", "-25.50"}));
                QVERIFY2(r.tables[1].caption.startsWith(QStringLiteral("以下 3 行计件工资的今日工资不等于单价×工作量")),
                         qPrintable(r.tables[1].caption));
                // The last two columns are price times quantity and the wage as stored: 2.5 × 8 =
                // 20 against 29.5, 4 × 5 = 20 against an empty wage, 1.5 × 2 = 3 against 3.5. An
                // empty wage thus counts as a mismatch, and a worker missing from the staff table
                // is shown by number.
                QCOMPARE(r.tables[1].rows,
                         (QList<QStringList>{{"张三", "2023/1/4", "件", "2.5", "8", "20", "29.5"},
                                             {"李四", "2023/2/1", "件", "4", "5", "20", "（空）"},
                                             {"编号 9（员工表中没有）", "2023/2/2", "件", "1.5", "2", "3", "3.5"}}));
                // Named rows are the likeliest damage: Enter does not convert them.
                QCOMPARE(r.defaultButton, QMessageBox::No);
            }
            QVERIFY2(r.question.contains(QStringLiteral("是：")) && r.question.contains(QStringLiteral("否：不转换")),
                     qPrintable(r.question));
        }
        // After a conversion db.mdb is an SQLite file, the Jet original lies beside it unchanged,
        // and the window is open on the new data.
        if (outcome == QLatin1String("converted")) {
            QCOMPARE(errors, QStringList());
            QCOMPARE(notices.size(), 1);
            if (file == QLatin1String("sample.mdb")) {
                QVERIFY2(notices[0].contains(QStringLiteral("worker：4 条\nsalary：120 条\nJK：3 条")),
                         qPrintable(notices[0]));
                QCOMPARE(w.statusText(), staffStatus(4));
            }
            QVERIFY(w.database().isOpen());
            QCOMPARE(fileBytes(JetImport::keptName(t.file())), jet);
            QCOMPARE(Database::inspect(t.file()), Database::FileKind::Sqlite);
            QVERIFY(!w.progressBar()->isVisible());
            // Just these two files: the conversion leaves no working file behind.
            QCOMPARE(filesIn(t.dir()), (QStringList{"db.mdb", "db.mdb.jet"}));
            // The stored 29.5 is carried over although price times quantity gives 20: the review
            // points such rows out, but the conversion does not recalculate them.
            if (file == QLatin1String("review.mdb")) // named rows stay as they were read
                QCOMPARE(
                    w.database().scalar(QStringLiteral("select salary_day from salary where rowid = 3")).toDouble(),
                    29.5);
            return;
        }
        if (outcome == QLatin1String("declined")) {
            // As many boxes as answers, so declining is not followed by a further message.
            QCOMPARE(p.shown.size(), answers.size());
            QCOMPARE(notices, QStringList());
            QCOMPARE(errors, QStringList());
        } else {
            QCOMPARE(notices, QStringList());
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].contains(QStringLiteral("数据表 salary 缺少列 day")), qPrintable(errors[0]));
        }
        // Shared by declined and refused: db.mdb is still a Jet file, so the window stays without
        // a database.
        QVERIFY(!w.database().isOpen());
        QVERIFY(!w.progressBar()->isVisible());
        // A null override cursor means that no busy cursor was left set when the conversion ended
        // early.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(fileBytes(t.file()), jet);
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
    }

    // The review window by keyboard alone: the focus on the default button
    // (否 when rows are named), Tab into the tables, which scroll by keys and
    // let Enter through to the default button, mnemonics and Esc.
    void reviewWindowByKeyboard_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("converted");
        QTest::newRow("Enter, no rows named") << "sample.mdb"
                                              << "Enter" << true;
        QTest::newRow("Enter, rows named") << "review.mdb"
                                           << "Enter" << false;
        QTest::newRow("Alt+Y, rows named") << "review.mdb"
                                           << "Alt+Y" << true;
        QTest::newRow("Esc") << "sample.mdb"
                             << "Esc" << false;
        QTest::newRow("Tab, PageDown, Enter in the table") << "review.mdb"
                                                           << "table" << false;
    }
    // Here the review is the real dialog, and what the keys did is judged by the kind of file
    // db.mdb is afterwards.
    void reviewWindowByKeyboard() {
        QFETCH(QString, file);
        QFETCH(QString, keys);
        QFETCH(bool, converted);
        if (!JetImport::available())
            QSKIP("built without libmdb");
        // The Chinese button text can be expected only if the translations were installed, so the
        // result is kept for that check.
        const bool chinese = Translations::install();
        TempDb t;
        t.closeDb();
        const QByteArray jet = fileBytes(jetFixture(file.toLatin1().constData()));
        writeFile(t.file(), jet);
        RealReviews p;
        // Answers the offer to convert; the review that follows is answered by the keys.
        p.answer(QMessageBox::Yes);
        // Set on the last line of the lambda. A failed check in there returns from the lambda
        // alone, and a review that never opens does not call it, so the test checks this flag once
        // the window is built.
        bool driven = false;
        // Captures by reference safely, as it runs while the TFormMain below is being constructed
        // and the locals are still alive.
        p.keys = [&](ReviewDialog *d) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            QCOMPARE(d->windowTitle(), QStringLiteral("核对转换的数据"));
            const bool named = file == QLatin1String("review.mdb");
            QCOMPARE(d->tables().size(), named ? 2 : 1);
            auto *box = d->findChild<QDialogButtonBox *>();
            QPushButton *yes = box->button(QDialogButtonBox::Yes);
            QPushButton *no = box->button(QDialogButtonBox::No);
            // The button that must hold the focus and be the default: No when doubtful rows are
            // listed, otherwise Yes.
            QPushButton *first = named ? no : yes;
            QCOMPARE(d->focusWidget(), first);
            QVERIFY(first->isDefault());
            if (chinese)
                QCOMPARE(yes->text(), QStringLiteral("是(&Y)"));
            // Every table shows whole in width; the month table shows every month.
            for (QTableWidget *table : d->tables())
                QVERIFY2(table->horizontalScrollBar()->maximum() == 0, qPrintable(table->accessibleName()));
            QCOMPARE(d->tables()[0]->accessibleName(), QStringLiteral("每月合计"));
            if (keys == QLatin1String("Enter")) {
                QTest::keyClick(d->focusWidget(), Qt::Key_Return);
            } else if (keys == QLatin1String("Alt+Y")) {
                QTest::keyClick(d->focusWidget(), Qt::Key_Y, Qt::AltModifier);
            } else if (keys == QLatin1String("Esc")) {
                QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
            } else {
                // Tab goes round the buttons and the tables, never into a table's cells.
                QTableWidget *months = d->tables()[0];
                // Six presses at most, so a table that Tab cannot reach fails the comparison below
                // instead of looping for ever.
                for (int i = 0; i < 6 && d->focusWidget() != months; ++i)
                    QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
                QCOMPARE(d->focusWidget(), months);
                QTest::keyClick(months, Qt::Key_PageDown);
                // PageDown has to move the current row, which shows that the table can be scrolled
                // without the mouse.
                QVERIFY(months->currentRow() > 0);
                // Tab must leave the table at once instead of moving to the next cell, and Backtab
                // must lead back into it.
                QTest::keyClick(months, Qt::Key_Tab);
                QVERIFY(d->focusWidget() != months);
                QTest::keyClick(d->focusWidget(), Qt::Key_Backtab);
                QCOMPARE(d->focusWidget(), months);
                // Return pressed inside the table has to reach the default button. For review.mdb
                // that is No, so this row expects no conversion.
                QTest::keyClick(months, Qt::Key_Return);
            }
            driven = true;
        };
        TFormMain w;
        QVERIFY(driven);
        QCOMPARE(p.reviews.size(), 1);
        QCOMPARE(p.texts(QStringLiteral("error")), QStringList());
        // The file itself tells which button the keys pressed: SQLite after Yes, still Jet after
        // No or Esc.
        QCOMPARE(Database::inspect(t.file()), converted ? Database::FileKind::Sqlite : Database::FileKind::Jet);
        if (converted) {
            QCOMPARE(fileBytes(JetImport::keptName(t.file())), jet);
        } else {
            QCOMPARE(fileBytes(t.file()), jet);
            QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
        }
    }

    // A damaged db.mdb is said to be damaged and left byte for byte as it was;
    // the user may restore a backup over it.
    void startUpNeverWritesIntoADamagedFile_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("restore");
        QTest::newRow("list of tables lost") << "list of tables lost" << false;
        QTest::newRow("index not matching its table") << "index" << false;
        QTest::newRow("list of tables lost, backup restored") << "list of tables lost" << true;
    }
    // Damages a database that has a good backup, then starts the window. On No the file must stay
    // as it is; on Yes the backup takes its place and the damaged file is kept.
    void startUpNeverWritesIntoADamagedFile() {
        QFETCH(QString, how);
        QFETCH(bool, restore);
        TempDb t;
        fillSample(t);
        const QStringList rows = dumpTables(t.db());
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("monday.gzbk"));
        // Made before the damage, so the backup holds the whole rows recorded above.
        Maintenance::backup(t.file(), backup);
        damage(t.file(), how);
        const QByteArray damaged = fileBytes(t.file());
        ScriptedPrompter p;
        // The first answer is to the start-up question, where Yes leads on to the restore. That
        // needs two more, in this order: the file, then the confirmation. All are queued before
        // the window is built, because it asks them in its constructor.
        p.answer(restore ? QMessageBox::Yes : QMessageBox::No);
        if (restore) {
            p.answerFile(backup);
            p.answer(QMessageBox::Yes);
        }
        TFormMain w;
        QVERIFY(!p.shown.isEmpty());
        QCOMPARE(p.shown[0].kind, QStringLiteral("question"));
        const QString said = p.shown[0].text;
        // The message must name the file, say that it is damaged and has been left as it was, and
        // mention restoring.
        QVERIFY2(said.contains(QDir::toNativeSeparators(t.file())) && said.contains(QStringLiteral("已损坏")) &&
                     said.contains(QStringLiteral("保持原样")) && said.contains(QStringLiteral("恢复")),
                 qPrintable(said));
        // Declined: the question is the single box, the database stays closed, and the damaged
        // bytes are neither changed nor joined by another file.
        if (!restore) {
            QCOMPARE(p.shown.size(), 1);
            QVERIFY(!w.database().isOpen());
            QCOMPARE(fileBytes(t.file()), damaged);
            QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
            return;
        }
        QVERIFY(w.database().isOpen());
        QCOMPARE(dumpTables(w.database()), rows);
        QCOMPARE(p.texts(QStringLiteral("error")), QStringList());
        const QStringList kept = QDir(t.dir()).entryList({QStringLiteral("db.mdb.before-restore-*")});
        QCOMPARE(kept.size(), 1);
        // Even the damaged file is set aside unchanged, so nothing that might still be read from
        // it is lost by the restore.
        QCOMPARE(fileBytes(QDir(t.dir()).filePath(kept[0])), damaged);
    }

    // A db.mdb its owner made read-only, in a folder others may write: the
    // program opens it read-only and neither compacts nor restores it, which
    // would replace it by a file of another owner.
    void readOnlyDatabaseIsNeitherCompactedNorRestored_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("压缩") << "btnZip";
        QTest::newRow("恢复") << "btnRe";
    }
    // Runs each replacing command against a file without write permission. The command must end in
    // one error, with the same file still in place.
    void readOnlyDatabaseIsNeitherCompactedNorRestored() {
        QFETCH(QString, button);
        TempDb t;
        fillSample(t);
        t.closeDb();
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("monday.gzbk"));
        Maintenance::backup(t.file(), backup);
        ReadOnlyPlace::openUp(out.path());
        ReadOnlyPlace::openUp(backup);
        ReadOnlyPlace::openUp(t.dir());
        QVERIFY(QFile::setPermissions(t.file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The inode, owner and mode are noted as well as the bytes. A file swapped in by renaming
        // could hold identical bytes, but it would have another inode.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(t.file()).constData(), &before), 0);
        const QByteArray bytes = fileBytes(t.file());
        ScriptedPrompter p;
        {
            // Permission bits do not hold back root, hence the ordinary user around the window.
            // Locals are destroyed in reverse order, so the window closes before user ends, and
            // the files are examined after both.
            OrdinaryUser user;
            TFormMain w;
            QCOMPARE(p.texts(QStringLiteral("notice")).size(), 1); // opened read-only, and said so
            QVERIFY(w.database().isOpen());
            click(w, button.toLatin1().constData());
        }
        // The error must name the file and give its read-only opening as the reason.
        const QStringList errors = p.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("以只读方式打开")) &&
                     errors[0].contains(QDir::toNativeSeparators(t.file())),
                 qPrintable(errors[0]));
        QCOMPARE(p.texts(QStringLiteral("notice")).size(), 1); // no completion notice
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(t.file()).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(fileBytes(t.file()), bytes);
        QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
    }

    // A Jet backup is converted and shown for checking before it replaces the data.
    void restoreOfAJetBackupFromTheToolBar_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("figures confirmed") << true;
        QTest::newRow("figures not confirmed") << false;
    }
    // The current data and the backup differ in size, 3 workers against 5, so the status bar tells
    // which of them is in use after either answer.
    void restoreOfAJetBackupFromTheToolBar() {
        QFETCH(bool, confirmed);
        if (!JetImport::available())
            QSKIP("built without libmdb");
        TempDb t;
        fillSample(t);
        const QStringList before = dumpTables(t.db());
        t.closeDb();
        // The declined case compares bytes, the confirmed one compares rows with the dump taken
        // above.
        const QByteArray bytes = fileBytes(t.file());
        QTemporaryDir out;
        const QString backup = out.filePath(QStringLiteral("2012.gzbk"));
        // A Jet file under the name of a normal backup: its format has to be recognised from the
        // content, not from the suffix.
        QVERIFY(QFile::copy(jetFixture("awkward.mdb"), backup));
        ScriptedPrompter p;
        TFormMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Connected before the click, so that the progress made during the conversion is counted.
        // The bar is hidden again by the time the click returns and could not be observed then.
        QSignalSpy moved(w.progressBar(), &QProgressBar::valueChanged);
        p.answerFile(backup);
        p.answer(QMessageBox::Yes);
        // The third answer goes to the review, after the file name and the Yes to restoring.
        p.answer(confirmed ? QMessageBox::Yes : QMessageBox::No);
        click(w, "btnRe");
        QCOMPARE(p.pending(), 0);
        QCOMPARE(p.reviews.size(), 1);
        const Prompter::Review &r = p.reviews[0];
        QVERIFY2(r.text.contains(QStringLiteral("现在的数据还没有被替换")) &&
                     r.text.contains(QDir::toNativeSeparators(backup)),
                 qPrintable(r.text));
        QVERIFY2(r.question.contains(QStringLiteral("否：不恢复")), qPrintable(r.question));
        // 1700年3月, 1899年12月, 2012年5月, 9999年12月 (a reward) and the total
        QCOMPARE(r.tables[0].rows.size(), 5);
        const QStringList notices = p.texts(QStringLiteral("notice"));
        QVERIFY(moved.count() > 0);
        QVERIFY(!w.progressBar()->isVisible());
        QCOMPARE(p.texts(QStringLiteral("error")), QStringList());
        // Without confirmation the converted data is dropped: db.mdb keeps its bytes, nothing is
        // left beside it, and the 3 sample workers are still shown.
        if (!confirmed) {
            QCOMPARE(notices, QStringList());
            QCOMPARE(fileBytes(t.file()), bytes);
            QCOMPARE(filesIn(t.dir()), QStringList{QStringLiteral("db.mdb")});
            QCOMPARE(w.statusText(), staffStatus(3));
            return;
        }
        // Two notices in order: what was converted, then that the restore is complete.
        QCOMPARE(notices.size(), 2);
        QVERIFY2(notices[0].startsWith(QStringLiteral("旧格式的备份已转换")), qPrintable(notices[0]));
        QVERIFY2(notices[0].contains(QStringLiteral("salary：5 条")), qPrintable(notices[0]));
        QVERIFY2(notices[1].startsWith(QStringLiteral("恢复完成\n")), qPrintable(notices[1]));
        QCOMPARE(w.statusText(), staffStatus(5));
        const QStringList kept = QDir(t.dir()).entryList({QStringLiteral("db.mdb.before-restore-*")});
        QCOMPARE(kept.size(), 1);
        // The file set aside holds the rows from before the restore, so the user can still go back
        // to them.
        QCOMPARE(dumpFile(QDir(t.dir()).filePath(kept[0])), before);
    }

    // A restore while the day page holds unsaved edits: the desk says the data
    // was restored and offers to load the day again; edits kept on screen are
    // refused with that reason, never as another computer's change.
    void restoreWithUnsavedDayEdits_data() {
        QTest::addColumn<bool>("reload");
        QTest::newRow("reload the day") << true;
        QTest::newRow("keep the edits on screen") << false;
    }
    // Builds three states of one day: the backup, the shorter day shown on the page, and the edits
    // typed over it. The restore then changes the stored day beneath those edits.
    void restoreWithUnsavedDayEdits() {
        QFETCH(bool, reload);
        Window d;
        QTemporaryDir out;
        d.p.answerFile(out.filePath(QStringLiteral("monday")));
        click(d.w, "btnBack");
        // The day changes after the backup and is shown so: the restore takes it back.
        d.t.db().exec(QStringLiteral("delete from salary where id = ?"), {3});
        d.t.closeDb();
        // Leaving the day page and returning to it makes it show the day without the deleted row,
        // so the page and the backup now disagree.
        d.click("SpeedButton1");
        d.click("SpeedButton2");
        d.clickCell(0, Quantity);
        d.type(QStringLiteral("7"));
        d.key(Qt::Key_Return);
        // The rest of the test depends on there being unsaved edits; without them the second
        // question would not be asked.
        QVERIFY(d.page()->isUnsaved());

        d.p.clear();
        d.p.answerFile(out.filePath(QStringLiteral("monday.gzbk")));
        d.p.answer(QMessageBox::Yes); // restore
        // Answers the offer to load the day again, which comes after the restore has been
        // confirmed.
        d.p.answer(reload ? QMessageBox::Yes : QMessageBox::No);
        click(d.w, "btnRe");
        const QStringList questions = d.p.texts(QStringLiteral("question"));
        // The confirmation of the restore, then the offer to reload, which must give the restore
        // as its reason.
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions[1].startsWith(QStringLiteral("数据已从备份恢复")), qPrintable(questions[1]));
        QVERIFY(d.p.lastText().startsWith(QStringLiteral("恢复完成")));
        QCOMPARE(d.p.unexpected, 0);
        // After a reload the edits are gone and the window goes to the staff page, as it does
        // after any other restore from the button.
        if (reload) {
            QVERIFY(!d.page()->isUnsaved());
            QCOMPARE(d.w.currentPage(), TFormMain::Page::Staff);
            return;
        }
        // With the edits kept, the window stays on the day page, where the user can still see
        // them.
        QCOMPARE(d.w.currentPage(), TFormMain::Page::Day);
        QVERIFY(d.page()->isUnsaved());
        d.p.clear();
        d.p.answer(QMessageBox::No); // the day wage kept as typed
        d.p.answer(QMessageBox::No);
        // The save must be refused: the edits were made on a day that the restore has since
        // replaced.
        d.click("btnSave");
        QVERIFY2(d.p.lastText().startsWith(QStringLiteral("数据已从备份恢复")), qPrintable(d.p.lastText()));
        QVERIFY(!d.p.lastText().contains(QStringLiteral("另一台电脑")));
        // The refusal leaves the edits unsaved on the page; they are neither written nor thrown
        // away.
        QVERIFY(d.page()->isUnsaved());
        QCOMPARE(d.p.unexpected, 0);
    }
};

// Supplies main() with a QApplication and runs the private slots. The class uses Q_OBJECT inside a
// .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestMaintToolbar)
#include "test_maint_toolbar.moc"
