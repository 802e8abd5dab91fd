#include "staff/tfmsetclass.h"

#include "data/database.h"
#include "staff/jobtypelistmodel.h"
#include "staff/staffchecks.h"
#include "staff/staffstore.h"
#include "ui_tfmsetclass.h"
#include "widgets/errorguard.h"
#include "widgets/icons.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

TFmSetClass::TFmSetClass(AppContext &ctx, QWidget *owner)
    : QDialog(owner), m_ctx(ctx), m_ui(std::make_unique<Ui::TFmSetClass>()) {
    // Window flags, fixed size and font come from the .ui file.
    m_ui->setupUi(this);

    QTableView *lv1 = m_ui->lv1;
    m_model = new JobTypeListModel(this);
    m_model->setPictures(Icons::il2(Icons::RowPencil), Icons::il2(Icons::RowPerson));
    lv1->setModel(m_model);
    ListLook::apply(lv1, false);
    lv1->setIconSize(QSize(16, 20));
    lv1->verticalHeader()->setDefaultSectionSize(20);
    lv1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    lv1->setColumnWidth(0, 40);
    lv1->viewport()->installEventFilter(this);
    lv1->installEventFilter(this);
    m_ui->edt1->hide();
    m_ui->edt1->installEventFilter(this);

    m_pm1 = new QMenu(this);
    m_pm1->setObjectName(QStringLiteral("pm1"));
    m_N1 = m_pm1->addAction(QStringLiteral("重命名(&R)"));
    m_N1->setObjectName(QStringLiteral("N1"));
    connect(m_N1, &QAction::triggered, this, &TFmSetClass::actEdItemExecute);
    connect(lv1, &QWidget::customContextMenuRequested, this, &TFmSetClass::pm1Popup);

    connect(m_ui->btnAdd, &QPushButton::clicked, this, &TFmSetClass::btnAddClick);
    connect(m_ui->btnDel, &QPushButton::clicked, this, &TFmSetClass::btnDelClick);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TFmSetClass::btnOKClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TFmSetClass::btnCancelClick);
    connect(m_ui->edt1, &QLineEdit::textChanged, this, [this](const QString &text) {
        // edt1Change: the row takes every change at once.
        if (m_ui->edt1->isVisible())
            m_model->setName(m_clicked, text);
    });
    // FormClose, however the dialog closes.
    connect(this, &QDialog::finished, this, [this] {
        hideEditor();
        if (m_ctx.mainWindow) {
            m_ctx.mainWindow->setEnabled(true);
            m_ctx.mainWindow->activateWindow();
        }
    });
}

TFmSetClass::~TFmSetClass() = default;

QTableView *TFmSetClass::list() const {
    return m_ui->lv1;
}

QLineEdit *TFmSetClass::editor() const {
    return m_ui->edt1;
}

QStringList TFmSetClass::names() const {
    return m_model->names();
}

int TFmSetClass::selectedRow() const {
    const QModelIndexList selected = m_ui->lv1->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TFmSetClass::showDialog() {
    // The list is read first: when that fails nothing has been disabled yet.
    FormShow();
    // Disabled before the dialog shows, so the dialog keeps the focus it takes.
    // Disabling a window disables the windows it owns too; the dialog itself
    // must stay usable.
    if (m_ctx.mainWindow) {
        m_ctx.mainWindow->setEnabled(false);
        setEnabled(true);
    }
    show();
    raise();
    activateWindow();
}

void TFmSetClass::FormShow() {
    hideEditor();
    m_deleted.clear();
    m_clicked = -1;
    StaffStore store(*m_ctx.db);
    QList<JobType> types;
    m_ctx.db->readSnapshot([&] {
        types = store.jobTypes();
        m_stamp = store.jobTypesStamp();
    });
    m_model->load(types);
    m_ui->lv1->clearSelection();
}

void TFmSetClass::btnAddClick() {
    QTableView *lv1 = m_ui->lv1;
    lv1->selectRow(m_model->addRow());
    lv1->setFocus();
}

void TFmSetClass::btnDelClick() {
    QTableView *lv1 = m_ui->lv1;
    const int row = selectedRow();
    if (row < 0)
        return;
    hideEditor();
    const int id = m_model->id(row);
    if (id != 0)
        m_deleted.append(id);
    m_model->removeRow(row);
    // The pressed row is gone, or has moved up by one.
    if (m_clicked == row)
        m_clicked = -1;
    else if (m_clicked > row)
        --m_clicked;
    if (m_model->rowCount() > 0) {
        lv1->selectRow(qMin(row, m_model->rowCount() - 1));
        lv1->setFocus();
    }
}

void TFmSetClass::openEditor(int row) {
    QTableView *lv1 = m_ui->lv1;
    QLineEdit *edt1 = m_ui->edt1;
    m_clicked = row;
    const QModelIndex cell = lv1->model()->index(row, 1);
    lv1->scrollTo(cell);
    const QRect rect = lv1->visualRect(cell);
    const QPoint topLeft = lv1->viewport()->mapTo(this, rect.topLeft());
    edt1->setGeometry(QRect(topLeft, QSize(lv1->columnWidth(1), lv1->rowHeight(row))));
    edt1->hide(); // setText while hidden does not touch the row
    edt1->setText(m_model->name(row));
    edt1->show();
    edt1->raise();
    edt1->setFocus();
}

void TFmSetClass::hideEditor() {
    m_ui->edt1->hide();
}

void TFmSetClass::actEdItemExecute() {
    // The menu renames the row it was enabled for, the highlighted one, where the
    // pointer's press or the arrow keys left it; the row an earlier rename ended
    // on may be another.
    if (sender() == m_N1) {
        QTableView *lv1 = m_ui->lv1;
        const int current = lv1->currentIndex().row();
        if (current >= 0 && lv1->selectionModel()->isSelected(m_model->index(current, JobTypeListModel::ColName)))
            m_clicked = current;
        else if (selectedRow() >= 0)
            m_clicked = selectedRow();
    }
    if (m_clicked < 0 || m_clicked >= m_model->rowCount()) {
        hideEditor();
        return;
    }
    openEditor(m_clicked);
}

void TFmSetClass::pm1Popup(QPoint pos) {
    m_N1->setEnabled(m_ui->lv1->selectionModel()->hasSelection());
    m_pm1->popup(m_ui->lv1->viewport()->mapToGlobal(pos));
}

bool TFmSetClass::eventFilter(QObject *watched, QEvent *event) {
    QTableView *lv1 = m_ui->lv1;
    if (watched == lv1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // lv1MouseDown: any button sets the clicked row, empty space clears it.
            m_clicked = lv1->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_clicked = lv1->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
            actEdItemExecute();
            return true;
        }
    } else if (watched == lv1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
        if (renameByKey(event))
            return true;
    } else if (watched == m_ui->edt1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const int last = m_model->rowCount() - 1;
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                hideEditor();
                if (m_clicked >= 0 && m_clicked < last)
                    openEditor(m_clicked + 1);
                return true;
            }
            if (key == Qt::Key_Up) {
                if (m_clicked > 0)
                    openEditor(m_clicked - 1);
                return true;
            }
            if (key == Qt::Key_Down) {
                if (m_clicked >= 0 && m_clicked < last)
                    openEditor(m_clicked + 1);
                return true;
            }
            if (key == Qt::Key_Escape) {
                // Ends the edit only; the dialog and the changes made in it stay.
                lv1->setFocus();
                hideEditor();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            hideEditor();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFmSetClass::renameByKey(QEvent *event) {
    // F2, or typing over the selected name, renames it without the mouse; the
    // typed text (through an input method too) replaces the name.
    const int selected = selectedRow();
    const int row = selected < 0 ? m_ui->lv1->currentIndex().row() : selected;
    if (row < 0 || m_ui->edt1->isVisible())
        return false;
    if (event->type() == QEvent::InputMethod) {
        const auto *im = static_cast<QInputMethodEvent *>(event);
        if (im->commitString().isEmpty() && im->preeditString().isEmpty())
            return false;
        openEditor(row);
        m_ui->edt1->clear();
        QApplication::sendEvent(m_ui->edt1, event);
        return true;
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (key->key() != Qt::Key_F2 && !typing)
        return false;
    openEditor(row);
    if (typing)
        m_ui->edt1->setText(text);
    return true;
}

void TFmSetClass::btnOKClick() {
    guarded(this, [this] {
        QTableView *lv1 = m_ui->lv1;
        const StaffChecks::Refusal refusal = StaffChecks::jobTypeNames(names());
        if (refusal.row >= 0) {
            Prompter::get().validation(this, refusal.text);
            lv1->selectRow(refusal.row);
            lv1->setFocus();
            return;
        }
        const QList<JobTypeRow> rows = m_model->rows();
        StaffStore store(*m_ctx.db);
        // Refuse before anything is written rather than failing part-way.
        if (!store.planJobTypeIds(rows, m_deleted)) {
            Prompter::get().validation(this, jobTypesFullText());
            return;
        }
        try {
            store.saveJobTypes(rows, m_deleted, m_stamp);
        } catch (const JobTypesChangedError &e) {
            // Nothing was written; the list shows the stored job types again on Yes.
            if (Prompter::get().question(this, e.message() + QStringLiteral("\n是否重新载入工种？"),
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                FormShow();
            return;
        }
        emit saved();
        accept();
    });
}

void TFmSetClass::btnCancelClick() {
    reject();
}
