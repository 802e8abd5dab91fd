// The 修改记录 window as a clerk uses it: opened from the tool bar and from the
// settlement page, filtered by day, employee, action and desk, entries opened
// to their values, more read as the list scrolls, and the entries printed to
// PDF and a spreadsheet that read back as the window showed them.

#include "adjust/jkstore.h"
#include "changelog/changelogmodel.h"
#include "changelog/changelogwindow.h"
#include "daily/daystore.h"
#include "data/changelog.h"
#include "data/fonts.h"
#include "report/openpreviews.h"
#include "scriptedprompter.h"
#include "settle/settlementpage.h"
#include "shell/formmain.h"
#include "tempdb.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace ReportTools;

namespace {

// Changes of two desks: the office saves a day and books a reward, the
// workshop desk changes the reward.
void writeChanges(TempDb &t) {
    t.addWorker(1, QStringLiteral("张三"));
    t.addWorker(2, QStringLiteral("李四"));
    t.addWorker(3, QStringLiteral("王五"));
    t.addSalary(2, QStringLiteral("2026-03-12"), QStringLiteral("件"), 2, 20, 40);
    t.db().setDeskName(QStringLiteral("办公室"));
    DayStore(t.db()).saveDay(QStringLiteral("2026-03-12"), 20260312,
                             {{1, QStringLiteral("件"), 1.5, 10, 15}, {2, QStringLiteral("件"), 2, 25, 50}},
                             QByteArray(), {1, 2, 3});
    const int jkid = JkStore(t.db()).addBatch({3}, 30, QStringLiteral("2026-03-12"), QStringLiteral("全勤")).first();
    auto workshop = t.secondDesk();
    workshop->setDeskName(QStringLiteral("车间"));
    JkStore(*workshop).modify(jkid, 50, QStringLiteral("全勤奖"));
}

// The top-level rows as "action worker desk".
QStringList entries(const QTreeView *list) {
    QStringList out;
    const QAbstractItemModel *m = list->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << QStringLiteral("%1 %2 %3")
                   .arg(m->index(r, 3).data().toString(), m->index(r, 4).data().toString(),
                        m->index(r, 1).data().toString());
    return out;
}

// The value rows under an entry as "name: before → after".
QStringList values(const QTreeView *list, int row) {
    QStringList out;
    const QAbstractItemModel *m = list->model();
    const QModelIndex entry = m->index(row, 0);
    for (int r = 0; r < m->rowCount(entry); ++r)
        out << QStringLiteral("%1: %2 → %3")
                   .arg(m->index(r, 7, entry).data().toString(), m->index(r, 8, entry).data().toString(),
                        m->index(r, 9, entry).data().toString());
    return out;
}

} // namespace

class TestChangeLogWindow : public QObject {
    Q_OBJECT

    struct Ui {
        TempDb t;
        ScriptedPrompter prompter;
        OpenPreviews previews;
        std::unique_ptr<TFormMain> w;
        Ui() {
            writeChanges(t);
            w = std::make_unique<TFormMain>();
            w->show();
            if (!QTest::qWaitForWindowExposed(w.get()))
                qWarning("main window not shown");
        }
        // The preview belongs to the log window, which the main window takes along.
        ~Ui() { previews.preview.reset(); }
        ChangeLogWindow *openFromToolBar() const {
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("btnLog")), Qt::LeftButton);
            auto *log = w->findChild<ChangeLogWindow *>();
            if (log && !QTest::qWaitForWindowExposed(log))
                qWarning("log window not shown");
            return log;
        }
    };

private slots:
    void initTestCase() { Fonts::install(); }

    void opensFromTheToolBarAndTheSettlementPage() {
        Ui ui;
        ChangeLogWindow *log = ui.openFromToolBar();
        QVERIFY(log);
        QCOMPARE(log->windowTitle(), QStringLiteral("修改记录"));
        QVERIFY(log->isWindow());
        // Newest first; the day's save logged the two rows it changed.
        QCOMPARE(entries(log->list()), (QStringList{"修改奖扣 王五 车间", "新增奖扣 王五 办公室",
                                                    "保存日工资 李四 办公室", "保存日工资 张三 办公室"}));
        QCOMPARE(log->findChild<QLabel *>(QStringLiteral("lblLogCount"))->text().left(5), QStringLiteral("共 4 条"));
        const QStringList columns = [&] {
            QStringList c;
            for (int i = 0; i < log->model()->columnCount(); ++i)
                c << log->model()->headerData(i, Qt::Horizontal).toString();
            return c;
        }();
        QCOMPARE(columns, (QStringList{"时间", "电脑", "用户", "操作", "员工", "日期", "记录", "项目", "修改前",
                                       "修改后", "说明"}));
        // The time in local time, the one value changed beside the entry.
        const QAbstractItemModel *m = log->list()->model();
        QVERIFY(QDateTime::fromString(m->index(0, 0).data().toString(), QStringLiteral("yyyy/M/d HH:mm:ss"))
                    .secsTo(QDateTime::currentDateTime()) < 60);
        QCOMPARE(m->index(0, 5).data().toString(), QStringLiteral("2026/3/12"));
        QCOMPARE(m->index(0, 7).data().toString(), QStringLiteral("金额、说明"));
        QCOMPARE(m->index(2, 7).data().toString(), QStringLiteral("工作量、今日工资"));
        QCOMPARE(m->index(3, 7).data().toString(), QStringLiteral("（新增）")); // 张三 had no row that day
        log->close();
        QTest::qWait(0);

        // The settlement page's button opens it too.
        QTest::mouseClick(ui.w->findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        QTest::mouseClick(ui.w->settlementPage()->findChild<QPushButton *>(QStringLiteral("btnLog")), Qt::LeftButton);
        log = ui.w->findChild<ChangeLogWindow *>();
        QVERIFY(log && log->isVisible());
        QCOMPARE(entries(log->list()).size(), 4);
        QCOMPARE(ui.prompter.unexpected, 0);
        QCOMPARE(ui.prompter.texts(QStringLiteral("error")), QStringList{});
    }

    void filtersAndOpensAnEntry() {
        Ui ui;
        ChangeLogWindow *log = ui.openFromToolBar();
        QTreeView *list = log->list();
        // An employee typed by name, as an input method hands it over.
        auto *worker = log->findChild<QComboBox *>(QStringLiteral("cbbLogWorker"));
        worker->lineEdit()->setFocus();
        worker->lineEdit()->selectAll();
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("李四"));
        QApplication::sendEvent(worker->lineEdit(), &typed);
        QTest::keyClick(worker->lineEdit(), Qt::Key_Return);
        QCOMPARE(entries(list), QStringList{"保存日工资 李四 办公室"});
        QCOMPARE(log->findChild<QLabel *>(QStringLiteral("lblLogCount"))->text().left(5), QStringLiteral("共 1 条"));

        // Opened with the keyboard: the four values before and after, the
        // unchanged ones in grey.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Right);
        QVERIFY(list->isExpanded(list->model()->index(0, 0)));
        QCOMPARE(values(list, 0),
                 (QStringList{"计费方式: 件 → 件", "单价: 2 → 2", "工作量: 20 → 25", "今日工资: 40 → 50"}));
        const QModelIndex unchanged = list->model()->index(0, 7, list->model()->index(0, 0));
        QCOMPARE(unchanged.data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
        QVERIFY(!list->model()->index(2, 7, list->model()->index(0, 0)).data(Qt::ForegroundRole).isValid());
        QVERIFY(list->visualRect(list->model()->index(3, 9, list->model()->index(0, 0))).isValid());

        // All employees again, then one action, then one desk.
        worker->setCurrentIndex(0);
        QCOMPARE(entries(list).size(), 4);
        auto *action = log->findChild<QComboBox *>(QStringLiteral("cbbLogAction"));
        action->setCurrentIndex(action->findText(QStringLiteral("修改奖扣")));
        QCOMPARE(entries(list), QStringList{"修改奖扣 王五 车间"});
        QCOMPARE(values(list, 0), (QStringList{"金额: 30 → 50", "说明: 全勤 → 全勤奖"}));
        action->setCurrentIndex(0);
        auto *desk = log->findChild<QComboBox *>(QStringLiteral("cbbLogDesk"));
        QCOMPARE(desk->count(), 3); // all, and the two desks
        desk->setCurrentIndex(desk->findText(QStringLiteral("车间")));
        QCOMPARE(entries(list), QStringList{"修改奖扣 王五 车间"});
        desk->setCurrentIndex(0);

        // The days of the change: none before today.
        auto *to = log->findChild<QDateTimeEdit *>(QStringLiteral("dtpLogTo"));
        to->setDate(QDate::currentDate().addDays(-1));
        QCOMPARE(entries(list), QStringList{});
        QCOMPARE(log->findChild<QLabel *>(QStringLiteral("lblLogCount"))->text().left(5), QStringLiteral("共 0 条"));
        to->setDate(QDate::currentDate());
        QCOMPARE(entries(list).size(), 4);
        // Nothing in the window changes the log: no editor opens.
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(ui.prompter.unexpected, 0);
    }

    // Pages of entries come as the list scrolls; the print takes every entry.
    void readsMoreAsItScrollsAndPrintsEverything() {
        Ui ui;
        ui.w->database().transaction([&] {
            QList<ChangeLog::Entry> many;
            for (int i = 0; i < 450; ++i)
                many << ChangeLog::Entry(ChangeLog::AddReward, 1, QStringLiteral("张三"), QStringLiteral("2026-03-01"),
                                         QStringLiteral("奖扣编号 %1").arg(100 + i),
                                         {{QStringLiteral("金额"), QString(), QString::number(i)}});
            ChangeLog(ui.w->database()).record(many);
        });
        ChangeLogWindow *log = ui.openFromToolBar();
        QTreeView *list = log->list();
        // A page or two, as many as the view asked for to fill itself.
        QVERIFY(list->model()->rowCount() >= ChangeLog::kPage && list->model()->rowCount() < 454);
        QVERIFY(log->findChild<QLabel *>(QStringLiteral("lblLogCount"))
                    ->text()
                    .startsWith(QStringLiteral("共 454 条，已列出最近的 %1 条").arg(list->model()->rowCount())));
        for (int round = 0; round < 5 && list->model()->rowCount() < 454; ++round) {
            list->scrollToBottom();
            QTest::qWait(20);
        }
        QCOMPARE(list->model()->rowCount(), 454);
        QCOMPARE(list->model()->index(0, 6).data().toString(), QStringLiteral("奖扣编号 549"));
        QCOMPARE(list->model()->index(449, 6).data().toString(), QStringLiteral("奖扣编号 100"));

        // Printed: every entry with its values, the filter in the title line.
        QTemporaryDir out;
        QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("btnLogPrint")), Qt::LeftButton);
        QVERIFY(ui.previews.preview);
        const QString pdf = out.filePath(QStringLiteral("log.pdf"));
        ui.prompter.answerFile(pdf);
        ui.previews.preview->exportAs(ReportPreview::Export::Pdf);
        const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QStringLiteral("修改记录")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("共 454 条")));
        QVERIFY(text.contains(QStringLiteral("奖扣编号 100")) && text.contains(QStringLiteral("奖扣编号 549")));
        QVERIFY(text.contains(QStringLiteral("全勤奖")));
    }

    // The print of a filtered list holds what the window shows, nothing else,
    // in PDF and in a spreadsheet.
    void printsTheFilteredEntries() {
        Ui ui;
        ChangeLogWindow *log = ui.openFromToolBar();
        auto *worker = log->findChild<QComboBox *>(QStringLiteral("cbbLogWorker"));
        worker->setCurrentIndex(worker->findText(QStringLiteral("李四")));
        QTest::mouseClick(log->findChild<QPushButton *>(QStringLiteral("btnLogPrint")), Qt::LeftButton);
        QVERIFY(ui.previews.preview);
        QCOMPARE(ui.previews.reports.last().caption, QStringLiteral("修改记录"));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("lisi.pdf"));
        ui.prompter.answerFile(pdf);
        ui.previews.preview->exportAs(ReportPreview::Export::Pdf);
        const QStringList pages = pdfPages(pdf, true);
        QCOMPARE(pages.size(), 1);
        const QString page = pages[0].simplified();
        for (const char *word : {"员工：李四", "共 1 条", "保存日工资", "办公室", "2026/3/12", "工作量", "今日工资"})
            QVERIFY2(page.contains(QString::fromUtf8(word)), word);
        QVERIFY2(page.contains(QStringLiteral("工作量 20 → 25；今日工资 40 → 50")), qPrintable(page));
        QVERIFY(!page.contains(QStringLiteral("张三")) && !page.contains(QStringLiteral("王五")));

        const QString xlsx = out.filePath(QStringLiteral("lisi.xlsx"));
        ui.prompter.answerFile(xlsx);
        ui.previews.preview->exportAs(ReportPreview::Export::Xlsx);
        const Xlsx x = readXlsx(xlsx);
        QCOMPARE(find(x, QStringLiteral("保存日工资")).size(), 1);
        QCOMPARE(find(x, QStringLiteral("工作量 20 → 25；今日工资 40 → 50")).size(), 1);
        QCOMPARE(find(x, QStringLiteral("2026/3/12")).size(), 1);
        QCOMPARE(find(x, QStringLiteral("张三")).size(), 0);
        QCOMPARE(ui.prompter.unexpected, 0);
    }
};

QTEST_MAIN(TestChangeLogWindow)
#include "test_changelogwindow.moc"
