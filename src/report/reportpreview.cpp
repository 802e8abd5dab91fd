/*
 * Shows a laid-out report in a modal window and prints, exports, searches or lays it out again
 * from there. The view asks for its pages through paintRequested, which draws m_doc with the
 * current find marked, so a change to the document or the highlight shows after updatePreview().
 * Page setup, a switch of view and a changed paper in the print dialog all go through
 * applyPageSpec(), which rebuilds m_doc for the new page. Exports and printing use that same
 * m_doc. The view counts pages from 1 and the document from 0, so the code converts wherever the
 * two meet.
 */
#include "report/reportpreview.h"

#include "report/tableexport.h"
#include "widgets/errorguard.h"
#include "widgets/prompter.h"

#include <QActionGroup>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What an export needs to know of its format. The captions and filters are UTF-8 literals, which
// exportAs() decodes; the extensions carry no dot.
struct ExportFormat {
    const char *caption;
    const char *filter;
    QStringList extensions; // the first is added to a name that has none of them
    void (*write)(const Report::Document &, const QString &, const Report::Progress &);
};

// Report::writeJpeg takes a resolution and returns the file names, so it does not match
// ExportFormat::write. This wrapper fixes 96 dpi and drops the list.
void writeJpegPages(const Report::Document &doc, const QString &path, const Report::Progress &progress) {
    Report::writeJpeg(doc, path, 96, progress);
}

ExportFormat formatOf(ReportPreview::Export kind) {
    switch (kind) {
    case ReportPreview::Export::Xlsx:
        return {"导出为表格", "Excel 表格 (*.xlsx)", {QStringLiteral("xlsx")}, &Report::writeXlsx};
    case ReportPreview::Export::Html:
        return {"导出为 HTML",
                "HTML 文件 (*.html *.htm)",
                {QStringLiteral("html"), QStringLiteral("htm")},
                &Report::writeHtml};
    case ReportPreview::Export::Jpeg:
        return {"导出为 JPEG 图像",
                "JPEG 图像 (*.jpg *.jpeg)",
                {QStringLiteral("jpg"), QStringLiteral("jpeg")},
                &writeJpegPages};
    // PDF leaves the switch and is returned below it, so the function has a return value on every
    // path.
    case ReportPreview::Export::Pdf:
        break;
    }
    return {"导出为 PDF", "PDF 文件 (*.pdf)", {QStringLiteral("pdf")}, &Report::writePdf};
}

// Full page puts the painter's origin at the paper's corner, where paintPage() expects it. The
// preview, print and page setup printers all start from here.
void preparePrinter(QPrinter &printer, const Report::PageSpec &spec) {
    printer.setFullPage(true);
    printer.setPageLayout(spec.pageLayout());
}

bool samePage(const Report::PageSpec &a, const Report::PageSpec &b) {
    // Paper sizes come back from a printer through points: a hair off is the same paper.
    auto near = [](double x, double y) { return std::abs(x - y) < 0.1; };
    return near(a.paper.width(), b.paper.width()) && near(a.paper.height(), b.paper.height()) &&
           near(a.margins.left(), b.margins.left()) && near(a.margins.top(), b.margins.top()) &&
           near(a.margins.right(), b.margins.right()) && near(a.margins.bottom(), b.margins.bottom());
}

// 960 × 820 where that fits; on a smaller screen as large as the available
// area allows with the window's frame, which the parent's frame tells best.
QSize openingSize(QWidget *parent) {
    const QSize wanted(960, 820);
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // A guess that serves only until a visible parent window gives the real difference between its
    // outer and inner size.
    QSize frame(16, 40); // a usual border and title bar
    if (parent && parent->window()->isVisible()) {
        const QWidget *w = parent->window();
        frame = w->frameGeometry().size() - w->geometry().size();
    }
    // Each side is limited by itself: with 1366 × 728 available and the usual frame, the window
    // opens at 960 × 688.
    return wanted.boundedTo(screen->availableGeometry().size() - frame);
}

} // namespace

ReportPreview::ReportPreview(const PreparedReport &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_spec(report.spec) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report.caption);
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(openingSize(parent));

    // The document and the printer's page must be ready before the view paints, since its paint
    // handler reads m_doc and draws on m_printer.
    m_doc = m_report.build(m_spec);
    preparePrinter(m_printer, m_spec);
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("previewView"));
    // Runs for each refresh of the preview and draws the whole document again. The find's
    // highlight is passed only here, so marks show on screen and not on paper.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        QPainter p(printer);
        Report::paintDocument(p, *printer, m_doc, m_highlight);
    });
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewTools"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a text button with its object name, keys and slot. The tooltip names only the first
    // key: zooming in also answers to Ctrl+=, but the tip does not say so.
    auto add = [&](const char *name, const QString &text, const QList<QKeySequence> &keys, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        if (!keys.isEmpty())
            a->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.first().toString(QKeySequence::NativeText)));
        connect(a, &QAction::triggered, this, slot);
        // Tool bar buttons take no focus of their own; these are reached with Tab.
        bar->widgetForAction(a)->setFocusPolicy(Qt::TabFocus);
        return a;
    };
    // The custom mode comes first, so that the view leaves a fit-to-width or whole-page mode and
    // keeps the given factor.
    auto setZoom = [this](double factor) {
        m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_view->setZoomFactor(factor);
    };
    // A single view leaves nothing to switch, so the buttons appear from two on. The group keeps
    // one of them checked, at first the one whose caption is the report's.
    if (m_report.views.size() > 1) {
        auto *group = new QActionGroup(bar);
        for (int i = 0; i < m_report.views.size(); ++i) {
            // The name must be a variable: add() reads its characters through a plain pointer,
            // which stays valid as long as this array does.
            const QByteArray name = QByteArrayLiteral("actView") + QByteArray::number(i);
            QAction *a = add(name.constData(), m_report.views[i].caption, {}, [this, i] { showView(i); });
            a->setCheckable(true);
            a->setChecked(m_report.views[i].caption == m_report.caption);
            group->addAction(a);
        }
        bar->addSeparator();
    }
    add("actPrint", QStringLiteral("打印"), {QKeySequence::Print}, [this] { print(); });
    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setFocusPolicy(Qt::TabFocus);
    auto *menu = new QMenu(exportButton);
    // These entries and exportTexts below run in step, and the loop counts to four. A new format
    // needs an entry in both arrays and a higher count.
    const std::pair<const char *, Export> exports[] = {{"actExportXlsx", Export::Xlsx},
                                                       {"actExportHtml", Export::Html},
                                                       {"actExportJpeg", Export::Jpeg},
                                                       {"actExportPdf", Export::Pdf}};
    const QString exportTexts[] = {QStringLiteral("表格(.xlsx)…"), QStringLiteral("HTML 文件…"),
                                   QStringLiteral("JPEG 图像…"), QStringLiteral("PDF 文件…")};
    for (int i = 0; i < 4; ++i) {
        QAction *a = menu->addAction(exportTexts[i]);
        a->setObjectName(QString::fromLatin1(exports[i].first));
        // Copied for the lambda, because the array is gone by the time the menu entry is chosen.
        const Export kind = exports[i].second;
        connect(a, &QAction::triggered, this, [this, kind] { exportAs(kind); });
    }
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    add("actPageSetup", QStringLiteral("页面设置"), {}, [this] { pageSetup(); });
    bar->addSeparator();
    add("actZoomIn", QStringLiteral("放大"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [this] { m_view->zoomIn(); });
    add("actZoomOut", QStringLiteral("缩小"), {QKeySequence::ZoomOut}, [this] { m_view->zoomOut(); });
    // The lambda takes setZoom by value: it is a local of the constructor and would not outlive it
    // as a reference.
    add("actZoom100", QStringLiteral("100%"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [setZoom] { setZoom(1.0); });
    add("actFitWidth", QStringLiteral("适合宽度"), {}, [this] { m_view->fitToWidth(); });
    add("actFitPage", QStringLiteral("整页"), {}, [this] { m_view->fitInView(); });
    bar->addSeparator();
    add("actFirst", QStringLiteral("首页"), {QKeySequence(Qt::Key_Home)}, [this] { goTo(1); });
    // Stepping past either end is harmless, as goTo() limits the number to the pages there are.
    add("actPrev", QStringLiteral("上页"), {QKeySequence(Qt::Key_PageUp)}, [this] { goTo(currentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(70);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    add("actNext", QStringLiteral("下页"), {QKeySequence(Qt::Key_PageDown)}, [this] { goTo(currentPage() + 1); });
    add("actLast", QStringLiteral("末页"), {QKeySequence(Qt::Key_End)}, [this] { goTo(pageCount()); });
    bar->addSeparator();
    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("edtFind"));
    m_find->setPlaceholderText(QStringLiteral("查找文字"));
    m_find->setMaximumWidth(160);
    bar->addWidget(m_find);
    QAction *find =
        add("actFind", QStringLiteral("查找"), {QKeySequence(Qt::Key_F3)}, [this] { findText(m_find->text()); });
    // Enter in the box triggers the same action as F3, so pressing it again also goes on to the
    // next page with the text.
    connect(m_find, &QLineEdit::returnPressed, find, &QAction::trigger);
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), {}, [this] { accept(); });

    // Keys without a button of their own.
    auto addKey = [this](const char *name, const QKeySequence &key, auto slot) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        // Adding the action to the dialog itself makes its key work without a button to carry it.
        addAction(a);
    };
    addKey("actFindBox", QKeySequence::Find, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    addKey("actFindPrev", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findText(m_find->text(), true); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    setZoom(1.0);
    m_view->updatePreview();
    updatePageLabel();
    // The pages have the keys first: Home and End page rather than move in the find box.
    if (auto *pages = m_view->findChild<QGraphicsView *>())
        pages->setFocus();
}

int ReportPreview::currentPage() const {
    return m_view->currentPage();
}

// Takes a page counted from 1. The early return also guards std::clamp, whose upper bound must not
// be below its lower one.
void ReportPreview::goTo(int page) {
    if (pageCount() == 0)
        return;
    m_view->setCurrentPage(std::clamp(page, 1, pageCount()));
    updatePageLabel();
}

void ReportPreview::updatePageLabel() {
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(currentPage()).arg(pageCount()));
}

void ReportPreview::setUpPrinter(QPrinter &printer) const {
    preparePrinter(printer, m_spec);
    printer.setDocName(m_report.title.isEmpty() ? m_report.caption : m_report.title);
    printer.setCreator(QStringLiteral("Quillfen"));
}

// Turns the dialog's choice, counted from 1, into indexes into m_doc. An empty list means that
// nothing chosen exists.
QList<int> ReportPreview::pagesToPrint(const QPrinter &printer) const {
    QList<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        if (currentPage() >= 1 && currentPage() <= pageCount())
            pages << currentPage() - 1;
        break;
    case QPrinter::PageRange:
        // Ranges are cut to the report: 3 to 99 of five pages gives the indexes 2, 3 and 4, and 8
        // to 9 gives none.
        for (const QPageRanges::Range &r : printer.pageRanges().toRangeList())
            for (int p = std::max(r.from, 1); p <= std::min(r.to, pageCount()); ++p)
                pages << p - 1;
        break;
    default:
        for (int p = 0; p < pageCount(); ++p)
            pages << p;
    }
    return pages;
}

void ReportPreview::printTo(QPrinter &printer) {
    // Paper, orientation or margins changed in the print dialog: the pages are
    // laid out for them, as page setup would, and the preview shows it.
    const Report::PageSpec chosen = Report::PageSpec::fromPageLayout(printer.pageLayout());
    if (!samePage(chosen, m_spec))
        applyPageSpec(chosen);
    // Set again after the dialog has had the printer, since paintPage() places everything from the
    // paper's corner.
    printer.setFullPage(true);
    // Must follow the new layout above: other paper can change the number of pages, and the ranges
    // are cut to that number.
    const QList<int> pages = pagesToPrint(printer);
    if (pages.isEmpty()) {
        Prompter::get().notice(this,
                               QStringLiteral("所选页码超出了报表的页数（共 %1 页），没有打印。").arg(pageCount()));
        return;
    }
    QPainter p;
    if (!p.begin(&printer))
        throw std::runtime_error(QStringLiteral("无法打印").toStdString());
    for (int i = 0; i < pages.size(); ++i) {
        // The painter starts on a first sheet of its own, so a new page is asked for only between
        // pages; three pages need two calls. Asking before the first would put out a blank sheet.
        if (i > 0)
            printer.newPage();
        Report::paintPage(p, m_doc, pages[i]);
    }
    p.end();
}

void ReportPreview::print() {
    guarded(this, [this] {
        QPrinter printer(QPrinter::HighResolution); // the system's default printer
        setUpPrinter(printer);
        // At least 1, so that the range from 1 to last stays valid for a report without pages.
        const int last = std::max(1, pageCount());
        printer.setFromTo(1, last); // "from 1 to the last page" when the range is picked
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, last);
        // Offers the choice that pagesToPrint() answers with the page now shown in the preview.
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
        // Qt's free-form "Pages" field refuses every entry (even "1") before it
        // reaches the printer; "from … to …" does the same job and works.
        for (const char *name : {"pagesRadioButton", "pagesLineEdit"})
            if (auto *w = dialog.findChild<QWidget *>(QLatin1String(name)))
                w->hide();
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Begins once the dialog is closed, so it covers the layout and the printing but not the
        // user's choosing.
        WaitCursor wait;
        printTo(printer);
    });
}

void ReportPreview::pageSetup() {
    guarded(this, [this] {
        // The dialog works on a printer of its own, so cancelling leaves m_printer and the page in
        // use as they were.
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(printer, m_spec);
        QPageSetupDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        applyPageSpec(Report::PageSpec::fromPageLayout(printer.pageLayout()));
    });
}

// Takes over the view's caption, title and build function before applyPageSpec(), which lays out
// with m_report.build. The view also brings its own page, which replaces one chosen in page setup.
void ReportPreview::showView(int index) {
    const ReportView view = m_report.views.value(index);
    m_report.caption = view.caption;
    m_report.title = view.title;
    m_report.build = view.build;
    setWindowTitle(view.caption);
    applyPageSpec(view.spec);
}

// The order matters: the page first, then the document built for it and the printer set to it, and
// only then the refresh, which paints from both. The label comes last because the number of pages
// may have changed.
void ReportPreview::applyPageSpec(const Report::PageSpec &spec) {
    m_spec = spec;
    m_doc = m_report.build(m_spec);
    preparePrinter(m_printer, m_spec);
    m_view->updatePreview();
    updatePageLabel();
}

// Marks the text and goes to the nearest page holding it, starting with the current one. An empty
// text only takes the marks away.
void ReportPreview::findText(const QString &text, bool backward) {
    if (text.isEmpty()) {
        m_highlight.clear();
        m_view->updatePreview();
        return;
    }
    int from = currentPage() - 1;
    // Asking again for the same text goes on to the next page holding it.
    if (text == m_lastFind && from == m_lastFoundPage)
        from += backward ? -1 : 1;
    // The start may lie one past either end, and findPage() wraps it: after a hit on the last of
    // four pages, from is 4 and the search goes on at the first. If no other page holds the text,
    // it finds the same page again.
    const int page = m_doc.findPage(text, from, backward);
    m_lastFind = text;
    // A miss stores -1, which is no page's index, so the next search begins at the current page
    // instead of stepping past it.
    m_lastFoundPage = page;
    if (page < 0) {
        m_highlight.clear();
        m_view->updatePreview();
        Prompter::get().notice(this, QStringLiteral("没有找到“%1”").arg(text));
        return;
    }
    // Set before the refresh, which paints with it. The jump follows and turns the index into a
    // page number counted from 1.
    m_highlight = text;
    m_view->updatePreview();
    goTo(page + 1);
}

// Expects the extension without its dot; with an empty one the bare name comes back.
QString ReportPreview::suggestedFileName(const QString &extension) const {
    // The report's title names its range: "2026.12.1-2026.12.31工资发放表.pdf".
    QString name = m_report.title.isEmpty() ? m_report.caption : m_report.title;
    name.replace(QStringLiteral("——"), QStringLiteral("-"));
    // Characters that Windows refuses in file names each become an underscore: "2026/12:A" turns
    // into "2026_12_A". The expression is static, so it is compiled only once.
    static const QRegularExpression notInNames(QStringLiteral("[\\\\/:*?\"<>|]"));
    name.replace(notInNames, QStringLiteral("_"));
    return extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
}

// Asks for a file name, completes its extension and hands m_doc to the format's writer. An empty
// path ends it before anything is written.
void ReportPreview::exportAs(Export kind) {
    guarded(this, [this, kind] {
        const ExportFormat f = formatOf(kind);
        QString path = Prompter::get().saveFileName(this, QString::fromUtf8(f.caption), QString::fromUtf8(f.filter),
                                                    suggestedFileName(f.extensions.value(0)));
        if (path.isEmpty())
            return;
        path = Report::withExtension(path, f.extensions);
        WaitCursor wait;
        QProgressDialog progress(QStringLiteral("正在导出…"), QString(), 0, pageCount(), this);
        progress.setWindowTitle(QString::fromUtf8(f.caption));
        progress.setWindowModality(Qt::WindowModal);
        // The window shows only when the export looks like taking longer than 400 ms, so short
        // ones pass without a flicker. Setting the value to 0 starts that timing.
        progress.setMinimumDuration(400);
        progress.setValue(0);
        f.write(m_doc, path, [&progress](int done, int total) {
            // The writer's own total replaces the page count given at the start, and is set first
            // so that the value is measured against it. As the dialog is modal, setValue() also
            // processes events, which keeps it painted during the export.
            progress.setMaximum(total);
            progress.setValue(done);
        });
    });
}
