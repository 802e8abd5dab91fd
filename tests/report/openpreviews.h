#pragma once

#include "report/reportpreview.h"
#include "reporttools.h"

#include <memory>

// Keeps every report it is given, like the recording presenter, and opens it in
// the real preview without waiting for it, so that its tool bar can be used.
class OpenPreviews : public RecordingPresenter {
public:
    void present(QWidget *parent, const PreparedReport &report) override {
        RecordingPresenter::present(parent, report);
        preview = std::make_unique<ReportPreview>(report, parent);
        preview->show();
    }
    std::unique_ptr<ReportPreview> preview;
};
