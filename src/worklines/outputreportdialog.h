#pragma once

#include "worklines/outputreport.h"

#include <QDialog>

class Database;
class QButtonGroup;
class QChartView;
class QDateEdit;
class QLabel;
class QTableWidget;

// 产量统计 on screen: the range, by worker or by job type, the table, a chart of
// the amounts by month or by process, and 导出 / 打印 into the report preview
// that the other reports use.
class OutputReportDialog : public QDialog {
    Q_OBJECT
public:
    OutputReportDialog(Database &db, const QDate &from, const QDate &to, QWidget *parent = nullptr);
    QTableWidget *table() const { return m_table; }
    const OutputReport::Result &result() const { return m_result; }
    QChartView *chart() const { return m_chart; }

public slots:
    void btnRunClick();
    void btnPrintClick();

private:
    void showChart();

    Database &m_db;
    OutputReport::Result m_result;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QButtonGroup *m_by = nullptr;
    QButtonGroup *m_chartBy = nullptr;
    QTableWidget *m_table = nullptr;
    QChartView *m_chart = nullptr;
    QLabel *m_summary = nullptr;
};
