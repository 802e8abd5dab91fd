/*
 * Hands out the presenter that shows reports: the installed one, or the modal preview while none
 * is installed or after null was.
 */
#include "report/reportpresenter.h"

#include "report/reportpreview.h"

namespace {
PreviewPresenter g_preview;
ReportPresenter *g_presenter = nullptr;
} // namespace

ReportPresenter &ReportPresenter::get() {
    return g_presenter ? *g_presenter : g_preview;
}

void ReportPresenter::install(ReportPresenter *p) {
    g_presenter = p;
}

void PreviewPresenter::present(QWidget *parent, const PreparedReport &report) {
    ReportPreview preview(report, parent);
    preview.exec();
}
