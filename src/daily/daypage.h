#pragma once

#include "daily/daysheet.h"
#include "widgets/appcontext.h"

#include <QWidget>

class AdjustPanel;
class CellEditors;
class DayGrid;
class DayGridModel;
class QAction;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class ToolStrip;
class WorkLinePanel;

// The day page: the tool strip pnl2 and the body pnl3 with the job-type tree tv1,
// the day grid lv2 (a view of the day sheet) with its cell editors, and the
// reward area below the grid.
class DayPage : public QWidget {
    Q_OBJECT
public:
    DayPage(AppContext &ctx, QWidget *parent = nullptr);

    QDateTimeEdit *dtp1() const { return m_dtp1; }
    // Entering the page: load the sheet, rebuild the tree, recompute the total.
    void enterPage();
    // Before the page is left: a value still in an open cell editor goes into the
    // sheet, and the editors close.
    void commitEditors();
    bool isUnsaved() const { return m_sheet.isUnsaved(); }
    // btnSaveClick; a failure is shown and leaves isUnsaved() true.
    void save();
    void clearCurrentItem();
    // The data under the loaded sheet was replaced as a whole (a restore): a
    // save refused for a changed day gives this reason, until the day is loaded again.
    void dataReplaced(const QString &reason) { m_replacedReason = reason; }
    // The page's last word in the status bar again, after something else wrote there.
    void showStatusAgain() { showStatus(); }

    const DaySheet &sheet() const { return m_sheet; }
    QTreeView *grid() const;
    DayGridModel *gridModel() const { return m_model; }
    CellEditors *editors() const { return m_editors; }
    WorkLinePanel *linesPanel() const { return m_lines; }

public slots:
    void actLoadDayArrExecute();
    void actLoadDayGzTreeExecute();
    void ReShowDayHeji();
    void btnSaveClick();
    void btnClearClick();
    void btnAutoClick();
    void N7Click();
    // 复制上一工作日, 向下填充 and 撤销: the grid's commands of the keyboard.
    void actCopyPrevDayExecute();
    void actFillDownExecute();
    void actUndoDayExecute();
    // Day entries from a spreadsheet, after its preview; the shown day is
    // offered for saving first and loaded again after.
    void importDays();
    // F3 on a worker's row: his work lines of the day, below the grid.
    void openLines();
    // 集体计件 for the workers selected on the grid.
    void openTeamWork();
    // 工价表: the price table's dialog.
    void openPriceTable();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolStrip();
    void buildBody();
    void buildMenu();

    void tv1Changing(QTreeWidgetItem *node);
    void fillGrid(const QString &nodeText);
    void dtp1Change();
    void lv2Change();
    // The handlers of the tool strip first take the focus, so an open editor
    // commits its row before they work on the sheet; false when it could not.
    bool takeFocus(QWidget *button);
    // Before a save: the piece-rate rows whose day wage is not unit price x
    // quantity are named, and the clerk has them computed, keeps them, or goes
    // back (false; the rows are selected).
    bool checkWages();
    void saveSheet();
    // A day of a closed period is shown, not changed: marked, read-only, its
    // changing buttons off.
    void showClosed(const QString &refusal);
    QList<int> selectedRows() const;
    // After the sheet changed or was loaded: the total, the warnings and what can be undone.
    void showDayState();
    // The last message of the page with the count of warnings in the status bar.
    void showStatus(const QString &message);
    void showStatus() { showStatus(m_message); }
    // The selected rows; with none, after asking `question` (%1: the tree node), every row of the grid.
    QList<int> rowsToWorkOn(const QString &question) const;
    QString m_replacedReason;

    AppContext &m_ctx;
    DaySheet m_sheet;
    DayGridModel *m_model = nullptr;

    ToolStrip *m_pnl2 = nullptr;
    QDateTimeEdit *m_dtp1 = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnClear = nullptr;
    QPushButton *m_btnAuto = nullptr;
    QLineEdit *m_edtSearch2 = nullptr;
    QPushButton *m_btnSearch2 = nullptr;
    QWidget *m_pnl3 = nullptr;
    QSplitter *m_spl2 = nullptr;
    QSplitter *m_spl1 = nullptr;
    QTreeWidget *m_tv1 = nullptr;
    DayGrid *m_lv2 = nullptr;
    CellEditors *m_editors = nullptr;
    AdjustPanel *m_adjust = nullptr;
    QLabel *m_lblDayHeji = nullptr;
    QLabel *m_lblClosed = nullptr;
    QMenu *m_pm1 = nullptr;
    QAction *m_actUndoDay = nullptr;
    QString m_message; // the page's last word in the status bar
    bool m_closed = false;
    bool m_inDateChange = false;
    WorkLinePanel *m_lines = nullptr;
    bool m_priceItemsRead = false; // the lines' items read since the day was loaded
};
