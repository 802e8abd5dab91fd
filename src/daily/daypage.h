#pragma once

#include "app/appcontext.h"
#include "daily/daysheet.h"

#include <QWidget>

class AdjustPanel;
class QComboBox;
class QDateTimeEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class NumberEdit;
class ToolStrip;
class DayGrid;

// The day page: the tool strip pnl2 and the body pnl3 with the job-type tree tv1,
// the day grid lv2 with its four cell editors, and the reward area below the grid.
class DayPage : public QWidget {
    Q_OBJECT
public:
    // The parts of a grid row a left press can hit; the value zones carry the
    // numbers of their columns.
    enum class HitZone { None = 0, Unt = 2, Price = 3, Quantity = 4, Wage = 5, Beyond = 6 };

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

    const DaySheet &sheet() const { return m_sheet; }
    QTreeWidget *grid() const;
    QTreeWidgetItem *currentItem() const { return m_current; }
    // The sheet index a grid row carries.
    static int sheetIndex(const QTreeWidgetItem *row);

public slots:
    void actLoadDayArrExecute();
    void actLoadDayGzTreeExecute();
    void ReShowDayHeji();
    void btnSaveClick();
    void btnClearClick();
    void btnAutoClick();
    void N7Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Column { ColNo, ColName, ColUnt, ColPrice, ColQuantity, ColWage };

    void buildToolStrip();
    void buildBody();
    void buildEditors();
    void buildMenu();

    void tv1Changing(QTreeWidgetItem *node);
    void fillGrid(const QString &nodeText);
    void dtp1Change();
    void lv2MouseDown(Qt::MouseButton button, QPoint pos);
    void lv2Click();
    void lv2Change();
    void actShowEdtExecute();
    void actEdtChangLv2Execute();
    void actEdtExitFocExecute();
    void cbbUntChange(const QString &text);
    bool editorKey(int column, QKeyEvent *event);
    bool stepRow(int delta);
    void focusEditor(int column);
    QWidget *editor(int column) const;
    int editorColumn(const QObject *o) const;
    bool editorsOpen() const;
    void hideEditors();
    void selectOnly(QTreeWidgetItem *row);
    // The handlers of the tool strip first take the focus, so an open editor
    // commits its row before they work on the sheet.
    void takeFocus(QWidget *button);
    void saveSheet();
    QList<QTreeWidgetItem *> selectedRows() const;
    QList<QTreeWidgetItem *> allRows() const;
    // The selected rows; with none, after asking `question` (%1: the tree node), every row of the grid.
    QList<QTreeWidgetItem *> rowsToWorkOn(const QString &question) const;
    void loadChoices();

    AppContext &m_ctx;
    DaySheet m_sheet;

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
    AdjustPanel *m_adjust = nullptr;
    QLabel *m_lblDayHeji = nullptr;
    QMenu *m_pm1 = nullptr;

    QComboBox *m_cbbUnt = nullptr;
    NumberEdit *m_edtSa = nullptr;
    NumberEdit *m_edtNum = nullptr;
    NumberEdit *m_edtSaDay = nullptr;
    bool m_choicesShown = false;

    QTreeWidgetItem *m_current = nullptr; // the row the editors are bound to
    HitZone m_hit = HitZone::None;
    bool m_leftPressed = false;
    bool m_inExit = false;
    bool m_laying = false;
    int m_homeColumn = -1; // the editor the user last put the focus in
};
