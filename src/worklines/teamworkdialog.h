#pragma once

#include "worklines/worklines.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// 集体计件: one quantity of one item for the workers chosen on the day grid,
// split equally, by shares or by hours. The shares are shown as they are
// typed; 确定 hands them to the day sheet.
class TeamWorkDialog : public QDialog {
    Q_OBJECT
public:
    struct Member {
        int workerId = 0;
        QString name;
    };
    TeamWorkDialog(const QList<WorkLines::PriceItem> &items, const QList<Member> &members, const QString &dayText,
                   QWidget *parent = nullptr);
    WorkLines::Team team() const { return m_team; }
    QList<WorkLines::TeamShare> shares() const { return m_shares; }
    QTableWidget *table() const { return m_table; }

private:
    void itemChanged();
    void recompute();
    void okClick();
    // The problem of the entries, empty when the shares could be computed.
    QString compute();

    QList<WorkLines::PriceItem> m_items; // the choices, active ones only
    QList<Member> m_members;
    QString m_day;
    WorkLines::Team m_team;
    QList<WorkLines::TeamShare> m_shares;
    QComboBox *m_item = nullptr;
    QLineEdit *m_qty = nullptr;
    QLineEdit *m_price = nullptr;
    QButtonGroup *m_split = nullptr;
    QTableWidget *m_table = nullptr;
    QComboBox *m_remainder = nullptr;
    QLineEdit *m_note = nullptr;
    QLabel *m_total = nullptr;
    bool m_filling = false;
};
