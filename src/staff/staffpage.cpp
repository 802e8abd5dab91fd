/*
 * Shows the employees as a wrapping icon list with a button strip, a search box and a context
 * menu, and runs the clerk's commands on them. loadWorker reads job types and staff from the store
 * into the model, whose reset and layout signals lead to showHeaders for header visibility, header
 * width and row pictures. Commands that change staff write through a store or a dialog and then
 * load the whole list again instead of patching rows. Two ideas of the chosen employee exist side
 * by side: m_current, which eventFilter sets for the double click, and the view's selection, which
 * the menu, strip and search go by.
 */
#include "staff/staffpage.h"

#include "payout/netpaydialogs.h"
#include "settle/netpaystore.h"

#include "import/importdialog.h"
#include "staff/searchstep.h"
#include "staff/stafflistmodel.h"
#include "staff/staffstore.h"
#include "staff/tfmsetclass.h"
#include "staff/tfmworker.h"
#include "widgets/errorguard.h"
#include "widgets/icons.h"
#include "widgets/listsearch.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"
#include "widgets/toolstrip.h"

#include <QCursor>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by the view's item spacing and the header width worked out in fitHeaders, which must
// agree or the headers no longer fit one line of the flow.
constexpr int kSpacing = 4;

// Employees as the list's usual cells; group headers as a caption with a rule.
class StaffDelegate : public RowColorDelegate {
public:
    using RowColorDelegate::RowColorDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        if (!index.data(StaffListModel::HeaderRole).toBool()) {
            RowColorDelegate::paint(painter, option, index);
            return;
        }
        // The painter is shared with the cells painted after this one, so font and pen are put
        // back by the restore below.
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
        // The rule starts 8 pixels after the caption and is drawn only if more than 2 pixels of it
        // would remain: with text.right() at 300, a caption ending at 289 gets a rule from 297 to
        // 300, one ending at 290 gets none.
        if (used.right() + 10 < text.right()) {
            painter->setPen(QColor(157, 185, 235));
            painter->drawLine(used.right() + 8, y, text.right(), y);
        }
        painter->restore();
    }
};
} // namespace

// The order matters here: the model is set on the view before the signals are connected, and the
// delegate must exist before the first loadWorker, because showHeaders uses it.
StaffPage::StaffPage(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pnl1 = new ToolStrip(41, this);
    m_pnl1->setObjectName(QStringLiteral("pnl1"));
    layout->addWidget(m_pnl1);
    buildStrip();

    m_lvWorker = new QListView(this);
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
    m_model = new StaffListModel(this);
    m_lvWorker->setModel(m_model);
    // Every change of the rows' order: the group headers show only while grouped.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &StaffPage::showHeaders);
    // A reset makes QListView forget its hidden rows. The view connected itself in setModel, so
    // its own reset handling runs first and showHeaders then hides the rows afresh; connected the
    // other way round, the hiding would be lost.
    connect(m_model, &QAbstractItemModel::modelReset, this, &StaffPage::showHeaders);
    ListLook::apply(m_lvWorker, false);
    m_rowDelegate = new StaffDelegate(false, m_lvWorker);
    m_lvWorker->setItemDelegate(m_rowDelegate);
    m_rowDelegate->markSelectedRows(m_lvWorker, 0, Icons::il3(Icons::StaffPerson), Icons::il3(Icons::StaffSelected));
    // Mouse and resize events of a scroll area arrive at its viewport, not at the list widget
    // itself, so the filter has to sit there.
    m_lvWorker->viewport()->installEventFilter(this);
    layout->addWidget(m_lvWorker);

    buildMenu();

    QWidget *owner = m_ctx.mainWindow ? m_ctx.mainWindow : this;
    m_fmSetClass = new TFmSetClass(m_ctx, owner);
    m_fmWorker = new TFmWorker(m_ctx, owner);
    // The reload comes first because a new employee has no row until then. Only an added employee
    // is selected afterwards, not an edited one.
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

// Builds the context menu once; what is enabled is decided each time it opens, in PopupMenu1Popup.
// An icon number below 0 means an entry without a picture.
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
    // Matches the model, which starts out grouped.
    m_N10->setChecked(true);
    m_popup->addSeparator()->setObjectName(QStringLiteral("N4"));
    QAction *N5 = item("N5", QStringLiteral("全选(&Z)"), 15);
    m_popup->addSeparator()->setObjectName(QStringLiteral("N6"));
    m_actMarkLeft = item("actMarkLeft", QStringLiteral("离职(&L)..."), -1);
    m_actTakeBackLeft = item("actTakeBackLeft", QStringLiteral("取消离职"), -1);
    m_popup->addSeparator();
    m_actAdvance = item("actAdvance", QStringLiteral("借支(&B)..."), -1);
    m_actDeduction = item("actDeduction", QStringLiteral("代扣(&K)..."), -1);
    m_actBank = item("actBankAccount", QStringLiteral("代发账户(&Y)..."), -1);
    m_popup->addSeparator();
    QAction *importWorkers = item("actImportWorkers", QStringLiteral("导入员工(&I)..."), -1);
    connect(m_actAdvance, &QAction::triggered, this, [this] { openForHighlighted(Ledger::Advances); });
    connect(m_actDeduction, &QAction::triggered, this, [this] { openForHighlighted(Ledger::Deductions); });
    connect(m_actBank, &QAction::triggered, this, [this] { openForHighlighted(Ledger::BankAccount); });

    connect(N1, &QAction::triggered, this, &StaffPage::btnAddWorkerClick);
    connect(m_N2, &QAction::triggered, this, &StaffPage::DelWorderExecute);
    connect(m_N3, &QAction::triggered, this, &StaffPage::editHighlighted);
    connect(m_N10, &QAction::triggered, this, &StaffPage::N10Click);
    connect(N5, &QAction::triggered, this, &StaffPage::N5Click);
    connect(m_actMarkLeft, &QAction::triggered, this, &StaffPage::markLeft);
    connect(m_actTakeBackLeft, &QAction::triggered, this, &StaffPage::takeBackLeft);
    connect(importWorkers, &QAction::triggered, this, &StaffPage::importWorkers);
    connect(m_popup, &QMenu::aboutToShow, this, &StaffPage::PopupMenu1Popup);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport; mapping from the list would shift the menu by any frame or margin.
    connect(m_lvWorker, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) { m_popup->popup(m_lvWorker->viewport()->mapToGlobal(pos)); });
}

// An invalid index gives 0, since it has no data to read.
int StaffPage::itemId(const QModelIndex &item) {
    return item.data(StaffListModel::IdRole).toInt();
}

QString StaffPage::itemClassName(const QModelIndex &item) {
    return item.data(StaffListModel::ClassRole).toString();
}

bool StaffPage::isHeader(const QModelIndex &item) {
    return item.data(StaffListModel::HeaderRole).toBool();
}

// The last day is not compared with today: an employee whose last day is still to come already
// counts as a leaver here.
bool StaffPage::hasLeft(const QModelIndex &item) {
    return item.data(StaffListModel::LeftRole).toDate().isValid();
}

// The indexes come in load order, not in the order shown, so a caller that wants the topmost
// employee has to compare row numbers. They hold only until the next load.
QModelIndexList StaffPage::employees() const {
    QModelIndexList list;
    for (int row : m_model->employeeRows())
        list << m_model->index(row);
    return list;
}

bool StaffPage::isGrouped() const {
    return m_model->isGrouped();
}

bool StaffPage::isSelected(const QModelIndex &item) const {
    return m_lvWorker->selectionModel()->isSelected(item);
}

// Both lists are read before anything on the page is touched, so a read that throws leaves the old
// list standing. m_current is dropped because it refers to a row of the old list, and the status
// text comes last because it counts the employees now in the model.
void StaffPage::loadWorker() {
    StaffStore store(*m_ctx.db);
    const QList<JobType> types = store.jobTypes();
    const QList<StaffMember> staff = store.staff();
    m_current = QPersistentModelIndex();
    m_model->load(types, staff, Icons::il3(Icons::StaffPerson));
    if (m_ctx.setStatus)
        m_ctx.setStatus(statusText());
}

// Goes through every row, since a row hidden in one layout must be shown again in the other.
// Grouped, nothing is hidden; not grouped, the group headers are, while the leavers' header stays
// visible.
void StaffPage::showHeaders() {
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_lvWorker->setRowHidden(r, m_model->isGroupHeader(r) && !m_model->isGrouped());
    fitHeaders();
    m_rowDelegate->updateRowPictures();
}

// Takes the spacing on both sides and one more pixel off the viewport: 700 wide gives 700 - 8 - 1
// = 691. Below 49 the lower limit of 40 holds, so the width never turns negative.
void StaffPage::fitHeaders() {
    // A header as wide as the viewport makes the icon flow break before and after it.
    m_model->setHeaderWidth(qMax(40, m_lvWorker->viewport()->width() - 2 * kSpacing - 1));
}

QString StaffPage::statusText() const {
    return QStringLiteral("进入员工管理界面，共有员工%1人。").arg(staffCount());
}

// Counts the employees loaded, leavers included and headers not.
int StaffPage::staffCount() const {
    return m_model->employeeCount();
}

void StaffPage::clearCurrentItem() {
    m_current = QPersistentModelIndex();
}

void StaffPage::hideWorkerDialog() {
    // Hidden, not closed: nothing is saved and the closing handling does not run.
    if (m_fmWorker && m_fmWorker->isVisible())
        m_fmWorker->hide();
}

// Changes the selection but not the view's current index; highlighted() and editHighlighted()
// still find the employee through their fallback to the selection. An id not in the list leaves
// nothing selected.
void StaffPage::selectEmployee(int id) {
    m_lvWorker->clearSelection();
    for (const QModelIndex &item : employees()) {
        if (itemId(item) == id) {
            m_lvWorker->selectionModel()->select(item, QItemSelectionModel::Select);
            break;
        }
    }
}

// Only looks on: the event is passed to the base class and not swallowed, so the list still does
// its own selecting and layout. The filter runs before the list handles the event, so the
// selection is still the old one at this point.
bool StaffPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_lvWorker->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // lvWorkerMouseDown: any button; a header or empty space leaves no current item.
            const QModelIndex item = m_lvWorker->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            // Set before the double click is acted on below, because lvWorkerDblClick reads it.
            // The second press arrives as a double-click event of its own, hence both event types
            // come through here.
            m_current = (item.isValid() && !isHeader(item)) ? item : QModelIndex();
            if (event->type() == QEvent::MouseButtonDblClick)
                lvWorkerDblClick();
            break;
        }
        case QEvent::Resize:
            // The viewport already has its new size when this event arrives, so the headers are
            // fitted to the new width before the list lays itself out again.
            fitHeaders();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Headers cannot be selected, so any selection means at least one employee. With three selected of
// whom one has left, both leaving entries are enabled: marking then acts on two, taking back on
// one.
void StaffPage::PopupMenu1Popup() {
    const bool any = m_lvWorker->selectionModel()->hasSelection();
    m_N2->setEnabled(any);
    m_N3->setEnabled(any);
    m_actMarkLeft->setEnabled(!selectedIds(false).isEmpty());
    m_actTakeBackLeft->setEnabled(!selectedIds(true).isEmpty());
    for (QAction *a : {m_actAdvance, m_actDeduction, m_actBank})
        a->setEnabled(any);
}

void StaffPage::importWorkers() {
    // A result of 0 or less leaves the list as it is, selection included.
    if (ImportDialog::run(*m_ctx.db, ImportPlan::Kind::Employees, window()) > 0)
        guarded(window(), [this] { loadWorker(); });
}

void StaffPage::btnAddWorkerClick() {
    // No reload is needed here: the dialog's workerSaved signal brings it about once something is
    // stored.
    guarded(window(), [this] { m_fmWorker->openForAdd(); });
}

void StaffPage::lvWorkerDblClick() {
    // eventFilter has just set m_current from the click position; on a header or empty space it is
    // invalid and editEmployee does nothing.
    editEmployee(m_current);
}

// Acts on one employee even when several are selected, the one highlighted() picks. Id and name
// are copied out first, so the modal dialog does not depend on the index while it runs.
void StaffPage::openForHighlighted(Ledger ledger) {
    const QModelIndex item = highlighted();
    if (!item.isValid())
        return;
    const int id = itemId(item);
    const QString name = item.data().toString();
    if (ledger == Ledger::Advances) {
        AdvanceDialog d(*m_ctx.db, id, name, QDate::currentDate(), window());
        d.exec();
    } else if (ledger == Ledger::Deductions) {
        DeductionDialog d(*m_ctx.db, id, name, QDate::currentDate(), window());
        d.exec();
    } else {
        BankAccountDialog d(*m_ctx.db, id, name, window());
        d.exec();
    }
}

QModelIndex StaffPage::highlighted() const {
    // The employee the clerk sees highlighted, however he got there (a click,
    // the arrow keys, the search); not the one last pressed with the mouse.
    QModelIndex item = m_lvWorker->currentIndex();
    // The current index alone is not enough: a search selects its match without making it current,
    // and a deselected item can stay current. In those cases the topmost selected employee is
    // taken.
    if (!item.isValid() || isHeader(item) || !isSelected(item)) {
        item = QModelIndex();
        for (const QModelIndex &e : employees()) {
            // employees() is in load order, so rows are compared: with rows 7 and 3 selected and
            // met in that order, 7 is taken first and then replaced by 3.
            if (isSelected(e) && (!item.isValid() || e.row() < item.row()))
                item = e;
        }
    }
    return item;
}

// Chooses by the same rule as highlighted(), written out again; a change to one belongs in the
// other too, or editing and the ledger entries would pick different employees.
void StaffPage::editHighlighted() {
    // The employee the clerk sees highlighted, however he got there (a click,
    // the arrow keys, the search); not the one last pressed with the mouse.
    QModelIndex item = m_lvWorker->currentIndex();
    if (!item.isValid() || isHeader(item) || !isSelected(item)) {
        item = QModelIndex();
        for (const QModelIndex &e : employees()) {
            if (isSelected(e) && (!item.isValid() || e.row() < item.row()))
                item = e;
        }
    }
    // Keeps m_current in step with the employee being edited; with nothing selected it stays as it
    // was.
    if (item.isValid())
        m_current = item;
    editEmployee(item);
}

void StaffPage::editEmployee(const QModelIndex &item) {
    if (!item.isValid())
        return;
    // The search box has the focus while the dialog opens; when the dialog finishes, the handler
    // in the constructor moves it to the list.
    m_edtSearch->setFocus();
    const QString name = item.data().toString();
    guarded(window(),
            [this, item, name] { m_fmWorker->openForEdit(itemId(item), name, itemClassName(item), QCursor::pos()); });
}

// Runs in a fixed order: collect, check that deletion is possible, ask by name, ask about open
// money, delete, reload. Nothing is written before the last question is answered.
void StaffPage::DelWorderExecute() {
    guarded(window(), [this] {
        QList<int> ids;
        QStringList names;
        for (const QModelIndex &item : employees())
            if (isSelected(item)) {
                // Ids and names are filled together, so the same position in both lists means the
                // same employee.
                ids << itemId(item);
                names << item.data().toString();
            }
        // The strip's button stays enabled without a selection, unlike the menu entry, so the
        // empty case does reach this line.
        if (ids.isEmpty())
            return;
        // Refused at once rather than after the questions.
        StaffStore(*m_ctx.db).ensureDeletable(ids);
        // The question names whom it deletes: the selection may not be what the clerk thinks.
        constexpr int kNamed = 10;
        QString whom = names.mid(0, kNamed).join(QStringLiteral("、"));
        // Twelve selected show the first ten names and then the total of 12; exactly ten are all
        // named and get no total.
        if (names.size() > kNamed)
            whom += QStringLiteral("……共 %1 人").arg(names.size());
        const auto answer = Prompter::get().question(
            m_ctx.mainWindow ? m_ctx.mainWindow : window(),
            QStringLiteral("将删除：%1\n删除员工是不可复原的，是否继续？").arg(whom),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, QStringLiteral("删除员工"));
        // The money questions come only after the general one is answered with OK; Cancel, the
        // default button, skips them.
        if (answer != QMessageBox::Ok || !confirmUnpaid(ids))
            return;
        StaffStore(*m_ctx.db).deleteWorkers(ids, names);
        loadWorker();
        m_lvWorker->setFocus();
    });
}

void StaffPage::BtnSetClassClick() {
    guarded(window(), [this] { m_fmSetClass->showDialog(); });
}

void StaffPage::N10Click() {
    // The model holds the truth: it is toggled first and the check mark is then set from it,
    // whatever the click itself did to the mark.
    m_model->setGrouped(!m_model->isGrouped());
    m_N10->setChecked(m_model->isGrouped());
}

void StaffPage::N5Click() {
    // Leavers are selected too; headers are not, since they cannot be.
    m_lvWorker->selectAll();
}

// Steps through the matches in load order, which can jump up and down the grouped list. The search
// starts after the first selected employee: with positions 2 and 5 selected it begins at 3. The
// match becomes the only selection, so repeating the search moves on to the next one.
void StaffPage::btnSearchClick() {
    // The employees in load order; the headers take no part.
    const QModelIndexList items = employees();
    QStringList names;
    int firstSelected = -1;
    for (int i = 0; i < items.size(); ++i) {
        names << items[i].data().toString();
        if (firstSelected < 0 && isSelected(items[i]))
            firstSelected = i;
    }
    const int match = SearchStep::next(names, firstSelected, m_edtSearch->text());
    if (match < 0) {
        // An empty search text also gives no match but is passed over without a message.
        if (m_ctx.setStatus && !m_edtSearch->text().isEmpty())
            m_ctx.setStatus(QStringLiteral("没有找到姓名含“%1”的员工。").arg(m_edtSearch->text()));
        return;
    }
    // Select without moving the list's focused item; the match is brought into view.
    m_lvWorker->selectionModel()->select(items[match], QItemSelectionModel::ClearAndSelect);
    m_lvWorker->scrollTo(items[match]);
    // Replaces a message about no match that an earlier search may have left.
    if (m_ctx.setStatus)
        m_ctx.setStatus(statusText());
    m_lvWorker->setFocus();
    // The focus ends in the search box, so that the next Enter searches on.
    m_edtSearch->setFocus();
}

// Splits the selection in two: true gives the selected leavers, false those without a last day.
// Empty when none of that kind is selected.
QList<int> StaffPage::selectedIds(bool leavers) const {
    QList<int> ids;
    for (const QModelIndex &item : employees())
        if (isSelected(item) && hasLeft(item) == leavers)
            ids << itemId(item);
    return ids;
}

// Asks up to two questions per employee, first about advances still owed, then about unpaid wages.
// The first No ends the whole deletion, also for employees already agreed to; true means every
// question was answered with Yes or none was needed.
bool StaffPage::confirmUnpaid(const QList<int> &ids) {
    StaffStore store(*m_ctx.db);
    for (const QModelIndex &item : employees()) {
        if (!ids.contains(itemId(item)))
            continue;
        // With several selected the question has to say whom it means.
        const auto goOn = [&](const QString &question) {
            // The name is put in front only when more than one employee is to be deleted.
            const QString text = ids.size() > 1 ? item.data().toString() + QStringLiteral("：") + question : question;
            return Prompter::get().question(m_ctx.mainWindow ? m_ctx.mainWindow : window(), text,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
        };
        // An advance not yet taken back is taken from nobody once he is gone.
        const Money owed = NetPayStore(*m_ctx.db).balance(itemId(item), QDate(9999, 12, 31));
        if (owed > Money() &&
            !goOn(QStringLiteral("该员工还有借支余额 %1 元没有扣回，删除后不会再扣回。是否继续？").arg(owed.fixed2())))
            return false;
        const std::optional<Money> unpaid = store.unpaidWages(itemId(item));
        const QString amount = unpaid ? unpaid->fixed2() : QString();
        // Compared as the text the clerk would read, so a remainder too small to show in two
        // decimals raises no question. A negative amount that does show, such as -12.00, still
        // does.
        if (amount == QLatin1String("0.00") || amount == QLatin1String("-0.00"))
            continue;
        // An amount beyond the money range cannot be added up, but the question still asks.
        if (!goOn(unpaid ? QStringLiteral("该员工还有未结账的工资 %1 元，删除后将不出现在工资发放表上。是否继续？")
                               .arg(amount)
                         : QStringLiteral("该员工还有未结账的工资（其中有超出范围的金额，无法合计），"
                                          "删除后将不出现在工资发放表上。是否继续？")))
            return false;
    }
    return true;
}

// Gives one last day to all selected employees who have none yet; leavers in the same selection
// keep theirs.
void StaffPage::markLeft() {
    guarded(window(), [this] {
        const QList<int> ids = selectedIds(false);
        if (ids.isEmpty())
            return;
        const QDate day = Prompter::get().pickDate(
            m_ctx.mainWindow ? m_ctx.mainWindow : window(), QStringLiteral("离职"),
            QStringLiteral("最后工作日（此日之后不再出现在日工资表上）："), QDate::currentDate());
        // Without a valid date nothing is stored and the list is not reloaded.
        if (!day.isValid())
            return;
        StaffStore(*m_ctx.db).setLeftDay(ids, day);
        loadWorker();
    });
}

void StaffPage::takeBackLeft() {
    guarded(window(), [this] {
        const QList<int> ids = selectedIds(true);
        if (ids.isEmpty())
            return;
        // The null date stands for no last day, which is how hasLeft tells the employed from
        // leavers.
        StaffStore(*m_ctx.db).setLeftDay(ids, QDate());
        loadWorker();
    });
}
