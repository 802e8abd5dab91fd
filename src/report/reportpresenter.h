#pragma once

#include "report/reportdoc.h"

class QWidget;

// One layout of a report's rows.
struct ReportView {
    QString caption;
    QString title;
    Report::PageSpec spec;
    std::function<Report::Document(const Report::PageSpec &)> build;
};

// A report ready to show: its first layout and how to lay it out again on
// another page (page setup in the preview).
struct PreparedReport {
    QString caption;
    QString title; // the report's own title: names the print job (the caption when empty)
    Report::PageSpec spec;
    std::function<Report::Document(const Report::PageSpec &)> build;
    // Layouts of the same rows the preview switches between (工资发放表 / 工资条);
    // the one with this report's caption shows first. Empty: no switch.
    QList<ReportView> views;
};

// Shows a prepared report. The installed presenter is the modal preview; tests
// install one that only records what it was given, so no test blocks on it.
class ReportPresenter {
public:
    virtual ~ReportPresenter() = default;
    virtual void present(QWidget *parent, const PreparedReport &report) = 0;

    static ReportPresenter &get();
    // Takes no ownership; nullptr puts the preview back.
    static void install(ReportPresenter *p);
};

// The modal preview window.
class PreviewPresenter : public ReportPresenter {
public:
    void present(QWidget *parent, const PreparedReport &report) override;
};
