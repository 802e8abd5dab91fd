#pragma once

#include "app/appcontext.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTreeWidget;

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
    // Places the day total label in pnl5, right-aligned behind the buttons.
    void setTotalLabel(QLabel *label);
    // Empties lv1 (the grid was refilled).
    void clearList();

    QTreeWidget *lv1() const { return m_lv1; }
    QWidget *pnl5() const { return m_pnl5; }

private:
    AppContext &m_ctx;
    QTreeWidget *m_lv1 = nullptr;
    QWidget *m_pnl5 = nullptr;
};
