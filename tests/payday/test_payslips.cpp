// Pay slips for every listed worker in one run: from the payroll sheet's preview
// and the summary's menu, several strips a page, figures equal to the sheet's.

#include "data/datetext.h"
#include "data/fonts.h"
#include "report/openpreviews.h"
#include "report/render.h"
#include "report/reportpreview.h"
#include "report/reporttools.h"
#include "scriptedprompter.h"
#include "settle/settlementpage.h"
#include "shell/formmain.h"
#include "tempdb.h"

#include <QDateTimeEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace ReportTools;

namespace {

constexpr int kWorkers = 40;

// 40 workers in November 2026, every other one a 车工; piece work on 11/5, a
// reward for every third, a penalty for every fourth.
void fill(TempDb &t) {
    t.addClass(1, QStringLiteral("车工"));
    for (int i = 1; i <= kWorkers; ++i) {
        t.addWorker(i, QStringLiteral("员工%1").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? 0 : 1);
        t.addSalary(i, QStringLiteral("2026-11-05"), QStringLiteral("件"), 1.5, 10 + i, (10 + i) * 1.5);
        if (i % 3 == 0)
            t.addJk(i, i, 5.25, QStringLiteral("2026-11-20"));
        if (i % 4 == 0)
            t.addJk(100 + i, i, -2, QStringLiteral("2026-11-21"));
    }
}

// The lines of a PDF's pages (blanks folded) that hold one worker's figures.
QStringList workerLines(const QString &pdf) {
    QStringList out;
    static const QRegularExpression worker(QStringLiteral("^\\d+ 员工\\d\\d "));
    for (const QString &page : pdfPages(pdf, true))
        for (const QString &l : lines(page))
            if (worker.match(l).hasMatch())
                out << l;
    return out;
}

} // namespace

class TestPaySlips : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void slipsForEveryWorkerMatchTheSheet() {
        TempDb t;
        fill(t);
        t.closeDb();
        QTemporaryDir out;
        ScriptedPrompter p;
        TFormMain w;
        OpenPreviews reports; // its previews go before the window that owns them
        w.show();
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        SettlementPage *page = w.settlementPage();
        page->dtp2()->setDate(QDate(2026, 11, 1));
        page->dtp3()->setDate(QDate(2026, 11, 30));
        QCOMPARE(page->workerIds().size(), kWorkers);

        // From the summary's menu: the slips first.
        emit page->summaryMenu()->aboutToShow();
        page->summaryMenu()->findChild<QAction *>(QStringLiteral("actPaySlips"))->trigger();
        ReportPreview *preview = reports.preview.get();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("工资条"));
        const Report::Document &slips = preview->document();
        QCOMPARE(slips.pages.size(), 5); // nine strips a page
        const QString today = QStringLiteral("日期：") + DateText::shortText(QDate::currentDate());
        for (int pg = 0; pg < slips.pages.size(); ++pg) {
            const QStringList texts = slips.pageTexts(pg);
            const int strips = pg < 4 ? 9 : 4;
            QCOMPARE(texts.count(QStringLiteral("2026.11.1——2026.11.30工资条")), strips);
            QCOMPARE(texts.count(today), strips);
            QCOMPARE(texts.count(QStringLiteral("签字")), strips);
            QCOMPARE(texts.count(QStringLiteral("- ").repeated(60).trimmed()), strips);
        }
        const QString slipsPdf = out.filePath(QStringLiteral("slips.pdf"));
        p.answerFile(slipsPdf);
        preview->findChild<QAction *>(QStringLiteral("actExportPdf"))->trigger();

        // The switch in the same preview shows the sheet of the same rows.
        preview->findChild<QAction *>(QStringLiteral("actView0"))->trigger();
        QCOMPARE(preview->windowTitle(), QStringLiteral("工资发放表"));
        QCOMPARE(preview->document().name, QStringLiteral("工资发放表"));
        const QString sheetPdf = out.filePath(QStringLiteral("sheet.pdf"));
        p.answerFile(sheetPdf);
        preview->findChild<QAction *>(QStringLiteral("actExportPdf"))->trigger();
        preview->findChild<QAction *>(QStringLiteral("actView1"))->trigger();
        QCOMPARE(preview->document().pages.size(), 5);
        preview->findChild<QAction *>(QStringLiteral("actClose"))->trigger();
        QCOMPARE(p.unexpected, 0);
        QCOMPARE(p.texts(QStringLiteral("error")), QStringList());

        // Read back as another program reads them: every worker once, with the
        // sheet's own figures.
        QCOMPARE(pdfPages(slipsPdf).size(), 5);
        const QStringList slipLines = workerLines(slipsPdf);
        const QStringList sheetLines = workerLines(sheetPdf);
        QCOMPARE(slipLines.size(), kWorkers);
        QCOMPARE(slipLines, sheetLines);
        QVERIFY2(slipLines.contains(QStringLiteral("12 员工12 车工 22 33.00 5.25 -2.00 36.25")),
                 qPrintable(slipLines.join('\n')));
        QVERIFY(slipLines.contains(QStringLiteral("1 员工01 11 16.50 16.50")));
        int headers = 0;
        for (const QString &page : pdfPages(slipsPdf, true))
            headers += int(lines(page).count(QStringLiteral("序号 姓名 工种 工作量 基本工资 奖励 扣罚 实发工资 签字")));
        QCOMPARE(headers, kWorkers);

        // From the sheet's button the sheet comes first, with the same switch.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnPr1")), Qt::LeftButton);
        QCOMPARE(reports.preview->windowTitle(), QStringLiteral("工资发放表"));
        QVERIFY(reports.preview->findChild<QAction *>(QStringLiteral("actView0"))->isChecked());
        reports.preview->findChild<QAction *>(QStringLiteral("actView1"))->trigger();
        QCOMPARE(reports.preview->windowTitle(), QStringLiteral("工资条"));
        reports.preview->findChild<QAction *>(QStringLiteral("actClose"))->trigger();
    }

    // A pay that comes to exactly 0 is signed for as 0.00; an employee with nothing
    // to pay gets no slip, and the others keep their numbers from the sheet.
    void zeroPayShowsAndNothingToPayHasNoSlip() {
        TempDb t;
        t.addWorker(1, QStringLiteral("甲"));
        t.addWorker(2, QStringLiteral("乙"));
        t.addWorker(3, QStringLiteral("丙"));
        t.addSalary(1, QStringLiteral("2026-11-05"), QStringLiteral("件"), 1, 10, 10);
        t.addJk(1, 1, -10, QStringLiteral("2026-11-06"));
        t.addSalary(3, QStringLiteral("2026-11-05"), QStringLiteral("件"), 1, 5, 5);
        t.closeDb();
        ScriptedPrompter p;
        RecordingPresenter reports;
        TFormMain w;
        w.show();
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        SettlementPage *page = w.settlementPage();
        page->dtp2()->setDate(QDate(2026, 11, 1));
        page->dtp3()->setDate(QDate(2026, 11, 30));
        emit page->summaryMenu()->aboutToShow();
        page->summaryMenu()->findChild<QAction *>(QStringLiteral("actPaySlips"))->trigger();
        QCOMPARE(reports.documents.size(), 1);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("slips.pdf"));
        Report::writePdf(reports.documents.first(), pdf);
        QStringList all;
        for (const QString &page : pdfPages(pdf, true))
            all << lines(page);
        QCOMPARE(all.count(QStringLiteral("序号 姓名 工种 工作量 基本工资 奖励 扣罚 实发工资 签字")), 2);
        QVERIFY2(all.contains(QStringLiteral("1 甲 10 10.00 -10.00 0.00")), qPrintable(all.join('\n')));
        QVERIFY2(all.contains(QStringLiteral("3 丙 5 5.00 5.00")), qPrintable(all.join('\n')));
        QVERIFY(!all.join('\n').contains(QStringLiteral("乙")));
    }
};

QTEST_MAIN(TestPaySlips)
#include "test_payslips.moc"
