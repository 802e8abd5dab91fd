#include "staff/staffpage.h"

#include "app/errorguard.h"
#include "app/icons.h"
#include "app/listsearch.h"
#include "app/prompter.h"
#include "app/stripedlist.h"
#include "app/toolstrip.h"
#include "data/datetext.h"
#include "import/importdialog.h"
#include "staff/jobtypenodes.h"
#include "staff/searchstep.h"
#include "staff/staffstore.h"
#include "staff/tfmsetclass.h"
#include "staff/tfmworker.h"

#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kIdRole = Qt::UserRole;        // employee id
constexpr int kClassRole = Qt::UserRole + 1; // job-type name, empty without one
constexpr int kHeaderRole = Qt::UserRole + 2;
constexpr int kGroupRole = Qt::UserRole + 3; // group number, -1 for none
constexpr int kLeftRole = Qt::UserRole + 4;  // the leaver's last day, invalid while employed
constexpr int kHeaderHeight = 26;
constexpr int kSpacing = 4;

// Employees as the list's usual cells; group headers as a caption with a rule.
class StaffDelegate : public RowColorDelegate {
public:
    using RowColorDelegate::RowColorDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (!index.data(kHeaderRole).toBool()) {
            RowColorDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        QFont f = option.font;
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(QColor(30, 57, 145));
        const QRect text = option.rect.adjusted(6, 0, -6, 0);
        QRect used;
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString(), &used);
        const int y = option.rect.center().y();
        if (used.right() + 10 < text.right()) {
            painter->setPen(QColor(157, 185, 235));
            painter->drawLine(used.right() + 8, y, text.right(), y);
        }
        painter->restore();
    }
};
} // namespace

StaffPage::StaffPage(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pnl1 = new ToolStrip(41, this);
    m_pnl1->setObjectName(QStringLiteral("pnl1"));
    layout->addWidget(m_pnl1);
    buildStrip();

    m_lvWorker = new QListWidget(this);
    m_lvWorker->setObjectName(QStringLiteral("lvWorker"));
    m_lvWorker->setAccessibleName(QStringLiteral("员工"));
    m_lvWorker->setViewMode(QListView::IconMode);
    m_lvWorker->setMovement(QListView::Static);
    m_lvWorker->setFlow(QListView::LeftToRight);
    m_lvWorker->setWrapping(true);
    m_lvWorker->setResizeMode(QListView::Adjust);
    m_lvWorker->setSpacing(kSpacing);
    m_lvWorker->setIconSize(QSize(45, 45));
    m_lvWorker->setWordWrap(false);
    m_lvWorker->setTextElideMode(Qt::ElideRight);
    m_lvWorker->setFrameShape(QFrame::NoFrame);
    m_lvWorker->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvWorker->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvWorker->setDragEnabled(false);
    m_lvWorker->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_lvWorker->setContextMenuPolicy(Qt::CustomContextMenu);
    ListLook::apply(m_lvWorker, false);
    m_rowDelegate = new StaffDelegate(false, m_lvWorker);
    m_lvWorker->setItemDelegate(m_rowDelegate);
    m_rowDelegate->markSelectedRows(m_lvWorker, 0, Icons::il3(Icons::StaffPerson), Icons::il3(Icons::StaffSelected));
    m_lvWorker->viewport()->installEventFilter(this);
    layout->addWidget(m_lvWorker);

    buildMenu();

    QWidget *owner = m_ctx.mainWindow ? m_ctx.mainWindow : this;
    m_fmSetClass = new TFmSetClass(m_ctx, owner);
    m_fmWorker = new TFmWorker(m_ctx, owner);
    connect(m_fmWorker, &TFmWorker::workerSaved, this, [this](int id, bool added) {
        loadWorker();
        if (added)
            selectEmployee(id);
    });
    // FormClose of the employee dialog.
    connect(m_fmWorker, &QDialog::finished, this, [this] {
        m_lvWorker->activateWindow();
        m_lvWorker->setFocus();
    });
    connect(m_fmSetClass, &TFmSetClass::saved, this, &StaffPage::loadWorker);
}

StaffPage::~StaffPage() = default;

void StaffPage::buildStrip() {
    m_btnAddWorker = placedButton(m_pnl1, "btnAddWorker", QStringLiteral("增加员工(&A)"), QRect(8, 8, 97, 25));
    m_btnDelWorker = placedButton(m_pnl1, "btnDelWorker", QStringLiteral("删除员工(&D)"), QRect(108, 8, 97, 25));
    m_btnEdtWorker = placedButton(m_pnl1, "btnEdtWorker", QStringLiteral("修改信息(&E)"), QRect(208, 8, 97, 25));
    m_btnSetClass = placedButton(m_pnl1, "BtnSetClass", QStringLiteral("工种设置"), QRect(328, 8, 81, 25));
    m_edtSearch = new QLineEdit(m_pnl1);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_edtSearch->setGeometry(511, 10, 86, 21);
    m_edtSearch->setAccessibleName(QStringLiteral("搜索姓名"));
    m_btnSearch = placedButton(m_pnl1, "btnSearch", QStringLiteral("搜  索 (Enter)"), QRect(603, 8, 92, 25));

    connect(m_btnAddWorker, &QPushButton::clicked, this, &StaffPage::btnAddWorkerClick);
    connect(m_btnDelWorker, &QPushButton::clicked, this, &StaffPage::DelWorderExecute);
    connect(m_btnEdtWorker, &QPushButton::clicked, this, &StaffPage::editHighlighted);
    connect(m_btnSetClass, &QPushButton::clicked, this, &StaffPage::BtnSetClassClick);
    bindSearchTrigger(m_edtSearch, m_btnSearch, [this] { btnSearchClick(); });
}

void StaffPage::buildMenu() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char *name, const QString &caption, int icon) {
        QAction *a = m_popup->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (icon >= 0)
            a->setIcon(Icons::menu(icon));
        return a;
    };
    QAction *N1 = item("N1", QStringLiteral("新增(&A)"), 12);
    m_N2 = item("N2", QStringLiteral("删除(&D)"), 6);
    m_N3 = item("N3", QStringLiteral("修改(&E)"), 13);
    m_popup->addSeparator()->setObjectName(QStringLiteral("N9"));
    m_N10 = item("N10", QStringLiteral("分组"), -1);
    m_N10->setCheckable(true);
    m_N10->setChecked(true);
    m_popup->addSeparator()->setObjectName(QStringLiteral("N4"));
    QAction *N5 = item("N5", QStringLiteral("全选(&Z)"), 15);
    m_popup->addSeparator()->setObjectName(QStringLiteral("N6"));
    m_N11 = item("N11", QStringLiteral("离职(&L)..."), -1);
    m_N12 = item("N12", QStringLiteral("取消离职"), -1);
    m_popup->addSeparator();
    QAction *importWorkers = item("actImportWorkers", QStringLiteral("导入员工(&I)..."), -1);

    connect(N1, &QAction::triggered, this, &StaffPage::btnAddWorkerClick);
    connect(m_N2, &QAction::triggered, this, &StaffPage::DelWorderExecute);
    connect(m_N3, &QAction::triggered, this, &StaffPage::editHighlighted);
    connect(m_N10, &QAction::triggered, this, &StaffPage::N10Click);
    connect(N5, &QAction::triggered, this, &StaffPage::N5Click);
    connect(m_N11, &QAction::triggered, this, &StaffPage::N11Click);
    connect(m_N12, &QAction::triggered, this, &StaffPage::N12Click);
    connect(importWorkers, &QAction::triggered, this, &StaffPage::importWorkers);
    connect(m_popup, &QMenu::aboutToShow, this, &StaffPage::PopupMenu1Popup);
    connect(m_lvWorker, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) { m_popup->popup(m_lvWorker->viewport()->mapToGlobal(pos)); });
}

int StaffPage::itemId(const QListWidgetItem *item) {
    return item ? item->data(kIdRole).toInt() : 0;
}

QString StaffPage::itemClassName(const QListWidgetItem *item) {
    return item ? item->data(kClassRole).toString() : QString();
}

bool StaffPage::isHeader(const QListWidgetItem *item) {
    return item && item->data(kHeaderRole).toBool();
}

bool StaffPage::hasLeft(const QListWidgetItem *item) {
    return item && item->data(kLeftRole).toDate().isValid();
}

void StaffPage::loadWorker() {
    StaffStore store(*m_ctx.db);
    const QList<JobType> types = store.jobTypes();
    const QList<StaffMember> staff = store.staff();

    m_current = nullptr;
    m_employees.clear();
    m_headers.clear();
    m_leaverHeader = nullptr;
    m_lvWorker->clear();

    // Group k holds job type k in the order read; the last group the employees without one.
    QList<int> groupIds;
    auto addHeader = [this, &groupIds](const QString &caption, int classId) {
        auto *h = new QListWidgetItem(caption);
        h->setData(kHeaderRole, true);
        h->setFlags(Qt::ItemIsEnabled);
        m_headers << h;
        groupIds << classId;
    };
    for (const JobType &t : types)
        addHeader(t.name, t.id);
    addHeader(JobTypeNodes::Unclassified, 0);
    if (std::any_of(staff.cbegin(), staff.cend(), [](const StaffMember &m) { return m.hasLeft(); })) {
        m_leaverHeader = new QListWidgetItem(QStringLiteral("离职员工"));
        m_leaverHeader->setData(kHeaderRole, true);
        m_leaverHeader->setFlags(Qt::ItemIsEnabled);
    }

    for (const StaffMember &m : staff) {
        auto *item = new QListWidgetItem(Icons::il3(Icons::StaffPerson), m.name);
        item->setData(kIdRole, m.id);
        item->setData(kClassRole, m.className);
        item->setData(kGroupRole, static_cast<int>(groupIds.indexOf(m.classId)));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        item->setSizeHint(QSize(80, 72));
        item->setToolTip(m.hasLeft() ? QStringLiteral("%1（%2离职）").arg(m.name, DateText::shortText(m.leftDay))
                                     : m.name);
        item->setData(kLeftRole, m.leftDay);
        m_employees << item;
    }
    arrange();
    if (m_ctx.setStatus)
        m_ctx.setStatus(statusText());
}

void StaffPage::arrange() {
    QList<QListWidgetItem *> selected;
    for (QListWidgetItem *item : m_employees)
        if (item->isSelected())
            selected << item;
    {
        const QSignalBlocker block(m_lvWorker);
        while (m_lvWorker->count() > 0)
            m_lvWorker->takeItem(m_lvWorker->count() - 1);
        // Leavers stand apart at the end, under their own header, in both layouts.
        if (m_grouped) {
            // An employee whose job type no longer exists belongs to no group: it
            // stands first, without a header, rather than vanish from the list.
            for (QListWidgetItem *item : m_employees)
                if (item->data(kGroupRole).toInt() < 0 && !hasLeft(item))
                    m_lvWorker->addItem(item);
            for (int g = 0; g < m_headers.size(); ++g) {
                m_lvWorker->addItem(m_headers[g]);
                for (QListWidgetItem *item : m_employees)
                    if (item->data(kGroupRole).toInt() == g && !hasLeft(item))
                        m_lvWorker->addItem(item);
            }
        } else {
            for (QListWidgetItem *item : m_employees)
                if (!hasLeft(item))
                    m_lvWorker->addItem(item);
        }
        if (m_leaverHeader) {
            m_lvWorker->addItem(m_leaverHeader);
            for (QListWidgetItem *item : m_employees)
                if (hasLeft(item))
                    m_lvWorker->addItem(item);
        }
        if (!m_grouped)
            for (QListWidgetItem *h : m_headers)
                m_lvWorker->addItem(h);
        for (QListWidgetItem *h : m_headers)
            h->setHidden(!m_grouped);
        for (QListWidgetItem *item : selected)
            item->setSelected(true);
    }
    fitHeaders();
    m_rowDelegate->updateRowPictures();
}

void StaffPage::fitHeaders() {
    // A header as wide as the viewport makes the icon flow break before and after it.
    const int width = qMax(40, m_lvWorker->viewport()->width() - 2 * kSpacing - 1);
    for (QListWidgetItem *h : m_headers)
        if (h->sizeHint().width() != width)
            h->setSizeHint(QSize(width, kHeaderHeight));
    if (m_leaverHeader && m_leaverHeader->sizeHint().width() != width)
        m_leaverHeader->setSizeHint(QSize(width, kHeaderHeight));
}

QString StaffPage::statusText() const {
    return QStringLiteral("进入员工管理界面，共有员工%1人。").arg(staffCount());
}

int StaffPage::staffCount() const {
    return static_cast<int>(m_employees.size());
}

void StaffPage::clearCurrentItem() {
    m_current = nullptr;
}

void StaffPage::hideWorkerDialog() {
    // Hidden, not closed: nothing is saved and the closing handling does not run.
    if (m_fmWorker && m_fmWorker->isVisible())
        m_fmWorker->hide();
}

void StaffPage::selectEmployee(int id) {
    m_lvWorker->clearSelection();
    for (QListWidgetItem *item : m_employees) {
        if (itemId(item) == id) {
            item->setSelected(true);
            break;
        }
    }
}

bool StaffPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_lvWorker->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // lvWorkerMouseDown: any button; a header or empty space leaves no current item.
            QListWidgetItem *item = m_lvWorker->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            m_current = (item && !isHeader(item)) ? item : nullptr;
            if (event->type() == QEvent::MouseButtonDblClick)
                lvWorkerDblClick();
            break;
        }
        case QEvent::Resize:
            fitHeaders();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StaffPage::PopupMenu1Popup() {
    const bool any = !m_lvWorker->selectedItems().isEmpty();
    m_N2->setEnabled(any);
    m_N3->setEnabled(any);
    m_N11->setEnabled(!selectedIds(false).isEmpty());
    m_N12->setEnabled(!selectedIds(true).isEmpty());
}

void StaffPage::importWorkers() {
    if (ImportDialog::run(*m_ctx.db, ImportPlan::Kind::Employees, window()) > 0)
        guarded(window(), [this] { loadWorker(); });
}

void StaffPage::btnAddWorkerClick() {
    guarded(window(), [this] { m_fmWorker->openForAdd(); });
}

void StaffPage::lvWorkerDblClick() {
    editEmployee(m_current);
}

void StaffPage::editHighlighted() {
    // The employee the clerk sees highlighted, however he got there (a click,
    // the arrow keys, the search); not the one last pressed with the mouse.
    QListWidgetItem *item = m_lvWorker->currentItem();
    if (!item || isHeader(item) || !item->isSelected()) {
        item = nullptr;
        for (QListWidgetItem *e : std::as_const(m_employees)) {
            if (e->isSelected() && (!item || m_lvWorker->row(e) < m_lvWorker->row(item)))
                item = e;
        }
    }
    if (item)
        m_current = item;
    editEmployee(item);
}

void StaffPage::editEmployee(QListWidgetItem *item) {
    if (!item)
        return;
    m_edtSearch->setFocus();
    guarded(window(),
            [this, item] { m_fmWorker->openForEdit(itemId(item), item->text(), itemClassName(item), QCursor::pos()); });
}

void StaffPage::DelWorderExecute() {
    guarded(window(), [this] {
        QList<int> ids;
        QStringList names;
        for (QListWidgetItem *item : m_employees)
            if (item->isSelected()) {
                ids << itemId(item);
                names << item->text();
            }
        if (ids.isEmpty())
            return;
        // Refused at once rather than after the questions.
        StaffStore(*m_ctx.db).ensureDeletable(ids);
        // The question names whom it deletes: the selection may not be what the clerk thinks.
        constexpr int kNamed = 10;
        QString whom = names.mid(0, kNamed).join(QStringLiteral("、"));
        if (names.size() > kNamed)
            whom += QStringLiteral("……共 %1 人").arg(names.size());
        const auto answer = Prompter::get().question(
            m_ctx.mainWindow ? m_ctx.mainWindow : window(),
            QStringLiteral("将删除：%1\n删除员工是不可复原的，是否继续？").arg(whom),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, QStringLiteral("删除员工"));
        if (answer != QMessageBox::Ok || !confirmUnpaid(ids))
            return;
        StaffStore(*m_ctx.db).deleteWorkers(ids);
        loadWorker();
        m_lvWorker->setFocus();
    });
}

void StaffPage::BtnSetClassClick() {
    guarded(window(), [this] { m_fmSetClass->showDialog(); });
}

void StaffPage::N10Click() {
    m_grouped = !m_grouped;
    m_N10->setChecked(m_grouped);
    arrange();
}

void StaffPage::N5Click() {
    m_lvWorker->selectAll();
}

void StaffPage::btnSearchClick() {
    // The employees in load order; the headers take no part.
    QStringList names;
    int firstSelected = -1;
    for (int i = 0; i < m_employees.size(); ++i) {
        names << m_employees[i]->text();
        if (firstSelected < 0 && m_employees[i]->isSelected())
            firstSelected = i;
    }
    const int match = SearchStep::next(names, firstSelected, m_edtSearch->text());
    if (match < 0) {
        if (m_ctx.setStatus && !m_edtSearch->text().isEmpty())
            m_ctx.setStatus(QStringLiteral("没有找到姓名含“%1”的员工。").arg(m_edtSearch->text()));
        return;
    }
    // Select without moving the list's focused item; the match is brought into view.
    m_lvWorker->selectionModel()->select(m_lvWorker->indexFromItem(m_employees[match]),
                                         QItemSelectionModel::ClearAndSelect);
    m_lvWorker->scrollToItem(m_employees[match]);
    if (m_ctx.setStatus)
        m_ctx.setStatus(statusText());
    m_lvWorker->setFocus();
    m_edtSearch->setFocus();
}

QList<int> StaffPage::selectedIds(bool leavers) const {
    QList<int> ids;
    for (QListWidgetItem *item : m_employees)
        if (item->isSelected() && hasLeft(item) == leavers)
            ids << itemId(item);
    return ids;
}

bool StaffPage::confirmUnpaid(const QList<int> &ids) {
    StaffStore store(*m_ctx.db);
    for (QListWidgetItem *item : m_employees) {
        if (!ids.contains(itemId(item)))
            continue;
        const std::optional<Money> unpaid = store.unpaidWages(itemId(item));
        const QString amount = unpaid ? unpaid->fixed2() : QString();
        if (amount == QLatin1String("0.00") || amount == QLatin1String("-0.00"))
            continue;
        // An amount beyond the money range cannot be added up, but the question still asks.
        QString text =
            unpaid
                ? QStringLiteral("该员工还有未结账的工资 %1 元，删除后将不出现在工资发放表上。是否继续？").arg(amount)
                : QStringLiteral("该员工还有未结账的工资（其中有超出范围的金额，无法合计），"
                                 "删除后将不出现在工资发放表上。是否继续？");
        // With several selected the question has to say whom it means.
        if (ids.size() > 1)
            text = item->text() + QStringLiteral("：") + text;
        const auto answer = Prompter::get().question(m_ctx.mainWindow ? m_ctx.mainWindow : window(), text,
                                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    return true;
}

void StaffPage::N11Click() {
    guarded(window(), [this] {
        const QList<int> ids = selectedIds(false);
        if (ids.isEmpty())
            return;
        const QDate day = Prompter::get().pickDate(
            m_ctx.mainWindow ? m_ctx.mainWindow : window(), QStringLiteral("离职"),
            QStringLiteral("最后工作日（此日之后不再出现在日工资表上）："), QDate::currentDate());
        if (!day.isValid())
            return;
        StaffStore(*m_ctx.db).setLeftDay(ids, day);
        loadWorker();
    });
}

void StaffPage::N12Click() {
    guarded(window(), [this] {
        const QList<int> ids = selectedIds(true);
        if (ids.isEmpty())
            return;
        StaffStore(*m_ctx.db).setLeftDay(ids, QDate());
        loadWorker();
    });
}
