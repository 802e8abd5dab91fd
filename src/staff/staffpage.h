#pragma once

#include "app/appcontext.h"

#include <QList>
#include <QWidget>

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class RowColorDelegate;
class TFmSetClass;
class TFmWorker;
class ToolStrip;

// The staff page: the tool strip pnl1 and the staff list lvWorker, grouped by
// job type. It owns the employee dialog and the job-type dialog.
class StaffPage : public QWidget {
    Q_OBJECT
public:
    StaffPage(AppContext &ctx, QWidget *parent = nullptr);
    ~StaffPage() override;

    // LoadWorkerExecute: rebuilds the staff list and sets the status text.
    void loadWorker();
    int staffCount() const;
    void clearCurrentItem();
    // The employee dialog hides when the main window becomes active again.
    void hideWorkerDialog();
    QString statusText() const;

    QListWidget *list() const { return m_lvWorker; }
    // The employee items in load order (the group headers are not among them).
    QList<QListWidgetItem *> employees() const { return m_employees; }
    QListWidgetItem *currentListItem() const { return m_current; }
    bool isGrouped() const { return m_grouped; }
    TFmWorker *workerDialog() const { return m_fmWorker; }
    TFmSetClass *setClassDialog() const { return m_fmSetClass; }
    QMenu *popupMenu() const { return m_popup; }

    // What an item stands for.
    static int itemId(const QListWidgetItem *item);
    static QString itemClassName(const QListWidgetItem *item);
    static bool isHeader(const QListWidgetItem *item);
    static bool hasLeft(const QListWidgetItem *item);

public slots:
    void btnAddWorkerClick();
    void lvWorkerDblClick();
    // 修改信息 and the menu's 修改: the highlighted employee.
    void editHighlighted();
    void DelWorderExecute();
    void BtnSetClassClick();
    void N10Click();
    void N5Click();
    // Marks the selected employees as left on a date asked for; takes them back.
    void N11Click();
    void N12Click();
    void btnSearchClick();
    // Employees from a spreadsheet, after its preview.
    void importWorkers();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStrip();
    void buildMenu();
    // Puts the items into the order shown: group by group with their headers, or
    // the employees alone in load order. The selection is kept.
    void arrange();
    void fitHeaders();
    void PopupMenu1Popup();
    void selectEmployee(int id);
    void editEmployee(QListWidgetItem *item);
    QList<int> selectedIds(bool leavers) const;
    // Asks about every employee whose unpaid wages would drop off the payroll sheet.
    bool confirmUnpaid(const QList<int> &ids);

    AppContext &m_ctx;
    ToolStrip *m_pnl1 = nullptr;
    QPushButton *m_btnAddWorker = nullptr;
    QPushButton *m_btnDelWorker = nullptr;
    QPushButton *m_btnEdtWorker = nullptr;
    QPushButton *m_btnSetClass = nullptr;
    QLineEdit *m_edtSearch = nullptr;
    QPushButton *m_btnSearch = nullptr;
    QListWidget *m_lvWorker = nullptr;
    RowColorDelegate *m_rowDelegate = nullptr; // also the arrow on the selected employees
    QMenu *m_popup = nullptr;
    QAction *m_N2 = nullptr;
    QAction *m_N3 = nullptr;
    QAction *m_N10 = nullptr;
    QAction *m_N11 = nullptr;
    QAction *m_N12 = nullptr;
    TFmWorker *m_fmWorker = nullptr;
    TFmSetClass *m_fmSetClass = nullptr;

    QList<QListWidgetItem *> m_employees;      // load order
    QList<QListWidgetItem *> m_headers;        // one per group, "未分类" last
    QListWidgetItem *m_leaverHeader = nullptr; // the leavers' group, after all others
    QListWidgetItem *m_current = nullptr;      // the item under the last press
    bool m_grouped = true;
};
