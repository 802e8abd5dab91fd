#pragma once

#include "app/appcontext.h"

#include <QWidget>

class QDateTimeEdit;
class ToolStrip;

// The day page: the tool strip pnl2 and the body pnl3.
class DayPage : public QWidget {
    Q_OBJECT
public:
    DayPage(AppContext &ctx, QWidget *parent = nullptr);

    QDateTimeEdit *dtp1() const { return m_dtp1; }
    // Entering the page: load the sheet, rebuild the tree, recompute the total.
    void enterPage();
    // actEdtExitFoc: a value still in an open cell editor goes into the sheet.
    void commitEditors();
    bool isUnsaved() const;
    // btnSaveClick.
    void save();
    void clearCurrentItem();

private:
    AppContext &m_ctx;
    ToolStrip *m_pnl2 = nullptr;
    QWidget *m_pnl3 = nullptr;
    QDateTimeEdit *m_dtp1 = nullptr;
};
