#pragma once

#include "app/appcontext.h"

#include <QWidget>

class QDateTimeEdit;
class ToolStrip;

// The settlement page: the tool strip pnl6 and the body pnlCountPage.
class SettlementPage : public QWidget {
    Q_OBJECT
public:
    SettlementPage(AppContext &ctx, QWidget *parent = nullptr);

    QDateTimeEdit *dtp2() const { return m_dtp2; }
    QDateTimeEdit *dtp3() const { return m_dtp3; }
    // actLoadTv2: rebuild the tree, which computes the summary of all employees.
    void enterPage();
    void clearCurrentItem();

private:
    AppContext &m_ctx;
    ToolStrip *m_pnl6 = nullptr;
    QWidget *m_body = nullptr;
    QDateTimeEdit *m_dtp2 = nullptr;
    QDateTimeEdit *m_dtp3 = nullptr;
};
