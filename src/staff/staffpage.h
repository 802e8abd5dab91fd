#pragma once

#include "app/appcontext.h"

#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QLineEdit;
class ToolStrip;

// The staff page: the tool strip pnl1 and the staff list lvWorker.
class StaffPage : public QWidget {
    Q_OBJECT
public:
    StaffPage(AppContext &ctx, QWidget *parent = nullptr);

    // LoadWorkerExecute: rebuilds the staff list and sets the status text.
    void loadWorker();
    int staffCount() const;
    void clearCurrentItem();
    // The employee dialog hides when the main window becomes active again.
    void hideWorkerDialog();
    QString statusText() const;

private:
    AppContext &m_ctx;
    ToolStrip *m_pnl1 = nullptr;
    QListWidget *m_lvWorker = nullptr;
    QListWidgetItem *m_current = nullptr;
    int m_count = 0;
};
