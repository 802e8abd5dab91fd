#include "daily/daypage.h"

#include "app/toolstrip.h"

#include <QDateTimeEdit>
#include <QVBoxLayout>

DayPage::DayPage(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pnl2 = new ToolStrip(41, this);
    m_pnl2->setObjectName(QStringLiteral("pnl2"));
    layout->addWidget(m_pnl2);
    m_dtp1 = new QDateTimeEdit(m_pnl2);
    m_dtp1->setObjectName(QStringLiteral("dtp1"));
    m_dtp1->setCalendarPopup(true);
    m_dtp1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    m_dtp1->setGeometry(90, 10, 105, 21);
    m_pnl3 = new QWidget(this);
    m_pnl3->setObjectName(QStringLiteral("pnl3"));
    layout->addWidget(m_pnl3, 1);
}

void DayPage::enterPage() {}
void DayPage::commitEditors() {}
bool DayPage::isUnsaved() const {
    return false;
}
void DayPage::save() {}
void DayPage::clearCurrentItem() {}
