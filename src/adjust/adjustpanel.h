#pragma once

#include "adjust/tformjk.h"
#include "widgets/appcontext.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class RewardListModel;
class RowColorDelegate;
class QTreeView;
class TFormJK;

// The reward and penalty area under the day grid: the list lv1 (88 high) and
// below it the strip pnl5 (34 high) with its four buttons and the day total.
class AdjustPanel : public QWidget {
    Q_OBJECT
public:
    explicit AdjustPanel(AppContext &ctx, QWidget *parent = nullptr);

    // The employees selected in the day grid, in grid row order, with their names
    // as the grid shows them. Rebuilds lv1 and enables the two add buttons exactly
    // when the list is not empty.
    void setSelectedEmployees(const QList<int> &workerIds, const QStringList &names);
    // The day sheet's date (day text) that new entries are dated with.
    void setSheetDate(const QString &dayText);
    // A day of a closed period takes no new entries: the add buttons stay off.
    void setDayClosed(bool closed);
    // Places the day total label in pnl5, right-aligned behind the buttons.
    void setTotalLabel(QLabel *label);
    // Empties lv1 (the grid was refilled).
    void clearList();

    QTreeView *lv1() const { return m_lv1; }
    RewardListModel *model() const { return m_model; }
    QWidget *pnl5() const { return m_pnl5; }
    QMenu *pm2() const { return m_pm2; }
    // The dialog, once a button has opened it (it is kept and reused).
    TFormJK *formJK() const { return m_formJK; }

    QSize sizeHint() const override;

    // Row roles of lv1's first column: the entry's jkid and the employee's id.
    static constexpr int JkidRole = Qt::UserRole;
    static constexpr int WorkerIdRole = Qt::UserRole + 1;

public slots:
    void actReshowJKExecute();
    void btnAddJClick();
    void btnAddKClick();
    void btnEdJKClick();
    void btnDelJKClick();
    void lv1Change();
    void lv1DblClick();
    void pm2Popup();
    void N17Click();

private:
    QPushButton *stripButton(const char *name, const QString &text, QRect geometry);
    void openAdd(bool penalty);
    TFormJK *dialog();
    // The selected rows, top to bottom.
    QList<int> selectedRows() const;
    // Why the selected entries cannot change (one of them lies in a closed
    // period), or empty.
    QString selectionRefusal() const;
    // Said in the status bar, when there is such a reason; true then.
    bool refusedClosed();

    AppContext &m_ctx;
    QTreeView *m_lv1 = nullptr;
    RewardListModel *m_model = nullptr;
    QWidget *m_pnl5 = nullptr;
    QPushButton *m_btnAddJ = nullptr;
    QPushButton *m_btnAddK = nullptr;
    QPushButton *m_btnEdJK = nullptr;
    QPushButton *m_btnDelJK = nullptr;
    QMenu *m_pm2 = nullptr;
    QAction *m_N17 = nullptr;
    QPointer<TFormJK> m_formJK;
    QList<int> m_workerIds;
    QStringList m_names;
    QString m_dayText;
    bool m_dayClosed = false;
    int m_iconColumn = 1;
    RowColorDelegate *m_rowDelegate = nullptr; // also the arrow on the selected rows
};
