/*
 * Verifies that the price and work line tables survive backup, restore, copying and compaction
 * unchanged. fillLines seeds a store, lineTables turns the tables into a list of text rows, and
 * the tests compare that list from before an operation with the one after it. lineTablesOf does
 * the same for a store given by its location. A converted Jet file has to show the tables present
 * but empty.
 */
#include "daily/daysheet.h"
#include "data/database.h"
#include "maint/jetimport.h"
#include "maint/maintenance.h"
#include "maint/storecopy.h"
#include "maint/testfiles.h"
#include "tempdb.h"
#include "worklines/pricestore.h"

#include <QDir>
#include <QSqlRecord>
#include <QtTest>

using namespace WorkLines;

// The price table, the work lines and the team works go wherever the day rows
// go: backup and restore, the copy onto a server, compaction; an old Jet file
// converts with none.
namespace {
Money m(const char *text) {
    return *Money::parse(QString::fromLatin1(text));
}

// The rows of the new tables, each value with its kind, in an order that does
// not depend on the store.
QStringList lineTables(Database &db) {
    QStringList out;
    // The row counts and the list of names expected below follow this list; a table added here
    // changes both.
    for (const char *table : {"price_item", "price_rate", "work_line", "team_work"}) {
        // The columns come from the schema, so a new column is compared without a change here.
        const Database::TableSpec spec = *Database::schemaTable(QLatin1String(table));
        // Sorting by every column position, "1,2,3" and so on, means that rows which still tie are
        // identical, so the order depends on the contents alone.
        QStringList order;
        for (int i = 1; i <= spec.columns.size(); ++i)
            order << QString::number(i);
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(spec.columns.join(QStringLiteral(", ")), spec.name, order.join(QLatin1Char(','))));
        // The name goes in even when the table has no rows, so an empty store yields just the
        // names.
        out << spec.name;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Null is spelled out so that a null turned into an empty text on the way counts
                // as a difference.
                values << (v.isNull() ? QStringLiteral("null") : v.toString());
            }
            out << values.join(QStringLiteral(" | "));
        }
    }
    return out;
}

// Opens a connection of its own for the length of the call, so what it reads comes from the stored
// data and not from the test's open database.
QStringList lineTablesOf(const QString &location) {
    Database db(location);
    db.open();
    return lineTables(db);
}

// Puts at least one row into every compared table: an item with two prices, one line of worker 1's
// own, and a team work shared by two workers.
void fillLines(TempDb &t) {
    t.addWorker(1, QStringLiteral("张三"));
    t.addWorker(2, QStringLiteral("李四"));
    PriceItem a{0,
                QStringLiteral("A1"),
                QStringLiteral("T恤8801"),
                QStringLiteral("上领"),
                QStringLiteral("件"),
                false,
                true,
                {{QStringLiteral(""), m("0.35")}, {QStringLiteral("2026-03-10"), m("0.4")}}};
    PriceStore(t.db()).save({a});
    DaySheet s(t.db());
    s.load(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    s.setLines(0, {{1, m("100"), m("0.35"), m("35"), QStringLiteral("返工"), 0}});
    // 3 × 0.35 is 1.05, which does not halve into whole cents; worker 2 is named to take the
    // remainder.
    Team team{0, 1, m("3"), m("0.35"), m("1.05"), splitName(Split::Equal), 2, QString()};
    s.addTeam(team, splitTeam(team.quantity, team.amount, {{1, m("1")}, {2, m("1")}}, 2));
    s.save();
}
} // namespace

class TestLinesMaint : public QObject {
    Q_OBJECT
private slots:
    void backupRestoreAndCopyCarryTheLines() {
        TempDb t;
        fillLines(t);
        const QStringList before = lineTables(t.db());
        // Four table names, one item, two prices, three lines (one own, two team shares) and one
        // team work. This guards against comparing empty lists.
        QCOMPARE(before.size(), 4 + 1 + 2 + 3 + 1);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("monday.gzbk"));
        StoreCopy::backupServer(t.db(), file, t.dir());
        Maintenance::checkDatabaseFile(file);
        QCOMPARE(lineTablesOf(file), before);

        // Makes the store differ from the backup, so that the restore has something to bring back.
        t.db().exec(QStringLiteral("DELETE FROM work_line"));
        QTemporaryDir keep;
        StoreCopy::restoreServer(t.db(), file, keep.path());
        QCOMPARE(lineTables(t.db()), before);

        // Up onto another store, compared table by table.
        QString serverName;
        // On a server the target is a fresh database whose name is kept for dropping it at the
        // end; otherwise it is a second file beside the first, and serverName stays empty.
        const QString target = t.isServer() ? TempDb::createServerDatabase(&serverName)
                                            : QDir(t.dir()).filePath(QStringLiteral("second.mdb"));
        const QString report = StoreCopy::copyTo(file, target);
        QVERIFY2(report.contains(QStringLiteral("两边逐表核对一致")), qPrintable(report));
        QCOMPARE(lineTablesOf(target), before);
        if (!serverName.isEmpty())
            TempDb::dropServerDatabase(serverName);
    }

    void compactionKeepsTheLines() {
        TempDb t;
        if (t.isServer())
            QSKIP("a file's compaction");
        fillLines(t);
        const QStringList before = lineTables(t.db());
        const QString file = t.file();
        // The path is taken first and the connection closed, so that compaction works on a file
        // this test no longer holds open.
        t.closeDb();
        Maintenance::compact(file);
        QCOMPARE(lineTablesOf(file), before);
    }

    void jetFilesConvertWithoutLines() {
        TempDb t;
        if (t.isServer() || !JetImport::available())
            QSKIP("a file converted from Jet");
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("new.mdb"));
        JetImport::convert(jetFixture("awkward.mdb"), out);
        Database db(out);
        db.open();
        // Names without rows: the conversion creates the tables and puts nothing in them.
        QCOMPARE(lineTables(db), (QStringList{"price_item", "price_rate", "work_line", "team_work"}));
        QVERIFY(Database::schemaProblem(db.handle()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinesMaint)
#include "test_linesmaint.moc"
