#pragma once

#include "widgets/appcontext.h"

#include <QList>
#include <QWidget>

#include <QPersistentModelIndex>

class QAction;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class RowColorDelegate;
class StaffListModel;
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

    QListView *list() const { return m_lvWorker; }
    StaffListModel *model() const { return m_model; }
    // The employees' indexes in load order (the group headers are not among them).
    QModelIndexList employees() const;
    QModelIndex currentListItem() const { return m_current; }
    bool isGrouped() const;
    TFmWorker *workerDialog() const { return m_fmWorker; }
    TFmSetClass *setClassDialog() const { return m_fmSetClass; }
    QMenu *popupMenu() const { return m_popup; }

    // What a row stands for.
    static int itemId(const QModelIndex &item);
    static QString itemClassName(const QModelIndex &item);
    static bool isHeader(const QModelIndex &item);
    static bool hasLeft(const QModelIndex &item);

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
    void markLeft();
    void takeBackLeft();
    void btnSearchClick();
    // Employees from a spreadsheet, after its preview.
    void importWorkers();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStrip();
    void buildMenu();
    // Hides the group headers while the list is not grouped.
    void showHeaders();
    void fitHeaders();
    bool isSelected(const QModelIndex &item) const;
    // The highlighted employee (the first selected one when the current item is not).
    QModelIndex highlighted() const;
    enum class Ledger { Advances, Deductions, BankAccount };
    // 借支, 代扣 or 代发账户 of the highlighted employee.
    void openForHighlighted(Ledger ledger);
    void PopupMenu1Popup();
    void selectEmployee(int id);
    void editEmployee(const QModelIndex &item);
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
    QListView *m_lvWorker = nullptr;
    StaffListModel *m_model = nullptr;
    RowColorDelegate *m_rowDelegate = nullptr; // also the arrow on the selected employees
    QMenu *m_popup = nullptr;
    QAction *m_N2 = nullptr;
    QAction *m_N3 = nullptr;
    QAction *m_N10 = nullptr;
    QAction *m_actMarkLeft = nullptr;
    QAction *m_actTakeBackLeft = nullptr;
    QAction *m_actAdvance = nullptr;
    QAction *m_actDeduction = nullptr;
    QAction *m_actBank = nullptr;
    TFmWorker *m_fmWorker = nullptr;
    TFmSetClass *m_fmSetClass = nullptr;

    QPersistentModelIndex m_current; // the employee under the last press
};
