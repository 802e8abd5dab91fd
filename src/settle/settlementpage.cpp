#include "settle/settlementpage.h"

#include "app/toolstrip.h"

#include <QDateTimeEdit>
#include <QVBoxLayout>

SettlementPage::SettlementPage(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pnl6 = new ToolStrip(41, this);
    m_pnl6->setObjectName(QStringLiteral("pnl6"));
    layout->addWidget(m_pnl6);
    auto makeDtp = [this](const char *name, int left) {
        auto *d = new QDateTimeEdit(m_pnl6);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        d->setGeometry(left, 10, 105, 21);
        return d;
    };
    m_dtp2 = makeDtp("dtp2", 88);
    m_dtp3 = makeDtp("dtp3", 216);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("pnlCountPage"));
    layout->addWidget(m_body, 1);
}

void SettlementPage::enterPage() {}
void SettlementPage::clearCurrentItem() {}
