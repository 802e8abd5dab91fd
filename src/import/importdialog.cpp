/*
 * Takes a spreadsheet from the file picker to the database in two stages: run() reads it into an
 * ImportPlan, then a modal preview shows what the plan would do and writes it on the import
 * button. The clerk can choose there whether rows already entered for their day are skipped or
 * replaced. fill() redraws summary, table and button from that choice, and importClick() hands the
 * same choice to ImportPlan::write(). Reading and writing run inside guarded(): after a failed
 * read run() returns 0, after a failed write the preview stays open.
 */
#include "import/importdialog.h"

#include "data/dberror.h"
#include "import/tablefile.h"
#include "widgets/errorguard.h"
#include "widgets/prompter.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QColor kFaultColour(255, 228, 225);
}

// The dialog owns the plan it is given, but keeps db by reference, so the database must outlive
// it.
ImportDialog::ImportDialog(Database &db, ImportPlan plan, const QString &fileName, QWidget *parent)
    : QDialog(parent), m_db(db), m_plan(std::move(plan)), m_fileName(fileName) {
    setObjectName(QStringLiteral("ImportDialog"));
    const bool days = m_plan.kind() == ImportPlan::Kind::DayEntries;
    setWindowTitle((days ? QStringLiteral("导入工资记录 - ") : QStringLiteral("导入员工 - ")) +
                   QFileInfo(fileName).fileName());
    // Day entries show eight columns (line, six cells, result) against four for employees, hence
    // the wider window.
    resize(days ? 820 : 520, 520);
    auto *layout = new QVBoxLayout(this);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("lvImport"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table, 1);

    auto *bottom = new QHBoxLayout;
    // Without a row already entered there is nothing to choose; both radio buttons then stay null,
    // which replaceEntered() reads as skip.
    if (m_plan.enteredCount() > 0) {
        bottom->addWidget(new QLabel(QStringLiteral("当天已录入的员工："), this));
        m_skip = new QRadioButton(QStringLiteral("跳过(&K)"), this);
        m_skip->setObjectName(QStringLiteral("rbSkip"));
        m_replace = new QRadioButton(QStringLiteral("替换(&R)"), this);
        m_replace->setObjectName(QStringLiteral("rbReplace"));
        auto *group = new QButtonGroup(this);
        group->addButton(m_skip);
        group->addButton(m_replace);
        // Keeping what was entered is the safe default.
        m_skip->setChecked(true);
        bottom->addWidget(m_skip);
        bottom->addWidget(m_replace);
        // A switch toggles both buttons, one off and one on; acting on the "on" signal alone
        // rebuilds the table once. The connection comes after setChecked(true), since fill() uses
        // m_import, which is still null here.
        connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool on) {
            if (on)
                fill();
        });
    }
    bottom->addStretch(1);
    auto *buttons = new QDialogButtonBox(this);
    m_import = buttons->addButton(QStringLiteral("导入(&I)"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("btnImport"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_import, &QPushButton::clicked, this, &ImportDialog::importClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    fill();
}

bool ImportDialog::replaceEntered() const {
    return m_replace && m_replace->isChecked();
}

void ImportDialog::fill() {
    const bool replace = replaceEntered();
    QString text = m_plan.summary(replace);
    QStringList faulty;
    for (const ImportPlan::Row &r : m_plan.rows()) {
        if (!r.problem.isEmpty())
            faulty << QString::number(r.line);
    }
    // The summary names at most 20 lines: with 25 faulty rows it lists the first 20 and then "…".
    if (!faulty.isEmpty()) {
        if (faulty.size() > 20)
            faulty = faulty.mid(0, 20) << QStringLiteral("…");
        text += QStringLiteral("\n有错误的行：第 %1 行（在表格最前面）。").arg(faulty.join(QStringLiteral("、")));
    }
    m_summary->setText(text);

    const QStringList columns = m_plan.columns();
    // clear() drops the header texts along with the items, so the labels are set again on each
    // refill.
    m_table->clear();
    m_table->setColumnCount(int(columns.size()));
    m_table->setHorizontalHeaderLabels(columns);
    // The faulty rows first, each part in file order.
    QList<const ImportPlan::Row *> order;
    for (const ImportPlan::Row &r : m_plan.rows()) {
        if (!r.problem.isEmpty())
            order << &r;
    }
    for (const ImportPlan::Row &r : m_plan.rows()) {
        if (r.problem.isEmpty())
            order << &r;
    }
    m_table->setRowCount(int(order.size()));
    for (int i = 0; i < order.size(); ++i) {
        const ImportPlan::Row &r = *order.at(i);
        // The cells must follow the order of ImportPlan::columns(): line number, the file's cells,
        // result.
        QStringList cells{QString::number(r.line)};
        cells << r.cells << ImportPlan::resultText(r, replace);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (!r.problem.isEmpty())
                item->setBackground(kFaultColour);
            m_table->setItem(i, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    // When each good row is already entered, skipping leaves nothing to import and the button is
    // off; choosing replace turns it on.
    m_import->setEnabled(m_plan.importCount(replace) > 0);
}

void ImportDialog::importClick() {
    const bool replace = replaceEntered();
    const bool done = guarded(this, [&] {
        WaitCursor wait;
        // Assigned when write() returns, so a write that throws leaves m_written at 0.
        m_written = m_plan.write(m_db, replace, m_fileName);
    });
    if (!done)
        return; // nothing was written; the clerk may cancel or try again
    Prompter::get().notice(this, QStringLiteral("导入完成，共导入 %1 行。").arg(m_written));
    accept();
}

int ImportDialog::run(Database &db, ImportPlan::Kind kind, QWidget *parent) {
    const bool days = kind == ImportPlan::Kind::DayEntries;
    const QString file =
        Prompter::get().openFileName(parent, days ? QStringLiteral("导入工资记录") : QStringLiteral("导入员工"),
                                     QStringLiteral("表格文件 (*.xlsx *.csv);;所有文件 (*)"));
    if (file.isEmpty())
        return 0;
    std::optional<ImportPlan> plan;
    const bool read = guarded(parent, [&] {
        WaitCursor wait;
        // A read fault comes back as text in the table; throwing it lets guarded() handle it like
        // a database error.
        const TableFile::Table table = TableFile::read(file);
        if (!table.error.isEmpty())
            throw DbError(table.error);
        plan = days ? ImportPlan::dayEntries(db, table.rows) : ImportPlan::employees(db, table.rows);
    });
    if (!read)
        return 0;
    // A fault of the whole file, such as a missing required column, is reported without a preview.
    // The flag passed to summary() makes no difference here.
    if (!plan->fileProblem().isEmpty()) {
        Prompter::get().error(parent, plan->summary(false));
        return 0;
    }
    ImportDialog dialog(db, std::move(*plan), file, parent);
    // The result of exec() is not needed: written() stays 0 unless a write finished.
    dialog.exec();
    return dialog.written();
}
