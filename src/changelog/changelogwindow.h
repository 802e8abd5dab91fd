#pragma once

#include "data/changelog.h"
#include "widgets/appcontext.h"

#include <QWidget>

class ChangeLogModel;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTreeView;

// 修改记录: the change log read, never changed. Filters by the day of the
// change, employee, action and desk; newest first; each entry opens to its
// values before and after; printed and exported as the reports are.
class ChangeLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChangeLogWindow(AppContext &ctx, QWidget *parent = nullptr);

    // The one window of the main window: opened, or brought forward and read again.
    static ChangeLogWindow *showFor(AppContext &ctx);

    ChangeLogModel *model() const { return m_model; }
    QTreeView *list() const { return m_lvLog; }
    // The filter as the controls set it.
    ChangeLog::Filter filter() const;

public slots:
    // Reads the entries of the filter again.
    void btnLogFindClick();
    // The entries of the filter in the report preview (print, PDF, .xlsx …).
    void btnLogPrintClick();

private:
    void fillChoices();
    void showCount();

    AppContext &m_ctx;
    QDateTimeEdit *m_from = nullptr;
    QDateTimeEdit *m_to = nullptr;
    QComboBox *m_worker = nullptr;
    QComboBox *m_action = nullptr;
    QComboBox *m_desk = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_print = nullptr;
    QLabel *m_count = nullptr;
    QTreeView *m_lvLog = nullptr;
    ChangeLogModel *m_model = nullptr;
    bool m_filling = false;
};
