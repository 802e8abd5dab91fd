#include "staff/staffpage.h"

#include "app/icons.h"
#include "app/toolstrip.h"
#include "data/database.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

StaffPage::StaffPage(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pnl1 = new ToolStrip(41, this);
    m_pnl1->setObjectName(QStringLiteral("pnl1"));
    layout->addWidget(m_pnl1);
    m_lvWorker = new QListWidget(this);
    m_lvWorker->setObjectName(QStringLiteral("lvWorker"));
    m_lvWorker->setViewMode(QListView::IconMode);
    m_lvWorker->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_lvWorker);
}

void StaffPage::loadWorker() {
    m_lvWorker->clear();
    m_current = nullptr;
    QSqlQuery q = m_ctx.db->exec(QStringLiteral("select worker.name_worker from worker left join worker_class"
                                                " on worker.class_worker=worker_class.class_id order by worker.rowid"));
    m_count = 0;
    while (q.next()) {
        new QListWidgetItem(Icons::il3(0), q.value(0).toString(), m_lvWorker);
        ++m_count;
    }
    if (m_ctx.setStatus)
        m_ctx.setStatus(statusText());
}

QString StaffPage::statusText() const {
    return QStringLiteral("进入员工管理界面，共有员工%1人。").arg(staffCount());
}

int StaffPage::staffCount() const {
    return m_count;
}

void StaffPage::clearCurrentItem() {
    m_current = nullptr;
}

void StaffPage::hideWorkerDialog() {}
