/*
 * Runs one dialog in two modes, adding an employee or changing one. Each opening refills the
 * job-type list from the database, records the mode and worker id, and preselects a row where it
 * can. OK checks the name, asks about a namesake, writes through StaffStore and announces the
 * result before closing. The dialog is reused, so an opening function has to set m_mode, m_id and
 * the fields each time; OK relies on them to choose the write.
 */
#include "staff/tfmworker.h"

#include "staff/staffchecks.h"
#include "staff/staffstore.h"
#include "ui_tfmworker.h"
#include "widgets/errorguard.h"
#include "widgets/icons.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"

#include <optional>

namespace {
// Each row's item keeps its job type's id under this role; the row 不分类 carries 0.
constexpr int kClassIdRole = Qt::UserRole;
}

TFmWorker::TFmWorker(AppContext &ctx, QWidget *owner)
    : QDialog(owner), m_ctx(ctx), m_ui(std::make_unique<Ui::TFmWorker>()) {
    // Window flags, fixed size and font come from the .ui file.
    m_ui->setupUi(this);

    QTableWidget *lv1 = m_ui->lv1;
    ListLook::apply(lv1, false)->markSelectedRows(lv1, 0, Icons::il2(Icons::RowPencil), Icons::il2(Icons::RowArrow));
    lv1->setIconSize(QSize(16, 20));
    lv1->verticalHeader()->setDefaultSectionSize(20);

    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFmWorker::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TFmWorker::btnCancelClick);
    connect(lv1, &QTableWidget::cellDoubleClicked, this, [this] { btnOkClick(); });
}

TFmWorker::~TFmWorker() = default;

QLineEdit *TFmWorker::nameEdit() const {
    return m_ui->edt1;
}

QTableWidget *TFmWorker::jobTypeList() const {
    return m_ui->lv1;
}

// The rows go before the read, so when jobTypes() throws the list is empty rather than showing old
// job types.
void TFmWorker::loadWorkerInfo() {
    QTableWidget *lv1 = m_ui->lv1;
    lv1->clearContents();
    lv1->setRowCount(0);
    auto addEntry = [lv1](const QString &text, int id) {
        const int row = lv1->rowCount();
        lv1->insertRow(row);
        auto *item = new QTableWidgetItem(Icons::il2(Icons::RowPencil), text);
        item->setData(kClassIdRole, id);
        lv1->setItem(row, 0, item);
    };
    for (const JobType &t : StaffStore(*m_ctx.db).jobTypes())
        addEntry(t.name, t.id);
    addEntry(QStringLiteral("不分类"), 0);
    // The lists and trees call the same group 未分类.
    lv1->item(lv1->rowCount() - 1, 0)->setToolTip(QStringLiteral("不属于任何工种，列在“未分类”中"));
    lv1->clearSelection();
    // clearSelection leaves the current cell in place; NoUpdate drops it without touching the
    // selection.
    lv1->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
}

void TFmWorker::showAndFocus() {
    show();
    raise();
    activateWindow();
    m_ui->lv1->setFocus();
    m_ui->edt1->setFocus();
}

void TFmWorker::openForAdd() {
    m_mode = Mode::Add;
    m_id = 0;
    setWindowTitle(QStringLiteral("新增员工"));
    m_ui->btnOk->setText(QStringLiteral("新增"));
    m_ui->edt1->clear();
    loadWorkerInfo();
    // Several newcomers in a row mostly share a job type: the last one chosen stays.
    if (m_lastAddedClass) {
        // A remembered 0 selects 不分类; an id no longer in the list matches no row and leaves
        // nothing selected.
        QTableWidget *lv1 = m_ui->lv1;
        for (int r = 0; r < lv1->rowCount(); ++r) {
            if (lv1->item(r, 0)->data(kClassIdRole).toInt() == *m_lastAddedClass) {
                lv1->selectRow(r);
                lv1->scrollToItem(lv1->item(r, 0));
                break;
            }
        }
    }
    showAndFocus();
}

// The job type is found by its text, and the first match wins. An empty or unknown className
// selects nothing, which btnOkClick passes on as no value rather than as 0. The list is loaded
// first, so a load that throws leaves the mode and id as they were.
void TFmWorker::openForEdit(int id, const QString &name, const QString &className, QPoint pointer) {
    loadWorkerInfo();
    m_ui->edt1->setText(name);
    if (!className.isEmpty()) {
        QTableWidget *lv1 = m_ui->lv1;
        for (int r = 0; r < lv1->rowCount(); ++r) {
            if (lv1->item(r, 0)->text() == className) {
                lv1->selectRow(r);
                break;
            }
        }
    }
    m_mode = Mode::Edit;
    m_id = id;
    m_shownName = name;
    setWindowTitle(QStringLiteral("修改信息"));
    m_ui->btnOk->setText(QStringLiteral("确定"));
    // A pointer at (400, 300) puts the dialog at (450, 195).
    move(pointer.x() + 50, pointer.y() - 105);
    showAndFocus();
}

void TFmWorker::btnOkClick() {
    guarded(this, [this] {
        const QString name = m_ui->edt1->text();
        const QString refusal = StaffChecks::workerName(name);
        if (!refusal.isEmpty()) {
            Prompter::get().validation(this, refusal + QStringLiteral("，请输入员工的姓名。"));
            m_ui->edt1->setFocus();
            return;
        }
        // No value means no row was selected, 0 means 不分类 was. Adding passes both to addWorker as
        // 0 but remembers them apart: after no value the next opening preselects nothing.
        std::optional<int> classId;
        const QList<QTableWidgetItem *> selected = m_ui->lv1->selectedItems();
        if (!selected.isEmpty())
            classId = selected.first()->data(kClassIdRole).toInt();
        StaffStore store(*m_ctx.db);
        if (!confirmName(store, name))
            return;
        int id = m_id;
        if (m_mode == Mode::Add) {
            id = store.addWorker(name, classId.value_or(0));
            m_lastAddedClass = classId;
        } else
            store.updateWorker(m_id, name, classId, m_shownName);
        // Reached only when the write did not throw; otherwise guarded reports the error and the
        // dialog stays open with what was typed.
        emit workerSaved(id, m_mode == Mode::Add);
        accept();
    });
}

bool TFmWorker::confirmName(StaffStore &store, const QString &name) {
    // Two of one name are allowed (namesakes exist), but mostly a slip: ask.
    const QList<StaffMember> staff = store.staff();
    // His own record is left out, so saving an unchanged name does not ask about himself.
    const bool taken =
        std::any_of(staff.cbegin(), staff.cend(), [&](const StaffMember &m) { return m.name == name && m.id != m_id; });
    if (!taken)
        return true;
    const auto answer = Prompter::get().question(
        this,
        QStringLiteral("已有名叫“%1”的员工，是否仍然%2？")
            .arg(name, m_mode == Mode::Add ? QStringLiteral("新增") : QStringLiteral("改用这个姓名")),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return true;
    m_ui->edt1->setFocus();
    m_ui->edt1->selectAll();
    return false;
}

void TFmWorker::btnCancelClick() {
    reject();
}
