/*
 * Shows the output report: the controls pick a range and a grouping, and a run computes one result
 * that feeds the table, the summary, the chart and the printout. That result stays in m_result, so
 * switching the chart or printing does not query again. A changed date takes effect with the next
 * run, whereas clicking a grouping starts a run at once.
 */
#include "worklines/outputreportdialog.h"

#include "report/reportpresenter.h"
#include "widgets/errorguard.h"
#include "widgets/stripedlist.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

// Keeps db by reference, so the database must outlive the dialog. The widgets belong to the dialog
// through Qt's parent chain and are deleted with it.
OutputReportDialog::OutputReportDialog(Database &db, const QDate &from, const QDate &to, QWidget *parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("dlgOutputReport"));
    setWindowTitle(QStringLiteral("产量统计"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_from = new QDateEdit(from, this);
    m_from->setObjectName(QStringLiteral("dtpFrom"));
    m_to = new QDateEdit(to, this);
    m_to->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit *e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        e->setCalendarPopup(true);
    }
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(m_to);
    // Two groups are needed because radio buttons under one parent would otherwise exclude each
    // other, leaving a single choice for both questions.
    m_by = new QButtonGroup(this);
    m_chartBy = new QButtonGroup(this);
    // The id given here is what checkedId() returns later: 1 means job type in m_by and the chart
    // by process in m_chartBy.
    const auto radio = [this, top](QButtonGroup *g, int id, const char *name, const QString &text) {
        auto *rb = new QRadioButton(text, this);
        rb->setObjectName(QLatin1String(name));
        g->addButton(rb, id);
        top->addWidget(rb);
        return rb;
    };
    radio(m_by, 0, "rbByWorker", QStringLiteral("按员工"))->setChecked(true);
    radio(m_by, 1, "rbByJobType", QStringLiteral("按工种"));
    top->addSpacing(12);
    radio(m_chartBy, 0, "rbChartMonth", QStringLiteral("图：按月"))->setChecked(true);
    radio(m_chartBy, 1, "rbChartProcess", QStringLiteral("图：按工序"));
    top->addStretch(1);
    auto *run = new QPushButton(QStringLiteral("统计(&Q)"), this);
    run->setObjectName(QStringLiteral("btnRun"));
    auto *print = new QPushButton(QStringLiteral("导出 / 打印(&P)"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    top->addWidget(run);
    top->addWidget(print);
    layout->addLayout(top);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_table = new QTableWidget(0, 6, split);
    m_table->setObjectName(QStringLiteral("lvOutput"));
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setMinimumSectionSize(64);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    ListLook::apply(m_table, true);
    m_chart = new QChartView(split);
    m_chart->setObjectName(QStringLiteral("chtOutput"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(180);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    layout->addWidget(m_summary);

    connect(run, &QPushButton::clicked, this, &OutputReportDialog::btnRunClick);
    connect(print, &QPushButton::clicked, this, &OutputReportDialog::btnPrintClick);
    connect(m_by, &QButtonGroup::idClicked, this, &OutputReportDialog::btnRunClick);
    connect(m_chartBy, &QButtonGroup::idClicked, this, &OutputReportDialog::showChart);
    resize(760, 560);
    // The first run fills m_result, so printing or switching the chart has a result to work on
    // before any click.
    btnRunClick();
}

// compute() finishes before m_result or the table is touched, so if it throws, the figures of the
// previous run stay in place.
void OutputReportDialog::btnRunClick() {
    guarded(this, [this] {
        const OutputReport::By by = m_by->checkedId() == 1 ? OutputReport::By::JobType : OutputReport::By::Worker;
        m_result = OutputReport::compute(m_db, m_from->date(), m_to->date(), by);
        m_table->setHorizontalHeaderLabels(OutputReport::headers(by));
        m_table->setRowCount(int(m_result.rows.size()));
        for (int r = 0; r < m_result.rows.size(); ++r) {
            const OutputReport::Row &row = m_result.rows[r];
            const QStringList t = OutputReport::texts(row);
            for (int c = 0; c < t.size(); ++c) {
                auto *cell = new QTableWidgetItem(t[c]);
                if (c >= 4)
                    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (row.kind != OutputReport::Row::Detail) {
                    QFont f = cell->font();
                    f.setBold(true);
                    cell->setFont(f);
                }
                // The table takes ownership of the cell and deletes the one it replaces.
                m_table->setItem(r, c, cell);
            }
        }
        m_table->resizeColumnsToContents();
        m_summary->setText(m_result.lines == 0 ? QStringLiteral("这段日期内没有计件明细。")
                                               : QStringLiteral("共 %1 条明细。").arg(m_result.lines));
        showChart();
    });
}

// Builds a new chart from m_result each time instead of altering the old one, so no series or axis
// of the former choice is left behind.
void OutputReportDialog::showChart() {
    const bool byMonth = m_chartBy->checkedId() != 1;
    const QList<QPair<QString, Money>> &data = byMonth ? m_result.byMonth : m_result.byProcess;
    auto *chart = new QChart;
    chart->setTitle(byMonth ? QStringLiteral("各月计件金额") : QStringLiteral("各工序计件金额"));
    chart->legend()->hide();
    auto *set = new QBarSet(QStringLiteral("金额"));
    QStringList categories;
    double top = 0;
    for (const auto &[label, amount] : data) {
        categories << label;
        *set << amount.toDouble();
        top = std::max(top, amount.toDouble());
    }
    set->setLabelColor(Qt::black);
    auto *series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // The series and each axis must be in the chart before attachAxis can join them.
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // The extra 15 percent leaves room for the labels above the bars: a top of 2000 gives an axis
    // up to 2300. Without a positive amount the axis runs from 0 to 1, since 0 to 0 would have no
    // height.
    y->setRange(0, top > 0 ? top * 1.15 : 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    QChart *old = m_chart->chart();
    m_chart->setChart(chart);
    // setChart hands the previous chart back to the caller, so it is deleted here, once the view
    // has let go of it.
    delete old;
}

void OutputReportDialog::btnPrintClick() {
    guarded(this, [this] {
        PreparedReport report;
        report.caption = QStringLiteral("产量统计");
        // The range comes from the result, not from the date fields, which may have been changed
        // since the run.
        report.title = OutputReport::titleText(m_result.from, m_result.to);
        report.spec = OutputReport::defaultSpec();
        // The lambda holds its own copy, so a later run in the dialog does not alter a report
        // already handed over.
        const OutputReport::Result result = m_result;
        report.build = [result](const Report::PageSpec &spec) {
            return OutputReport::build(result, QDate::currentDate(), spec);
        };
        ReportPresenter::get().present(this, report);
    });
}
