#include "report/reportpreview.h"

#include "app/errorguard.h"
#include "app/prompter.h"
#include "report/tableexport.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct ExportFormat {
    const char *caption;
    const char *filter;
    const char *suffix;
    void (*write)(const Report::Document &, const QString &, const Report::Progress &);
};

void writeJpegPages(const Report::Document &doc, const QString &path, const Report::Progress &progress) {
    Report::writeJpeg(doc, path, 96, progress);
}

ExportFormat formatOf(ReportPreview::Export kind) {
    switch (kind) {
    case ReportPreview::Export::Xlsx:
        return {"导出为表格", "Excel 表格 (*.xlsx)", "xlsx", &Report::writeXlsx};
    case ReportPreview::Export::Html:
        return {"导出为 HTML", "HTML 文件 (*.html *.htm)", "html", &Report::writeHtml};
    case ReportPreview::Export::Jpeg:
        return {"导出为 JPEG 图像", "JPEG 图像 (*.jpg *.jpeg)", "jpg", &writeJpegPages};
    case ReportPreview::Export::Pdf:
        break;
    }
    return {"导出为 PDF", "PDF 文件 (*.pdf)", "pdf", &Report::writePdf};
}

void preparePrinter(QPrinter &printer, const Report::PageSpec &spec) {
    printer.setFullPage(true);
    printer.setPageLayout(spec.pageLayout());
}

} // namespace

ReportPreview::ReportPreview(const PreparedReport &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_spec(report.spec) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report.caption);
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(960, 820);

    m_doc = m_report.build(m_spec);
    preparePrinter(m_printer, m_spec);
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("previewView"));
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        QPainter p(printer);
        Report::paintDocument(p, *printer, m_doc, m_highlight);
    });
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewTools"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const char *name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("actPrint", QStringLiteral("打印"), [this] { print(); })->setShortcut(QKeySequence::Print);
    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exportButton);
    const std::pair<const char *, Export> exports[] = {{"actExportXlsx", Export::Xlsx},
                                                       {"actExportHtml", Export::Html},
                                                       {"actExportJpeg", Export::Jpeg},
                                                       {"actExportPdf", Export::Pdf}};
    const QString exportTexts[] = {QStringLiteral("表格(.xlsx)…"), QStringLiteral("HTML 文件…"),
                                   QStringLiteral("JPEG 图像…"), QStringLiteral("PDF 文件…")};
    for (int i = 0; i < 4; ++i) {
        QAction *a = menu->addAction(exportTexts[i]);
        a->setObjectName(QString::fromLatin1(exports[i].first));
        const Export kind = exports[i].second;
        connect(a, &QAction::triggered, this, [this, kind] { exportAs(kind); });
    }
    exportButton->setMenu(menu);
    bar->addWidget(exportButton);
    add("actPageSetup", QStringLiteral("页面设置"), [this] { pageSetup(); });
    bar->addSeparator();
    add("actZoomIn", QStringLiteral("放大"), [this] { m_view->zoomIn(); })->setShortcut(QKeySequence::ZoomIn);
    add("actZoomOut", QStringLiteral("缩小"), [this] { m_view->zoomOut(); })->setShortcut(QKeySequence::ZoomOut);
    add("actZoom100", QStringLiteral("100%"), [this] {
        m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_view->setZoomFactor(1.0);
    });
    bar->addSeparator();
    add("actFirst", QStringLiteral("首页"), [this] { goTo(1); });
    add("actPrev", QStringLiteral("上页"), [this] { goTo(currentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_pageLabel->setMinimumWidth(70);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    add("actNext", QStringLiteral("下页"), [this] { goTo(currentPage() + 1); });
    add("actLast", QStringLiteral("末页"), [this] { goTo(int(m_doc.pages.size())); });
    bar->addSeparator();
    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("edtFind"));
    m_find->setPlaceholderText(QStringLiteral("查找文字"));
    m_find->setMaximumWidth(160);
    bar->addWidget(m_find);
    QAction *find = add("actFind", QStringLiteral("查找"), [this] { findText(m_find->text()); });
    find->setShortcut(QKeySequence::Find);
    connect(m_find, &QLineEdit::returnPressed, find, &QAction::trigger);
    bar->addSeparator();
    add("actClose", QStringLiteral("关闭"), [this] { accept(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(1.0);
    m_view->updatePreview();
    updatePageLabel();
}

int ReportPreview::currentPage() const {
    return m_view->currentPage();
}

void ReportPreview::goTo(int page) {
    const int n = int(m_doc.pages.size());
    if (n == 0)
        return;
    m_view->setCurrentPage(std::clamp(page, 1, n));
    updatePageLabel();
}

void ReportPreview::updatePageLabel() {
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(currentPage()).arg(m_doc.pages.size()));
}

void ReportPreview::printTo(QPrinter &printer) {
    preparePrinter(printer, m_spec);
    QPainter p;
    if (!p.begin(&printer))
        throw std::runtime_error(QStringLiteral("无法打印").toStdString());
    Report::paintDocument(p, printer, m_doc);
    p.end();
}

void ReportPreview::print() {
    guarded(this, [this] {
        QPrinter printer(QPrinter::HighResolution); // the system's default printer
        preparePrinter(printer, m_spec);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        WaitCursor wait;
        printTo(printer);
    });
}

void ReportPreview::pageSetup() {
    guarded(this, [this] {
        QPageLayout layout = m_spec.pageLayout();
        layout.setMode(QPageLayout::FullPageMode); // the template's margins, whatever the printer's minimum
        layout.setMargins(m_spec.margins);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        applyPageSpec(Report::PageSpec::fromPageLayout(printer.pageLayout()));
    });
}

void ReportPreview::applyPageSpec(const Report::PageSpec &spec) {
    m_spec = spec;
    m_doc = m_report.build(m_spec);
    preparePrinter(m_printer, m_spec);
    m_view->updatePreview();
    updatePageLabel();
}

void ReportPreview::findText(const QString &text) {
    if (text.isEmpty()) {
        m_highlight.clear();
        m_view->updatePreview();
        return;
    }
    int from = currentPage() - 1;
    // Asking again for the same text goes on to the next page holding it.
    if (text == m_lastFind && from == m_lastFoundPage)
        ++from;
    const int page = m_doc.findPage(text, from);
    m_lastFind = text;
    m_lastFoundPage = page;
    if (page < 0) {
        m_highlight.clear();
        m_view->updatePreview();
        Prompter::get().notice(this, QStringLiteral("没有找到“%1”").arg(text));
        return;
    }
    m_highlight = text;
    m_view->updatePreview();
    goTo(page + 1);
}

void ReportPreview::exportAs(Export kind) {
    guarded(this, [this, kind] {
        const ExportFormat f = formatOf(kind);
        QString path = Prompter::get().saveFileName(this, QString::fromUtf8(f.caption), QString::fromUtf8(f.filter));
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + QString::fromLatin1(f.suffix);
        WaitCursor wait;
        QProgressDialog progress(QStringLiteral("正在导出…"), QString(), 0, int(m_doc.pages.size()), this);
        progress.setWindowTitle(QString::fromUtf8(f.caption));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(400);
        progress.setValue(0);
        f.write(m_doc, path, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        });
    });
}
