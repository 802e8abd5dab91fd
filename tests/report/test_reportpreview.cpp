/*
 * Drives the report preview as a user would, through its tool bar actions, keys and dialogs, and
 * judges it by its state and by the files it leaves. The tests build a preview on one fixed report
 * of 60 rows, whose layout runs to two pages on the default paper. Exports and print jobs go to
 * temporary files, which are read back as cells, HTML, image sizes or PDF text. Where a test has a
 * ScriptedPrompter, it is created before the action that asks, so the question is answered and
 * recorded and nobody has to be at the screen.
 */
#include "data/fonts.h"
#include "report/payrollsheet.h"
#include "report/reportpreview.h"
#include "reporttools.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace ReportTools;

namespace {

// A sheet of 60 employees: two pages.
PreparedReport sixtyRows() {
    // Row i has quantity i and base pay 100 × i, so a cell can be foretold from the name: 员工60 has
    // 6000. The tests rely on these values and on 员工45 and 员工60 falling on page 2.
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
    r.title = title;
    // The preview calls this again for each new page setup or paper, long after this function has
    // returned, so the rows and texts are captured by value. The print date is fixed, which keeps
    // the output the same on whatever day the tests run.
    r.build = [lines, totals, title](const Report::PageSpec &spec) {
        return PayrollSheet::build(lines, totals, title, QDate(2012, 6, 1), spec);
    };
    return r;
}

// Finds the action by its object name. A missing action fails the test, but QVERIFY2 returns from
// this helper only: the caller goes on to its next line.
void trigger(ReportPreview &p, const char *action) {
    QAction *a = p.findChild<QAction *>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->trigger();
}

// A PDF printer set up as the print dialog receives it.
struct PdfPrinter {
    QPrinter printer{QPrinter::HighResolution};
    // The order matters: the preview first sets paper, margins and job name as it does for the
    // real dialog, and only then is the output turned to a PDF file. Whatever a test changes on
    // the printer afterwards stands for a choice made in the dialog.
    PdfPrinter(const ReportPreview &p, const QString &path) {
        p.setUpPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
};

// The action behind the widget that has the focus, if it is a tool bar button.
QString focusedAction(ReportPreview &p) {
    // A widget with a name of its own, such as edtFind or btnExport, is reported by that name. The
    // buttons a tool bar makes for its actions have none, so they are matched to their action
    // below. No focus, or an unnamed widget outside the bar, gives an empty string.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !focus->objectName().isEmpty())
        return focus ? focus->objectName() : QString();
    auto *bar = p.findChild<QToolBar *>(QStringLiteral("previewTools"));
    for (QAction *a : bar->actions())
        if (bar->widgetForAction(a) == focus)
            return a->objectName();
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// to supply the rows for the slot of the same name. The tests share m_out, so a file written by
// one is still there for the next; it goes when the object is destroyed.
class TestReportPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_out;

private slots:
    // Runs once before the tests, so that each report is laid out and measured with these fonts.
    void initTestCase() { Fonts::install(); }

    void opensAtFullSizeAndPagesThrough() {
        ReportPreview p(sixtyRows());
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QVERIFY(p.isModal());
        QCOMPARE(p.windowTitle(), QStringLiteral("工资发放表"));
        QCOMPARE(p.view()->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QCOMPARE(p.view()->zoomFactor(), 1.0);
        // Later steps count on exactly two pages: one step forward reaches the end, and one back
        // the start.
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
        // Already on the first page: going back stays there and does not wrap to the last.
        trigger(p, "actPrev");
        QCOMPARE(p.currentPage(), 1);
        trigger(p, "actLast");
        QCOMPARE(p.currentPage(), 2);
        // Zooming in first makes the return to 1.0 mean something, since the preview opened at
        // that factor.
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
        // The search began on page 1, so reaching page 2 shows that it looks past the current
        // page.
        QCOMPARE(p.currentPage(), 2);
        QCOMPARE(p.highlight(), QStringLiteral("员工45"));
        // The same text again: the next page holding it, round to the first.
        edit->setText(QStringLiteral("工资发放表"));
        trigger(p, "actFind");
        // The title stands on both pages. A new text is looked for from the current page on, so
        // the first search stays on page 2; only the repeat moves on, and after the last page that
        // means page 1.
        QCOMPARE(p.currentPage(), 2);
        trigger(p, "actFind");
        QCOMPARE(p.currentPage(), 1);
        edit->setText(QStringLiteral("无此人"));
        trigger(p, "actFind");
        // A failed search leaves the page alone but clears the old mark. The list compared below
        // holds this one notice, which also shows that the earlier searches raised none.
        QCOMPARE(p.currentPage(), 1);
        QCOMPARE(p.highlight(), QString());
        QCOMPARE(prompter.texts(QStringLiteral("notice")), QStringList{QStringLiteral("没有找到“无此人”")});
    }

    void exports_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        // The spreadsheet name is answered without an extension and the file must still come out
        // as sheet.xlsx; the other rows give the extension themselves.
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
        // The older file is put where the export will really write, not at the name that was
        // answered. Its content would fail each of the format checks below, so a passing check
        // proves that it was replaced.
        const QString path = m_out.filePath(written);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
        old.close();

        ScriptedPrompter prompter;
        prompter.answerFile(m_out.filePath(answer));
        ReportPreview p(sixtyRows());
        // The temporary byte array lives until the end of this statement, which is as long as
        // trigger needs the pointer.
        trigger(p, action.toLatin1().constData());
        QCOMPARE(prompter.unexpected, 0);
        QCOMPARE(prompter.shown.size(), 1); // the file dialog, nothing else
        QCOMPARE(prompter.shown[0].kind, QStringLiteral("save"));
        // The dialog starts with the report's title, the range in it, as the name.
        QCOMPARE(prompter.suggestedNames,
                 QStringList{QStringLiteral("2012.5.1-2012.5.31工资发放表.") + QFileInfo(written).suffix()});

        if (written.endsWith(QLatin1String(".xlsx"))) {
            const Xlsx x = readXlsx(path);
            QCOMPARE(find(x, QStringLiteral("员工60")).size(), 1);
            // 6000 is the base pay of row 60 (100 × 60). It has to be stored as a number, as text
            // in the cell could not be summed in the spreadsheet.
            QVERIFY(x.cells[find(x, QStringLiteral("6000")).value(0)].isNumber);
        } else if (written.endsWith(QLatin1String(".html"))) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY(html.contains(QStringLiteral(">员工60</td>")));
        } else if (written.endsWith(QLatin1String(".jpg"))) {
            // 210 mm is 210 / 25.4 × 96 = 793.7 pixels and 297 mm is 1122.5, rounded to 794 ×
            // 1123. An image file holds one page, so the second page goes to a file of its own
            // with _2 before the extension.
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
        // The folders in this path are not created anywhere, so opening the file must fail. The
        // test also needs the system's reason to come out in Chinese, as it looks for 不存在 in it.
        const QString path = m_out.filePath(QStringLiteral("no/such/dir/sheet.html"));
        prompter.answerFile(path);
        ReportPreview p(sixtyRows());
        trigger(p, "actExportHtml");
        const QStringList errors = prompter.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // The file and the system's reason.
        QVERIFY2(errors[0].startsWith(QStringLiteral("无法写入文件 %1：").arg(QDir::toNativeSeparators(path))) &&
                     errors[0].contains(QStringLiteral("不存在")),
                 qPrintable(errors[0]));
    }

    void cancelledFileDialogWritesNothing() {
        ScriptedPrompter prompter;
        // An empty answer stands for a cancelled dialog.
        prompter.answerFile(QString());
        ReportPreview p(sixtyRows());
        // Earlier tests may have left files here, so the listing is compared with itself and not
        // with an empty one.
        const QStringList before = QDir(m_out.path()).entryList(QDir::Files);
        trigger(p, "actExportPdf");
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), before);
        // Adding the extension to the empty name of a cancelled dialog would give a file called
        // just .pdf in the working directory.
        QVERIFY(!QDir(QDir::currentPath()).exists(QStringLiteral(".pdf")));
    }

    void pageSetupLaysTheReportOutAgain() {
        ReportPreview p(sixtyRows());
        Report::PageSpec landscape = PayrollSheet::defaultSpec();
        landscape.paper = QSizeF(297, 210);
        // Applies the spec directly, without the page setup dialog. The document is built anew and
        // the view must follow it in both page count and orientation, or the screen would show
        // something other than what is printed.
        p.applyPageSpec(landscape);
        QCOMPARE(p.document().spec.paper, QSizeF(297, 210));
        QVERIFY(p.document().pages.size() > 2); // fewer rows to a page
        QCOMPARE(p.view()->pageCount(), int(p.document().pages.size()));
        QCOMPARE(p.view()->orientation(), QPageLayout::Landscape);
    }

    void printsEveryPage() {
        ReportPreview p(sixtyRows());
        const QString path = m_out.filePath(QStringLiteral("printed.pdf"));
        PdfPrinter pdf(p, path);
        p.printTo(pdf.printer);
        // Read while the printer object still exists, so printTo must have ended the job, and with
        // it completed the file, by the time it returns.
        const QStringList pages = pdfPages(path, true);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("2012.5.1——2012.5.31工资发放表")));
        QCOMPARE(lines(pages[1]).last(), QStringLiteral("第2页"));
        // The job, and so the printer queue, goes by the report's title.
        QCOMPARE(pdfInfo(path).value(QStringLiteral("Title")), QStringLiteral("2012.5.1——2012.5.31工资发放表"));
        QCOMPARE(pdfInfo(path).value(QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    }

    void printsTheChosenPages_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QStringList>("footers");
        // The expected footers carry the page numbers of the whole report: page 2 printed alone
        // still says 第2页 and is not renumbered. A range that runs past the end, 2-9 of two pages,
        // is cut to the pages there are.
        QTest::newRow("page 2 alone") << int(QPrinter::PageRange) << "2" << QStringList{"第2页"};
        QTest::newRow("from 1 to 1") << int(QPrinter::PageRange) << "1" << QStringList{"第1页"};
        QTest::newRow("both") << int(QPrinter::PageRange) << "1-2" << QStringList{"第1页", "第2页"};
        QTest::newRow("past the end") << int(QPrinter::PageRange) << "2-9" << QStringList{"第2页"};
        QTest::newRow("current page") << int(QPrinter::CurrentPage) << "" << QStringList{"第2页"};
        QTest::newRow("all") << int(QPrinter::AllPages) << "" << QStringList{"第1页", "第2页"};
    }
    // To reprint a spoiled page: only the range chosen in the print dialog comes out.
    void printsTheChosenPages() {
        QFETCH(int, range);
        QFETCH(QString, pages);
        QFETCH(QStringList, footers);
        ReportPreview p(sixtyRows());
        trigger(p, "actLast"); // the current page is 2
        const QString path = m_out.filePath(QStringLiteral("range.pdf"));
        PdfPrinter pdf(p, path);
        // Set after the preview has prepared the printer, as the user's choice in the dialog would
        // be. The rows for the current page and for all pages give no range text, so no ranges are
        // set for them.
        pdf.printer.setPrintRange(QPrinter::PrintRange(range));
        if (!pages.isEmpty())
            pdf.printer.setPageRanges(QPageRanges::fromString(pages));
        p.printTo(pdf.printer);
        const QStringList printed = pdfPages(path, true);
        QStringList got;
        for (const QString &page : printed)
            got << lines(page).last();
        QCOMPARE(got, footers);
        // The page count comes from the PDF itself, so an extra page would show here as well as in
        // the footers.
        QCOMPARE(pdfInfo(path).value(QStringLiteral("Pages")).toInt(), footers.size());
    }

    void rangeBeyondTheReportPrintsNothingAndSaysSo() {
        ScriptedPrompter prompter;
        ReportPreview p(sixtyRows());
        // No other test writes this file name, so its absence below proves that this job was never
        // started. An empty job could otherwise still leave a file or feed a blank sheet.
        const QString path = m_out.filePath(QStringLiteral("beyond.pdf"));
        PdfPrinter pdf(p, path);
        pdf.printer.setPrintRange(QPrinter::PageRange);
        pdf.printer.setPageRanges(QPageRanges::fromString(QStringLiteral("3-4")));
        p.printTo(pdf.printer);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(prompter.texts(QStringLiteral("notice")),
                 QStringList{QStringLiteral("所选页码超出了报表的页数（共 2 页），没有打印。")});
    }

    void printsOnThePaperChosenInTheDialog_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QSizeF>("laidOut");
        QTest::addColumn<QString>("pdfSize");
        // The layout is expected in millimetres as the page lies, the PDF size in points. Letter
        // is 8.5 × 11 inches: 8.5 × 25.4 = 215.9 mm and 8.5 × 72 = 612 points, 11 × 25.4 = 279.4
        // mm and 11 × 72 = 792 points. Landscape swaps the two.
        QTest::newRow("A4 landscape") << int(QPageLayout::Landscape) << int(QPageSize::A4) << QSizeF(297, 210)
                                      << "842 x 595 pts (A4)";
        QTest::newRow("Letter") << int(QPageLayout::Portrait) << int(QPageSize::Letter) << QSizeF(215.9, 279.4)
                                << "612 x 792 pts (letter)";
        QTest::newRow("Letter landscape") << int(QPageLayout::Landscape) << int(QPageSize::Letter)
                                          << QSizeF(279.4, 215.9) << "792 x 612 pts (letter)";
    }
    // Properties → paper or orientation in the print dialog: the report is laid
    // out again for it, as page setup does, and the preview follows.
    void printsOnThePaperChosenInTheDialog() {
        QFETCH(int, orientation);
        QFETCH(int, paper);
        QFETCH(QSizeF, laidOut);
        QFETCH(QString, pdfSize);
        ReportPreview p(sixtyRows());
        const QString path = m_out.filePath(QStringLiteral("paper.pdf"));
        PdfPrinter pdf(p, path);
        // The paper changes only after the constructor has set the printer to the report's own, so
        // printTo meets a difference it has to lay the report out for.
        QVERIFY(pdf.printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper))));
        QVERIFY(pdf.printer.setPageOrientation(QPageLayout::Orientation(orientation)));
        p.printTo(pdf.printer);

        // Width and height are compared as doubles, which QCOMPARE does with a tolerance; a size
        // converted between units need not match to the last bit.
        QCOMPARE(p.document().spec.paper.width(), laidOut.width());
        QCOMPARE(p.document().spec.paper.height(), laidOut.height());
        QCOMPARE(p.document().spec.margins, QMarginsF(15, 15, 15, 15)); // the report's, kept
        QCOMPARE(p.view()->pageCount(), int(p.document().pages.size()));
        const QHash<QString, QString> info = pdfInfo(path);
        QCOMPARE(info.value(QStringLiteral("Page size")), pdfSize);
        QCOMPARE(info.value(QStringLiteral("Pages")).toInt(), int(p.document().pages.size()));
        const QStringList pages = pdfPages(path, true);
        // The footer of the last page must equal the number of pages, whatever that is on this
        // paper, and 员工60 must be somewhere in the text: no row is lost in the new layout.
        QCOMPARE(lines(pages.last()).last(), QStringLiteral("第%1页").arg(pages.size()));
        QVERIFY(pages.join(QString()).contains(QStringLiteral("员工60")));
    }

    // The print dialog opens on the preview's paper and knows the page count,
    // so that a range can be typed in it.
    void printDialogStartsFromTheReport() {
        ReportPreview p(sixtyRows());
        // Letter differs from the A4 that the variable below starts with, so the check on the
        // paper cannot pass by default.
        Report::PageSpec letter = PayrollSheet::defaultSpec();
        letter.paper = QSizeF(215.9, 279.4);
        p.applyPageSpec(letter);
        int maxPage = 0;
        int rangeTo = 0;
        QPageSize::PageSizeId paper = QPageSize::A4;
        QString job;
        QStringList offered;
        QMarginsF margins;
        // Queued before the action is triggered, because the dialog blocks until it is closed: the
        // timer fires inside the dialog's own event loop. Capturing the locals by reference works
        // since trigger does not return before then. If the active modal widget is not a print
        // dialog, the values stay as they are and the page count check fails.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            maxPage = dialog->maxPage();
            const auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
            rangeTo = to ? to->value() : -1;
            paper = dialog->printer()->pageLayout().pageSize().id();
            margins = dialog->printer()->pageLayout().margins(QPageLayout::Millimeter);
            job = dialog->printer()->docName();
            // Offered: all, from … to …, the current page; not the field that refuses every entry.
            for (const char *name : {"printAll", "printRange", "from", "to", "printCurrentPage"})
                offered << (dialog->findChild<QWidget *>(QLatin1String(name))->isHidden() ? QString() : name);
            // These may be absent from the dialog, so a missing one is accepted. One that is shown
            // adds its name and makes the list too long for the comparison below.
            for (const char *name : {"pagesRadioButton", "pagesLineEdit"})
                if (QWidget *w = dialog->findChild<QWidget *>(QLatin1String(name)); w && !w->isHidden())
                    offered << name;
            // Closes the dialog without printing; without it trigger would never return.
            dialog->reject();
        });
        trigger(p, "actPrint");
        QCOMPARE(maxPage, int(p.document().pages.size()));
        QCOMPARE(rangeTo, maxPage);
        QCOMPARE(paper, QPageSize::Letter);
        QCOMPARE(margins, QMarginsF(15, 15, 15, 15));
        QCOMPARE(job, QStringLiteral("2012.5.1——2012.5.31工资发放表"));
        QCOMPARE(offered, (QStringList{"printAll", "printRange", "from", "to", "printCurrentPage"}));
    }

    void fitsASmallScreen() {
        ReportPreview p(sixtyRows());
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        const QRect screen = p.screen()->availableGeometry();
        QVERIFY2(screen.contains(p.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3×%4 on %5×%6")
                                                                    .arg(p.frameGeometry().x())
                                                                    .arg(p.frameGeometry().y())
                                                                    .arg(p.frameGeometry().width())
                                                                    .arg(p.frameGeometry().height())
                                                                    .arg(screen.width())
                                                                    .arg(screen.height())));
        // The window takes at least nine tenths of the screen's width or is exactly 960 wide. On a
        // screen 1024 wide that means 922 or more; on one 1280 wide nine tenths is 1152, and 960
        // will do.
        QVERIFY(p.width() >= screen.width() * 0.9 || p.width() == 960);
    }

    // Every control from the keyboard: the usual keys, and Tab to each button.
    void keyboardWorksThePreview() {
        ScriptedPrompter prompter;
        ReportPreview p(sixtyRows());
        p.show();
        // Key events go to the widget with the focus, and there is one only while the window is
        // active.
        QApplication::setActiveWindow(&p);
        QVERIFY(QTest::qWaitForWindowActive(&p));
        // Sends the key to whichever widget has the focus now, as a real keyboard does, so a key
        // that works only in one widget is caught.
        auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
        };
        struct Step {
            int key;
            Qt::KeyboardModifiers mods;
            int page; // where the key leaves the preview
        };
        // QCOMPARE returns from this lambda only, so after each walk the test asks whether it
        // failed and stops there itself.
        auto walk = [&](std::initializer_list<Step> steps) {
            for (const Step &s : steps) {
                key(s.key, s.mods);
                QCOMPARE(p.currentPage(), s.page);
            }
        };
        walk({{Qt::Key_End, {}, 2}, {Qt::Key_Home, {}, 1}, {Qt::Key_PageDown, {}, 2}, {Qt::Key_PageUp, {}, 1}});
        if (QTest::currentTestFailed())
            return;

        key(Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(p.view()->zoomFactor() > 1.0);
        // The factor alone would not do: the view must also be in custom zoom, since a fitted view
        // picks its own factor.
        key(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(p.view()->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QCOMPARE(p.view()->zoomFactor(), 1.0);
        trigger(p, "actFitWidth");
        QCOMPARE(p.view()->zoomMode(), QPrintPreviewWidget::FitToWidth);
        // The view is left fitted to the page, so that the 100 % button worked with Space at the
        // end has a mode to change back.
        trigger(p, "actFitPage");
        QCOMPARE(p.view()->zoomMode(), QPrintPreviewWidget::FitInView);

        // Ctrl+F goes to the find box; the text typed there is searched with
        // Enter, F3 goes on, Shift+F3 goes back.
        auto *edit = p.findChild<QLineEdit *>(QStringLiteral("edtFind"));
        // Ctrl+F must select this old text. The committed text then replaces it; if it were not
        // selected, the box would hold both.
        edit->setText(QStringLiteral("old"));
        key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), QStringLiteral("old"));
        QInputMethodEvent typed; // as an input method commits Chinese
        typed.setCommitString(QStringLiteral("员工"));
        QApplication::sendEvent(edit, &typed);
        QCOMPARE(edit->text(), QStringLiteral("员工"));
        key(Qt::Key_Return);
        // Page 1 already holds 员工, so Enter marks it there and does not move. F3 then goes to page
        // 2 and round to 1, and Shift+F3 takes the same way backwards.
        QCOMPARE(p.currentPage(), 1);
        QCOMPARE(p.highlight(), QStringLiteral("员工"));
        // In the find box End stays with the text.
        walk({{Qt::Key_End, {}, 1},
              {Qt::Key_F3, {}, 2},
              {Qt::Key_F3, {}, 1},
              {Qt::Key_F3, Qt::ShiftModifier, 2},
              {Qt::Key_F3, Qt::ShiftModifier, 1}});
        if (QTest::currentTestFailed())
            return;
        // None of the searches above may have raised a notice or a dialog.
        QCOMPARE(prompter.shown.size(), 0);

        // Tab reaches every button; Space on one works it.
        QStringList reached;
        // Forty presses are well over twice the fifteen names expected below, which leaves room
        // for other widgets in the Tab order.
        for (int i = 0; i < 40; ++i) {
            key(Qt::Key_Tab);
            reached << focusedAction(p);
        }
        for (const char *name :
             {"actPrint", "btnExport", "actPageSetup", "actZoomIn", "actZoomOut", "actZoom100", "actFitWidth",
              "actFitPage", "actFirst", "actPrev", "actNext", "actLast", "edtFind", "actFind", "actClose"})
            QVERIFY2(reached.contains(QLatin1String(name)), name);
        // This loop has no limit of its own. It ends because the check above has already left the
        // test if Tab does not reach actLast.
        while (focusedAction(p) != QLatin1String("actLast"))
            key(Qt::Key_Tab);
        key(Qt::Key_Space);
        // The searches ended on page 1, so page 2 can only come from the button.
        QCOMPARE(p.currentPage(), 2);
        while (focusedAction(p) != QLatin1String("actZoom100"))
            key(Qt::Key_Tab);
        key(Qt::Key_Space);
        QCOMPARE(p.view()->zoomMode(), QPrintPreviewWidget::CustomZoom);
        QCOMPARE(p.view()->zoomFactor(), 1.0);
    }

    void exportFileNames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("written");
        const int xlsx = int(ReportPreview::Export::Xlsx), html = int(ReportPreview::Export::Html),
                  jpeg = int(ReportPreview::Export::Jpeg), pdf = int(ReportPreview::Export::Pdf);
        // The extension is added unless the name already ends in one of the format's own, in
        // capitals or not: pay2026.12 becomes pay2026.12.xlsx, while PAY.XLSX stays. A final dot
        // is not doubled.
        QTest::newRow("xlsx, no extension") << xlsx << "pay" << QStringList{"pay.xlsx"};
        QTest::newRow("xlsx, a dot in the name") << xlsx << "pay2026.12" << QStringList{"pay2026.12.xlsx"};
        QTest::newRow("xlsx, capitals") << xlsx << "PAY.XLSX" << QStringList{"PAY.XLSX"};
        QTest::newRow("xlsx, another format's") << xlsx << "pay.xls" << QStringList{"pay.xls.xlsx"};
        QTest::newRow("xlsx, ends in a dot") << xlsx << "pay." << QStringList{"pay.xlsx"};
        QTest::newRow("html") << html << "2026.11.1——2026.11.30" << QStringList{"2026.11.1——2026.11.30.html"};
        QTest::newRow("htm kept") << html << "sheet.Htm" << QStringList{"sheet.Htm"};
        QTest::newRow("jpeg, a dot in the name")
            << jpeg << "pay2026.12" << QStringList{"pay2026.12.jpg", "pay2026.12_2.jpg"};
        QTest::newRow("jpeg kept") << jpeg << "pay.JPEG" << QStringList{"pay.JPEG", "pay_2.JPEG"};
        // A percent sign followed by a digit is a placeholder to QString::arg; the name must come
        // out unchanged, on the second page's file too.
        QTest::newRow("jpeg, a percent sign") << jpeg << "50%1" << QStringList{"50%1.jpg", "50%1_2.jpg"};
        QTest::newRow("pdf, Chinese and dots") << pdf << "张三明细表.2026.11" << QStringList{"张三明细表.2026.11.pdf"};
        // The dot belongs to the folder, so the file name itself still has no extension.
        QTest::newRow("pdf, in a folder with a dot") << pdf << "v1.2/pay" << QStringList{"v1.2/pay.pdf"};
    }
    // A name with dots still gets the format's extension, so a double-click opens it.
    void exportFileNames() {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QStringList, written);
        // A fresh directory for each row, because the test compares everything found in it: a
        // stray or wrongly named file fails it too.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("v1.2")));
        ScriptedPrompter prompter;
        prompter.answerFile(dir.filePath(typed));
        ReportPreview p(sixtyRows());
        p.exportAs(ReportPreview::Export(kind));
        // Checked first, so that a failed write shows its message and not just a list of missing
        // names.
        QCOMPARE(prompter.texts(QStringLiteral("error")), QStringList());
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(dir.path()).relativeFilePath(it.next());
        // The iterator gives files in no set order, so both lists are sorted before they are
        // compared.
        files.sort();
        written.sort();
        QCOMPARE(files, written);
    }
};

// Makes the QApplication that widgets need and runs the class. The .moc is included below because
// a Q_OBJECT class declared in a .cpp has its meta-object code compiled in that same file.
QTEST_MAIN(TestReportPreview)
#include "test_reportpreview.moc"
