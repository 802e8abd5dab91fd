#pragma once

#include "report/render.h"
#include "report/reportpresenter.h"

#include <QDialog>
#include <QPrinter>

class QLabel;
class QLineEdit;
class QPrintPreviewWidget;

// The report preview: the pages at 100 %, with printing, page setup, zoom,
// page navigation, find and the exports (spreadsheet, HTML, JPEG, PDF).
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    enum class Export { Xlsx, Html, Jpeg, Pdf };

    explicit ReportPreview(const PreparedReport &report, QWidget *parent = nullptr);

    const Report::Document &document() const { return m_doc; }
    QPrintPreviewWidget *view() const { return m_view; }
    int currentPage() const; // from 1
    QString highlight() const { return m_highlight; }

    // Asks for the file (through the Prompter) and writes it, overwriting.
    void exportAs(Export kind);
    // The name an export's save dialog starts with: the report's title and the extension.
    QString suggestedFileName(const QString &extension) const;
    // Jumps to the next (or previous) page holding the text and marks it there.
    void findText(const QString &text, bool backward = false);
    // Lays the report out again on another page.
    void applyPageSpec(const Report::PageSpec &spec);
    // A printer as the print dialog receives it: the report's paper and margins,
    // the report's title as the job's name.
    void setUpPrinter(QPrinter &printer) const;
    // Prints on a printer as the print dialog left it: the report laid out again
    // for the paper, orientation and margins chosen there, only the pages of the
    // chosen range.
    void printTo(QPrinter &printer);
    // The pages (from 0) the printer's range asks for, in order.
    QList<int> pagesToPrint(const QPrinter &printer) const;

private:
    void print();
    void pageSetup();
    void goTo(int page);
    void updatePageLabel();
    void showView(int index);
    int pageCount() const { return int(m_doc.pages.size()); }

    PreparedReport m_report;
    Report::PageSpec m_spec;
    Report::Document m_doc;
    QPrinter m_printer{QPrinter::HighResolution};
    QPrintPreviewWidget *m_view = nullptr;
    QLineEdit *m_find = nullptr;
    QLabel *m_pageLabel = nullptr;
    QString m_highlight;
    QString m_lastFind;
    int m_lastFoundPage = -1;
};
