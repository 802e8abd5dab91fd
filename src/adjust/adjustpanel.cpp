#include "adjust/adjustpanel.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

AdjustPanel::AdjustPanel(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_lv1 = new QTreeWidget(this);
    m_lv1->setObjectName(QStringLiteral("lv1"));
    m_lv1->setRootIsDecorated(false);
    layout->addWidget(m_lv1, 1);
    m_pnl5 = new QWidget(this);
    m_pnl5->setObjectName(QStringLiteral("pnl5"));
    m_pnl5->setFixedHeight(34);
    layout->addWidget(m_pnl5);
}

void AdjustPanel::setSelectedEmployees(const QList<int> &, const QStringList &) {}
void AdjustPanel::setSheetDate(const QString &) {}

void AdjustPanel::setTotalLabel(QLabel *label) {
    label->setParent(m_pnl5);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(360, 0, 300, 34);
    label->show();
}

void AdjustPanel::clearList() {
    m_lv1->clear();
}
