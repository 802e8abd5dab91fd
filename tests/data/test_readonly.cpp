// A db.mdb that cannot be written (on a CD, a locked share, a colleague's
// backup made read-only): read into memory, brought up to date there, shown,
// settled and printed from; never written, and a change is refused with the reason.
#include "daily/daypage.h"
#include "data/database.h"
#include "data/datapaths.h"
#include "data/dberror.h"
#include "data/fonts.h"
#include "maint/jetimport.h"
#include "maint/testfiles.h"
#include "report/openpreviews.h"
#include "report/reportpreview.h"
#include "report/reporttools.h"
#include "scriptedprompter.h"
#include "settle/settlementpage.h"
#include "shell/formmain.h"
#include "staff/staffpage.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_UNIX
#include <sys/wait.h>
#endif

using namespace ReportTools;

namespace {

// A wage file as the first release wrote it: the five tables only (temp_ffb
// still without worknum), no index, schema step 0.
void writeOldFile(const QString &path) {
    const QString name = QStringLiteral("old-file");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char *sql : {
                 "CREATE TABLE worker_class (class_id INTEGER, class_name TEXT)",
                 "CREATE TABLE worker (id INTEGER, name_worker TEXT, class_worker INTEGER)",
                 "CREATE TABLE salary (ord INTEGER, id INTEGER, unt TEXT, salary_unt REAL, worknum REAL,"
                 " salary_day REAL, day TEXT)",
                 "CREATE TABLE JK (jkid INTEGER, id INTEGER, money REAL, jkdate TEXT, expn TEXT)",
                 "CREATE TABLE temp_ffb (xu INTEGER, workername TEXT, classname TEXT, bsc REAL, jl REAL, kf REAL,"
                 " \"real\" REAL)",
                 "INSERT INTO worker_class VALUES (1, '木工')",
                 "INSERT INTO worker VALUES (1, '张三', 1), (2, '李四', 1), (3, '王五', 0)",
                 "INSERT INTO salary VALUES (20261102, 1, '件', 1.5, 10, 15, '2026-11-02'),"
                 " (20261103, 2, '月固定工资', 0, 0, 100, '2026-11-03'),"
                 " (20261104, 3, '件', 2, 21.5, 43, '2026-11-04')",
                 "INSERT INTO JK VALUES (1, 2, 10.25, '2026-11-10', '全勤')",
             })
            QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void setMode(const QString &path, mode_t mode) {
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The two places that may not be written: the data folder, or db.mdb itself.
void lockedPlaces() {
    QTest::addColumn<bool>("folderLocked");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("read-only file") << false;
}

// A data folder in a temporary folder the ordinary user may enter, set as the
// program's; file is its db.mdb.
struct DataFolder {
    QTemporaryDir root;
    QString data = root.filePath(QStringLiteral("data"));
    QString file = QDir(data).filePath(QStringLiteral("db.mdb"));
    DataFolder() {
        setMode(root.path(), 0755);
        QVERIFY(QDir().mkpath(data));
        DataPaths::setDataDir(data);
    }
};

// The program started by an ordinary user: one message, an error that holds
// each of words, no question; no database opened.
void refusedAtStart(ScriptedPrompter &p, const QStringList &words) {
    OrdinaryUser user;
    TFormMain w;
    w.show();
    QCOMPARE(p.texts(QStringLiteral("error")).size(), 1);
    for (const QString &word : words)
        QVERIFY2(p.lastText().contains(word), qPrintable(p.lastText()));
    QCOMPARE(p.shown.size(), 1);
    QCOMPARE(p.unexpected, 0);
    QVERIFY(!w.database().isOpen());
    QCOMPARE(w.staffPage()->employees().size(), 0);
}

// A writer killed in the middle of its transaction, as kill -9 or a power cut
// leaves it: the file already holds some of the new pages (a small cache spills
// them before the commit), the journal beside it what they overwrote.
#ifdef Q_OS_UNIX
void killWriterMidTransaction(const QString &file) {
    const QByteArray path = QFile::encodeName(file);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        sqlite3 *db = nullptr;
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
            ::_exit(1);
        const char *sql = "PRAGMA cache_size = 2; BEGIN;"
                          " UPDATE salary SET salary_day = salary_day + 1000;"
                          " UPDATE worker SET name_worker = 'x';"
                          " CREATE TABLE filler (x);"
                          " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                          " INSERT INTO filler SELECT randomblob(2000) FROM n;";
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(2);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status)));
}
#endif

void click(QWidget *w, const char *name) {
    auto *b = w->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The lines of a PDF that hold one worker's figures.
QStringList workerLines(const QString &pdf) {
    QStringList out;
    for (const QString &page : pdfPages(pdf, true))
        for (const QString &l : lines(page))
            if (l.contains(QStringLiteral("张三")) || l.contains(QStringLiteral("李四")) ||
                l.contains(QStringLiteral("王五")))
                out << l;
    return out;
}

} // namespace

class TestReadOnly : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    // The store itself: the copy in memory is brought up to date and read; the
    // wage tables take no change, with the reason; the file stays as it was.
    void oldFileIsUpgradedInMemoryAndNeverWritten() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        writeOldFile(file);
        setMode(file, 0444);
        const QByteArray bytes = fileBytes(file);
        {
            Database db(file);
            db.setReadOnly(true);
            db.open();
            QVERIFY(db.isReadOnly());
            QCOMPARE(db.userVersion(), Database::schemaVersion);
            QCOMPARE(Database::schemaProblem(db.handle()), QString());
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from worker_leave")).toInt(), 0);
            QCOMPARE(db.scalar(QStringLiteral("select total(salary_day) from salary")).toDouble(), 158.0);
            for (const char *sql : {"insert into salary (id, day) values (1, '2026-11-05')", "delete from JK",
                                    "update worker set name_worker = 'x'", "insert into worker_leave values (1, 'x')",
                                    "create table extra (x integer)", "drop table JK"}) {
                const QString error = errorOf([&] { db.exec(QString::fromLatin1(sql)); });
                QVERIFY2(error.contains(QStringLiteral("以只读方式打开")) && error.contains(QStringLiteral("没有保存")),
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(sql), error)));
            }
            // The payroll sheet's scratch rows stay in memory.
            db.transaction([&] {
                db.exec(QStringLiteral("delete from temp_ffb"));
                db.exec(QStringLiteral("insert into temp_ffb (xu, workername) values (1, '张三')"));
            });
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from temp_ffb")).toInt(), 1);
            QCOMPARE(db.scalar(QStringLiteral("select count(*) from salary")).toInt(), 3);
        }
        QCOMPARE(fileBytes(file), bytes);
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("db.mdb")});
    }

    // As a person finds it: an old five-table file in a folder that cannot be
    // written, or itself read-only. One notice, then the staff page, the
    // settlement and both payroll reports exported to PDF; a day's save is
    // refused with the reason; the file and its folder stay byte for byte.
    void oldFileOpensViewsAndPrintsUnchanged_data() { lockedPlaces(); }
    void oldFileOpensViewsAndPrintsUnchanged() {
        QFETCH(bool, folderLocked);
        DataFolder folder;
        const QString &data = folder.data;
        const QString &file = folder.file;
        QTemporaryDir out;
        setMode(out.path(), 0777);
        writeOldFile(file);
        setMode(file, folderLocked ? 0644 : 0444);
        setMode(data, folderLocked ? 0555 : 0777);
        const QByteArray bytes = fileBytes(file);
        const QString sheetPdf = QDir(out.path()).filePath(QStringLiteral("sheet.pdf"));
        const QString slipsPdf = QDir(out.path()).filePath(QStringLiteral("slips.pdf"));
        ScriptedPrompter p;
        {
            OrdinaryUser user;
            TFormMain w;
            OpenPreviews reports; // its previews go before the window that owns them
            w.show();
            const QString notice = QStringLiteral("%1 %2 不能写入（没有写入权限，或者是只读的文件系统）。\n"
                                                  "程序以只读方式打开数据库：可以查看和打印，不能保存任何修改。")
                                       .arg(folderLocked ? QStringLiteral("数据文件夹") : QStringLiteral("数据文件"),
                                            QDir::toNativeSeparators(folderLocked ? data : file));
            QCOMPARE(p.texts(QStringLiteral("notice")), QStringList{notice});
            QCOMPARE(p.texts(QStringLiteral("error")), QStringList());
            QVERIFY(w.database().isReadOnly());
            QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工3人。"));
            QCOMPARE(w.staffPage()->employees().size(), 3);

            click(&w, "SpeedButton3");
            SettlementPage *page = w.settlementPage();
            page->dtp2()->setDate(QDate(2026, 11, 1));
            page->dtp3()->setDate(QDate(2026, 11, 30));
            QCOMPARE(page->workerIds().size(), 3);
            click(page, "btnPr1");
            ReportPreview *preview = reports.preview.get();
            QVERIFY(preview);
            QCOMPARE(preview->windowTitle(), QStringLiteral("工资发放表"));
            p.answerFile(sheetPdf);
            preview->findChild<QAction *>(QStringLiteral("actExportPdf"))->trigger();
            preview->findChild<QAction *>(QStringLiteral("actView1"))->trigger();
            QCOMPARE(preview->windowTitle(), QStringLiteral("工资条"));
            p.answerFile(slipsPdf);
            preview->findChild<QAction *>(QStringLiteral("actExportPdf"))->trigger();
            preview->findChild<QAction *>(QStringLiteral("actClose"))->trigger();
            QCOMPARE(p.texts(QStringLiteral("error")), QStringList());

            // A day typed and saved: refused, saying why; nothing claims success.
            click(&w, "SpeedButton2");
            w.dayPage()->dtp1()->setDate(QDate(2026, 11, 5));
            auto *grid = w.findChild<QTreeView *>(QStringLiteral("lv2"));
            QVERIFY(grid && grid->model()->rowCount() == 3);
            const QRect row = grid->visualRect(grid->model()->index(0, 0));
            const int wageColumn = 5;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              QPoint(grid->header()->sectionViewportPosition(wageColumn) +
                                         grid->header()->sectionSize(wageColumn) / 2,
                                     row.center().y()));
            auto *edtSaDay = w.findChild<QLineEdit *>(QStringLiteral("edtSaDay"));
            QCOMPARE(QApplication::focusWidget(), edtSaDay);
            QTest::keyClicks(edtSaDay, QStringLiteral("88"));
            QTest::keyClick(edtSaDay, Qt::Key_Return);
            p.answer(QMessageBox::No); // should the page ask about the day wage: kept as typed
            click(&w, "btnSave");
            const QStringList errors = p.texts(QStringLiteral("error"));
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors[0].contains(QStringLiteral("以只读方式打开")), qPrintable(errors[0]));
            QVERIFY(!p.texts(QStringLiteral("notice")).contains(QStringLiteral("保存完成")));
        }
        setMode(data, 0755);
        QCOMPARE(fileBytes(file), bytes);
        QCOMPARE(filesIn(data), QStringList{QStringLiteral("db.mdb")});

        // Read back as another program reads them: every worker, the file's figures.
        const QStringList sheet = workerLines(sheetPdf);
        QCOMPARE(sheet.size(), 3);
        QVERIFY2(sheet.contains(QStringLiteral("1 张三 木工 10 15.00 15.00")), qPrintable(sheet.join('\n')));
        QVERIFY2(sheet.contains(QStringLiteral("2 李四 木工 100.00 10.25 110.25")), qPrintable(sheet.join('\n')));
        QVERIFY2(sheet.contains(QStringLiteral("3 王五 21.5 43.00 43.00")), qPrintable(sheet.join('\n')));
        QCOMPARE(workerLines(slipsPdf), sheet);
    }

    // A write cut short left a journal that SQLite must roll back before the
    // file can be read, which it cannot where it may not write. That is no
    // damage: said so, nothing offered, nothing opened, no file touched. Once
    // the place may be written, the next start rolls back and opens the data
    // as it was before that write.
    void unfinishedWriteWaitsForAWritablePlace_data() { lockedPlaces(); }
    void unfinishedWriteWaitsForAWritablePlace() {
#ifndef Q_OS_UNIX
        QSKIP("no fork here to kill a writer with");
#else
        QFETCH(bool, folderLocked);
        DataFolder folder;
        const QString &data = folder.data;
        const QString &file = folder.file;
        const QString journal = file + QStringLiteral("-journal");
        writeOldFile(file);
        const QByteArray before = fileBytes(file);
        killWriterMidTransaction(file);
        QVERIFY(QFileInfo(journal).size() > 0);
        QVERIFY2(fileBytes(file) != before, "the killed write reached the file");
        setMode(file, folderLocked ? 0644 : 0444);
        setMode(data, folderLocked ? 0555 : 0777);
        const QByteArray cutShort = fileBytes(file);
        const QByteArray journalBytes = fileBytes(journal);
        ScriptedPrompter p;
        refusedAtStart(p, {QStringLiteral("没有完成的写入"), QStringLiteral("数据没有损坏，程序没有改动任何文件"),
                           QDir::toNativeSeparators(journal),
                           QStringLiteral("但%1 %2 不能写入")
                               .arg(folderLocked ? QStringLiteral("数据文件夹") : QStringLiteral("数据文件"),
                                    QDir::toNativeSeparators(folderLocked ? data : file))});
        QVERIFY2(!p.lastText().contains(QStringLiteral("损坏（")), qPrintable(p.lastText()));
        setMode(data, 0755);
        setMode(file, 0644);
        QCOMPARE(fileBytes(file), cutShort);
        QCOMPARE(fileBytes(journal), journalBytes);
        QCOMPARE(filesIn(data), (QStringList{QStringLiteral("db.mdb"), QStringLiteral("db.mdb-journal")}));

        p.clear();
        {
            TFormMain w;
            w.show();
            QCOMPARE(p.shown.size(), 0);
            QVERIFY(!w.database().isReadOnly());
            QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工3人。"));
            QCOMPARE(w.database().scalar(QStringLiteral("select total(salary_day) from salary")).toDouble(), 158.0);
            QCOMPARE(w.database().scalar(QStringLiteral("select name_worker from worker where id = 1")).toString(),
                     QStringLiteral("张三"));
            QVERIFY(!w.database().handle().tables().contains(QStringLiteral("filler")));
        }
        QVERIFY(!QFileInfo::exists(journal));
#endif
    }

    // A journal that holds no write to undo (its header cleared, as a finished
    // write may leave it) is no reason to refuse: the usual read-only start.
    void finishedJournalOpensAsUsual() {
        DataFolder folder;
        const QString &data = folder.data;
        const QString &file = folder.file;
        writeOldFile(file);
        writeFile(file + QStringLiteral("-journal"), QByteArray(512, '\0'));
        setMode(data, 0555);
        const QByteArray bytes = fileBytes(file);
        ScriptedPrompter p;
        {
            OrdinaryUser user;
            TFormMain w;
            w.show();
            QCOMPARE(p.texts(QStringLiteral("error")), QStringList());
            QCOMPARE(p.texts(QStringLiteral("notice")).size(), 1);
            QVERIFY(w.database().isReadOnly());
            QCOMPARE(w.staffPage()->employees().size(), 3);
        }
        setMode(data, 0755);
        QCOMPARE(fileBytes(file), bytes);
    }

    // An old Jet file where the converted file could not be written, or which
    // is kept read-only: said before conversion is offered, and nothing changes.
    // Once the place may be written, the next start offers the conversion as usual.
    void oldJetFileWaitsForAWritablePlace_data() {
        QTest::addColumn<bool>("folderLocked");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("read-only file") << false;
    }
    void oldJetFileWaitsForAWritablePlace() {
        QFETCH(bool, folderLocked);
        if (!JetImport::available())
            QSKIP("this build reads no Jet files");
        DataFolder folder;
        const QString &data = folder.data;
        const QString &file = folder.file;
        const QByteArray original = fileBytes(jetFixture("sample.mdb"));
        writeFile(file, original);
        // The ordinary user may write the folder, not the file, in the second case.
        setMode(data, folderLocked ? 0555 : 0777);
        if (!folderLocked)
            setMode(file, 0444);
        ScriptedPrompter p;
        refusedAtStart(p, {QStringLiteral("旧格式 (Jet/Access)"),
                           folderLocked ? QStringLiteral("转换要在数据文件夹中写入新的数据库文件")
                                        : QStringLiteral("转换后的数据库文件要替换这个文件"),
                           folderLocked ? QStringLiteral("数据文件夹 %1 不能写入").arg(QDir::toNativeSeparators(data))
                                        : QStringLiteral("数据文件 %1 不能写入").arg(QDir::toNativeSeparators(file)),
                           QStringLiteral("程序没有改动这个文件")});
        setMode(data, 0755);
        setMode(file, 0644);
        QCOMPARE(fileBytes(file), original);
        QCOMPARE(filesIn(data), QStringList{QStringLiteral("db.mdb")});

        p.clear();
        p.answer(QMessageBox::No);
        {
            TFormMain w;
            w.show();
            QCOMPARE(p.shown.size(), 1);
            QCOMPARE(p.shown[0].kind, QStringLiteral("question"));
            QVERIFY2(p.shown[0].text.contains(QStringLiteral("是否把它转换为本程序的数据库")),
                     qPrintable(p.shown[0].text));
        }
        QCOMPARE(fileBytes(file), original);
        QCOMPARE(filesIn(data), QStringList{QStringLiteral("db.mdb")});
    }
};

QTEST_MAIN(TestReadOnly)
#include "test_readonly.moc"
