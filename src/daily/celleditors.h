#pragma once

#include "daily/daygridmodel.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QTreeView>
#include <functional>

struct AppContext;
class QComboBox;
class QKeySequence;
class QKeyEvent;
class QMenu;
class NumberEdit;

// The day grid lv2: a report list that tells its cell editors about presses
// before it selects and about clicks after it has.
class DayGrid : public QTreeView {
public:
    using QTreeView::QTreeView;
    // False: the press is not the grid's (the editors keep their row).
    std::function<bool(Qt::MouseButton, QPoint)> onMouseDown;
    std::function<void()> onClick;
    // A key typed in the grid itself; true when it was used.
    std::function<bool(QKeyEvent *)> onKey;
    // Editors laid over its cells: a screen reader finds the shown ones among
    // the grid's children, after its cells.
    QList<QWidget *> cellEditors;
    // Puts the grid's accessible side in place (once per program).
    static void exposeCellEditors();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool pressed(QMouseEvent *e);
    bool m_leftDown = false;
};

// The four cell editors of the day grid (cbbUnt, edtSa, edtNum, edtSaDay): laid
// over the cells of one row, loaded from what the grid shows, moved between by
// the keys, and committed into the day sheet whenever the focus leaves them.
class CellEditors : public QObject {
    Q_OBJECT
public:
    using Column = DayGridModel::Column;
    // The parts of a grid row a left press can hit; the value zones carry the
    // numbers of their columns.
    enum class HitZone {
        None = 0,
        Unt = Column::ColUnt,
        Price = Column::ColPrice,
        Quantity = Column::ColQuantity,
        Wage = Column::ColWage,
        Beyond = Column::ColumnCount
    };

    CellEditors(AppContext &ctx, DayGrid *grid, DayGridModel *model, QMenu *menu);

    // The grid row the editors are bound to (-1: none).
    int currentRow() const { return m_current; }
    void clearCurrent();
    bool isOpen() const;
    bool hasFocus() const;
    // Opens the editors on a grid row with the focus in the editor of `column`;
    // when that one is hidden (the unit price or quantity of a fixed-wage row)
    // the focus waits in the grid, so what is typed for it lands nowhere else.
    void openOn(int row, int column);
    // The sheet was loaded again: its billing-method choices are read at the next opening.
    void reloadChoices() { m_choicesShown = false; }
    // A day that cannot change: the editors no longer open (open ones close).
    void setReadOnly(bool readOnly);
    // actEdtChangLv2: the editors' texts into the current row and the sheet.
    // A number that cannot be read is refused (thrown) and the editors stay open.
    void commit();
    // The last commit was refused and nothing has been committed or loaded since.
    bool refused() const { return m_refused; }
    // Was the open row refused, and said so, as the focus left it for `w`?
    // Asked once: a second question about the same refusal answers false.
    bool refusalShownFor(QWidget *w);
    // A value still in an open editor goes into the sheet, and the editors close.
    void commitAndClose();
    // Keys of the page's commands (Ctrl+D, Ctrl+Z ...): an editor with the focus
    // leaves them to the page's shortcuts instead of taking them itself.
    void passKeys(const QList<QKeySequence> &keys) { m_passed = keys; }
    // The column a command on the grid works on: the editor with the focus, else
    // the one last worked in (the quantity at first).
    int workColumn() const;
    // Open editors hold text that differs from their row and is not committed.
    bool typed() const;
    // Open editors take their row's texts again (what was typed in them is
    // dropped), the focus staying in its column where the row has that editor.
    void reload();
    // The editors show the warnings of their cells as their tooltips.
    void updateTips();

signals:
    // After every commit, changed or not: the day total follows.
    void committed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool lv2MouseDown(Qt::MouseButton button, QPoint pos);
    void lv2Click();
    bool gridKey(QKeyEvent *event);
    void actShowEdtExecute();
    // Places the editors over the current row's cells.
    void layOut();
    void actEdtExitFocExecute();
    void cbbUntChange(const QString &text);
    void showNumberEditors(bool show);
    bool editorKey(int column, QKeyEvent *event);
    bool stepRow(int delta);
    void focusEditor(int column);
    // The nearest shown editor from `column` in direction `step` (`column` when none).
    int shownEditor(int column, int step) const;
    // The focus waits in the grid while the editors stay open over their row.
    void park();
    // The focus went to the grid while the editors wait over a fixed-wage row
    // for a unit price or quantity it has none of.
    bool parked() const;
    bool parkedKey(QKeyEvent *event);
    // Back into the editor whose text could not be committed.
    void backToRefused();
    QWidget *editor(int column) const;
    int editorColumn(const QObject *o) const;
    void hideEditors();
    void selectOnly(int row);
    void loadChoices();

    AppContext &m_ctx;
    DayGrid *m_grid;
    DayGridModel *m_model;

    QComboBox *m_cbbUnt = nullptr;
    NumberEdit *m_edtSa = nullptr;
    NumberEdit *m_edtNum = nullptr;
    NumberEdit *m_edtSaDay = nullptr;
    bool m_choicesShown = false;

    int m_current = -1;
    HitZone m_hit = HitZone::None;
    bool m_inExit = false;
    bool m_refused = false;
    QPointer<QWidget> m_refusalShownFor; // where the focus went when the row was refused
    bool m_laying = false;
    bool m_readOnly = false;
    int m_homeColumn = -1;                  // the editor the user last put the focus in while open
    int m_lastColumn = Column::ColQuantity; // ... and over all openings
    QList<QKeySequence> m_passed;
};
