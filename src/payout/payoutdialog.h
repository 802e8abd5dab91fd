#pragma once

#include "payout/payoutfile.h"
#include "settle/settlementstore.h"

#include <QDialog>

class Database;
class QComboBox;
class QPlainTextEdit;
class QTableWidget;

// 代发文件: the pre-flight check of a settlement's payout, the bank's column
// layout (picked, edited and kept by name), and the file written as .xlsx or .csv.
class PayoutDialog : public QDialog {
    Q_OBJECT
public:
    PayoutDialog(Database &db, const Settlement &settlement, QWidget *parent = nullptr);
    QString checkText() const;

public slots:
    void btnXlsxClick();
    void btnCsvClick();
    void btnSaveLayoutClick();
    void btnAddColumnClick();
    void btnDelColumnClick();

private:
    void showLayout(const QString &name);
    QList<PayoutColumn> columns() const;
    void write(bool xlsx);

    Database &m_db;
    Settlement m_settlement;
    QList<Payout::Line> m_lines;
    QComboBox *m_layout;
    QTableWidget *m_columns;
    QPlainTextEdit *m_check;
};
