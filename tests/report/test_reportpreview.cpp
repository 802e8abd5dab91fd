#include "data/fonts.h"
#include "report/payrollsheet.h"
#include "report/reportpreview.h"
#include "reporttools.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportTools;

namespace {

// A sheet of 60 employees: two pages.
PreparedReport sixtyRows() {
    QList<PayrollSheet::Line> lines;
    for (int i = 1; i <= 60; ++i) {
        PayrollSheet::Line l;
        l.name = QStringLiteral("员工%1").arg(i);
        l.quantity = Money::fromMillionths(i * Money::kScale);
        l.base = Money::fromMillionths(100 * i * Money::kScale);
        l.paid = l.base;
        lines << l;
    }
    PreparedReport r;
    r.caption = QStringLiteral("工资发放表");
    r.spec = PayrollSheet::defaultSpec();
    const QString totals = PayrollSheet::totalsText(PayrollSheet::totals({}));
    const QString title = PayrollSheet::titleText(QDate(2012, 5, 1), QDate(2012, 5, 31));
    r.build = [lines, totals, title](const Report::PageSpec &spec) {
        return PayrollSheet::build(lines, totals, title, QDate(2012, 6, 1), spec);
    };
    return r;
}

void trigger(ReportPreview &p, const char *action) {
    QAction *a = p.findChild<QAction *>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->trigger();
}

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_out;

private slots:
    void initTestCase() { Fonts::install(); }

    void opensAtFullSizeAndPagesThrough() {
        ReportPreview p(sixtyRows());
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QVERIFY(p.isModal());
        QCOMPARE(p.windowTitle(), QStringLiteral("工资发放表"));
        QCOMPARE(p.view()->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QCOMPARE(p.view()->zoomFactor(), 1.0);
        QCOMPARE(p.view()->pageCount(), 2);
        auto *label = p.findChild<QLabel *>(QStringLiteral("lblPage"));
        QCOMPARE(label->text(), QStringLiteral("1 / 2"));
        trigger(p, "actNext");
        QCOMPARE(p.currentPage(), 2);
        trigger(p, "actNext"); // stays on the last page
        QCOMPARE(p.currentPage(), 2);
        QCOMPARE(label->text(), QStringLiteral("2 / 2"));
        trigger(p, "actFirst");
        QCOMPARE(p.currentPage(), 1);
        trigger(p, "actPrev");
        QCOMPARE(p.currentPage(), 1);
        trigger(p, "actLast");
        QCOMPARE(p.currentPage(), 2);
        trigger(p, "actZoomIn");
        QVERIFY(p.view()->zoomFactor() > 1.0);
        trigger(p, "actZoom100");
        QCOMPARE(p.view()->zoomFactor(), 1.0);
    }

    void findJumpsToThePageAndMarksIt() {
        ScriptedPrompter prompter;
        ReportPreview p(sixtyRows());
        auto *edit = p.findChild<QLineEdit *>(QStringLiteral("edtFind"));
        edit->setText(QStringLiteral("员工45")); // typed through an input method
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(p.currentPage(), 2);
        QCOMPARE(p.highlight(), QStringLiteral("员工45"));
        // The same text again: the next page holding it, round to the first.
        edit->setText(QStringLiteral("工资发放表"));
        trigger(p, "actFind");
        QCOMPARE(p.currentPage(), 2);
        trigger(p, "actFind");
        QCOMPARE(p.currentPage(), 1);
        edit->setText(QStringLiteral("无此人"));
        trigger(p, "actFind");
        QCOMPARE(p.currentPage(), 1);
        QCOMPARE(p.highlight(), QString());
        QCOMPARE(prompter.texts(QStringLiteral("notice")), QStringList{QStringLiteral("没有找到“无此人”")});
    }

    void exports_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("spreadsheet") << "actExportXlsx"
                                     << "sheet"
                                     << "sheet.xlsx";
        QTest::newRow("html") << "actExportHtml"
                              << "sheet.html"
                              << "sheet.html";
        QTest::newRow("jpeg") << "actExportJpeg"
                              << "sheet.jpg"
                              << "sheet.jpg";
        QTest::newRow("pdf") << "actExportPdf"
                             << "sheet.pdf"
                             << "sheet.pdf";
    }
    // Each export writes over an older file without asking.
    void exports() {
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        const QString path = m_out.filePath(written);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
        old.close();

        ScriptedPrompter prompter;
        prompter.answerFile(m_out.filePath(answer));
        ReportPreview p(sixtyRows());
        trigger(p, action.toLatin1().constData());
        QCOMPARE(prompter.unexpected, 0);
        QCOMPARE(prompter.shown.size(), 1); // the file dialog, nothing else
        QCOMPARE(prompter.shown[0].kind, QStringLiteral("save"));

        if (written.endsWith(QLatin1String(".xlsx"))) {
            const Xlsx x = readXlsx(path);
            QCOMPARE(find(x, QStringLiteral("员工60")).size(), 1);
            QVERIFY(x.cells[find(x, QStringLiteral("6000")).value(0)].isNumber);
        } else if (written.endsWith(QLatin1String(".html"))) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY(html.contains(QStringLiteral(">员工60</td>")));
        } else if (written.endsWith(QLatin1String(".jpg"))) {
            QCOMPARE(QImage(path).size(), QSize(794, 1123)); // A4 at 96 dpi
            QCOMPARE(QImage(m_out.filePath(QStringLiteral("sheet_2.jpg"))).size(), QSize(794, 1123));
        } else {
            const QStringList pages = pdfPages(path);
            QCOMPARE(pages.size(), 2);
            QVERIFY(pages[1].contains(QStringLiteral("员工60")));
        }
    }

    void exportToAnUnwritablePlaceShowsTheError() {
        ScriptedPrompter prompter;
        const QString path = m_out.filePath(QStringLiteral("no/such/dir/sheet.html"));
        prompter.answerFile(path);
        ReportPreview p(sixtyRows());
        trigger(p, "actExportHtml");
        QCOMPARE(prompter.texts(QStringLiteral("error")), QStringList{QStringLiteral("无法写入文件 %1").arg(path)});
    }

    void cancelledFileDialogWritesNothing() {
        ScriptedPrompter prompter;
        prompter.answerFile(QString());
        ReportPreview p(sixtyRows());
        const QStringList before = QDir(m_out.path()).entryList(QDir::Files);
        trigger(p, "actExportPdf");
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), before);
        QVERIFY(!QDir(QDir::currentPath()).exists(QStringLiteral(".pdf")));
    }

    void pageSetupLaysTheReportOutAgain() {
        ReportPreview p(sixtyRows());
        Report::PageSpec landscape = PayrollSheet::defaultSpec();
        landscape.paper = QSizeF(297, 210);
        p.applyPageSpec(landscape);
        QCOMPARE(p.document().spec.paper, QSizeF(297, 210));
        QVERIFY(p.document().pages.size() > 2); // fewer rows to a page
        QCOMPARE(p.view()->pageCount(), int(p.document().pages.size()));
        QCOMPARE(p.view()->orientation(), QPageLayout::Landscape);
    }

    void printsEveryPage() {
        ReportPreview p(sixtyRows());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = m_out.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(path);
        p.printTo(printer);
        const QStringList pages = pdfPages(path, true);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("2012.5.1——2012.5.31工资发放表")));
        QCOMPARE(lines(pages[1]).last(), QStringLiteral("第2页"));
    }
};

QTEST_MAIN(TestReportPreview)
#include "test_reportpreview.moc"
