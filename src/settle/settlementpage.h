#pragma once

#include "settle/closingstore.h"
#include "settle/settlementstore.h"
#include "widgets/appcontext.h"

#include <QList>
#include <QString>
#include <QWidget>

class ElidedLabel;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class SettlementSummaryModel;
class DetailListModel;
class QTreeWidget;
class QTreeWidgetItem;
class ToolStrip;

// The settlement page: the tool strip pnl6 and the body pnlCountPage with the
// job-type tree tv2, the summary lv3 and the personal detail lv4.
class SettlementPage : public QWidget {
    Q_OBJECT
public:
    SettlementPage(AppContext &ctx, QWidget *parent = nullptr);

    QDateTimeEdit *dtp2() const { return m_dtp2; }
    QDateTimeEdit *dtp3() const { return m_dtp3; }
    // actLoadTv2: rebuild the tree, which computes the summary of all employees.
    void enterPage();
    void clearCurrentItem();
    // The employees of the summary, one per row of lv3 in row order.
    QList<int> workerIds() const;
    // What lv3 and lv4 show, as values: the rows the reports print.
    const QList<SettleRow> &summaryRows() const;
    const QList<DetailRow> &detailRows() const;
    // The summary's context menu: closing and reopening the range.
    QMenu *summaryMenu() const { return m_pmSummary; }

public slots:
    // 结账: records the range and its amounts as paid; 反结账 undoes it.
    void closeRange();
    // The payroll sheet's rows as pay slips.
    void paySlipsClick();
    void reopenRange();
    // The selected employee's advances, deductions, take-back and bank account;
    // the payout settings, the checks before paying and the bank file.
    void advanceClick();
    void deductionClick();
    void repayClick();
    void bankAccountClick();
    void paySettingsClick();
    void payChecksClick();
    void payoutClick();

private slots:
    void tv2Changing(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void dateChanged();
    void lv3Change();
    void btnPr1Click();
    void btnPr2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStrip();
    QWidget *buildSummaryHalf();
    QWidget *buildDetailHalf();
    // actLoadGzGd: the summary of the settlement node over dtp2..dtp3.
    void actLoadGzGd();
    // actLoadGzMx: the detail of the employee selected in lv3.
    void actLoadGzMx();
    // The detail of the summary's row (none: an empty detail).
    void showDetail(int row);
    int selectedRow() const;
    void buildSummaryMenu();
    void shareWiderWindow(bool fitted = false);
    void makeRoomForSummary();
    int summaryHalfWidth(const QList<int> &columns) const;
    void placeTotal();
    void summaryMenuPopup();
    // The summary computed again, the same row selected.
    void reloadKeepingRow(int row);

    AppContext &m_ctx;
    ToolStrip *m_pnl6 = nullptr;
    QWidget *m_body = nullptr;
    QDateTimeEdit *m_dtp2 = nullptr;
    QDateTimeEdit *m_dtp3 = nullptr;
    QLineEdit *m_edtSearch3 = nullptr;
    QPushButton *m_btnSearch3 = nullptr;
    QSplitter *m_splitter = nullptr;
    QTreeWidget *m_tv2 = nullptr;
    ElidedLabel *m_lblHe1 = nullptr;
    QPushButton *m_btnPr1 = nullptr;
    QTableView *m_lv3 = nullptr;
    ElidedLabel *m_lblMxName = nullptr;
    QPushButton *m_btnPr2 = nullptr;
    QTableView *m_lv4 = nullptr;
    QMenu *m_pmSummary = nullptr;
    QAction *m_actPaySlips = nullptr;
    QAction *m_actClose = nullptr;
    QAction *m_actReopen = nullptr;
    QAction *m_actAdvance = nullptr;
    QAction *m_actDeduction = nullptr;
    QAction *m_actRepay = nullptr;
    QAction *m_actBank = nullptr;
    QAction *m_actSettings = nullptr;
    QAction *m_actChecks = nullptr;
    QAction *m_actPayout = nullptr;

    // The settlement job-type node: the text of the node whose employees lv3 shows;
    // none until the tree is first built.
    QString m_node;
    bool m_hasNode = false;
    bool m_buildingTree = false;
    SettlementSummaryModel *m_summary = nullptr;  // what lv3 and lblHe1 show
    DetailListModel *m_detailModel = nullptr;     // what lv4 shows
    int m_detailWorker = 0;                       // the employee whose detail lv4 shows
    int m_currentRow = -1;                        // the current list item: the lv3 row under the last press
    int m_summaryWidth = 0;                       // the summary half at the window's first size, for the figures shown
    int m_firstSummaryWidth = 0;                  // the same for a month's figures
    QList<int> m_summaryColumns, m_detailColumns; // the lists' widths before texts widen them
};
