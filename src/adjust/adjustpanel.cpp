/*
 * Shows the rewards and penalties of the employees selected in the day grid and lets the user add,
 * change and delete them. A new selection reloads the list from the store, attaches a refusal text
 * to entries in closed periods and then recomputes which buttons are usable. Adding depends on the
 * stored employee selection and the sheet's day; changing and deleting depend on the selected
 * rows. The dialog's stored signal and a deletion both lead back to the same reload.
 */
#include "adjust/adjustpanel.h"

#include "adjust/jkstore.h"
#include "adjust/rewardlistmodel.h"
#include "adjust/tformjk.h"
#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datetext.h"
#include "widgets/errorguard.h"
#include "widgets/icons.h"
#include "widgets/stripedlist.h"
#include "widgets/toolstrip.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace {
using enum RewardListModel::Column;
// Width of the name column while two or more employees are selected; with fewer it is collapsed to
// 0.
constexpr int kNameWidth = 70;
constexpr int kListHeight = 88;
constexpr int kStripHeight = 34;

// The strip under the list: a lowered outer and a raised inner bevel.
class BevelStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        qDrawShadePanel(&p, rect(), palette(), true, 1);
        qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};
} // namespace

AdjustPanel::AdjustPanel(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_dayText(DateText::dayText(QDate::currentDate())) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_lv1 = new QTreeView(this);
    m_lv1->setObjectName(QStringLiteral("lv1"));
    m_lv1->setAccessibleName(QStringLiteral("奖励与扣罚"));
    m_lv1->setRootIsDecorated(false);
    m_lv1->setItemsExpandable(false);
    m_lv1->setUniformRowHeights(true);
    m_lv1->setFrameShape(QFrame::NoFrame);
    m_lv1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lv1->setAllColumnsShowFocus(true);
    m_lv1->setIconSize(QSize(16, 20));
    // setModel() gives the view a new selection model, so the selectionChanged connection further
    // down must come after it. Setting another model later would lose that connection.
    m_model = new RewardListModel(this);
    m_lv1->setModel(m_model);
    QHeaderView *header = m_lv1->header();
    header->setSectionsMovable(false);
    // Without a minimum of 0 the header would not let the name column shrink to nothing.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(true);
    header->resizeSection(ColName, 0);
    header->resizeSection(ColKind, 70);
    header->resizeSection(ColDate, 100);
    header->resizeSection(ColMoney, 50);
    // The returned delegate is kept because each reload has to tell it which column carries the
    // row picture.
    m_rowDelegate = ListLook::apply(m_lv1, true, true);
    m_lv1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_lv1, 1);

    m_pnl5 = new BevelStrip(this);
    m_pnl5->setObjectName(QStringLiteral("pnl5"));
    m_pnl5->setFixedHeight(kStripHeight);
    auto *stripLayout = new QHBoxLayout(m_pnl5);
    stripLayout->setContentsMargins(2, 2, 8, 2);
    layout->addWidget(m_pnl5);

    // The buttons sit at fixed coordinates in the strip and are not part of its layout, which is
    // left to the total label.
    m_btnAddJ = stripButton("btnAddJ", QStringLiteral("添加奖励(&J)"), QRect(6, 5, 75, 25));
    m_btnAddK = stripButton("btnAddK", QStringLiteral("添加扣罚(&K)"), QRect(87, 6, 74, 25));
    m_btnEdJK = stripButton("btnEdJK", QStringLiteral("修改"), QRect(191, 6, 74, 25));
    m_btnDelJK = stripButton("btnDelJK", QStringLiteral("删除"), QRect(271, 5, 74, 25));
    connect(m_btnAddJ, &QPushButton::clicked, this, &AdjustPanel::btnAddJClick);
    connect(m_btnAddK, &QPushButton::clicked, this, &AdjustPanel::btnAddKClick);
    connect(m_btnEdJK, &QPushButton::clicked, this, &AdjustPanel::btnEdJKClick);
    connect(m_btnDelJK, &QPushButton::clicked, this, &AdjustPanel::btnDelJKClick);

    m_pm2 = new QMenu(this);
    m_pm2->setObjectName(QStringLiteral("pm2"));
    m_N17 = m_pm2->addAction(QStringLiteral("全选"));
    m_N17->setObjectName(QStringLiteral("N17"));
    // aboutToShow fires before the menu appears, so the visibility of its entry is settled in
    // time.
    connect(m_pm2, &QMenu::aboutToShow, this, &AdjustPanel::pm2Popup);
    connect(m_N17, &QAction::triggered, this, &AdjustPanel::N17Click);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped through
    // the viewport and not the view.
    connect(m_lv1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_pm2->popup(m_lv1->viewport()->mapToGlobal(pos)); });

    connect(m_lv1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AdjustPanel::lv1Change);
    connect(m_lv1, &QAbstractItemView::doubleClicked, this, &AdjustPanel::lv1DblClick);
}

// Buttons start disabled and are enabled only by the selection logic. Switching off autoDefault
// keeps Enter from pressing them when the panel sits in a dialog.
QPushButton *AdjustPanel::stripButton(const char *name, const QString &text, QRect geometry) {
    QPushButton *b = placedButton(m_pnl5, name, text, geometry);
    b->setAutoDefault(false);
    b->setEnabled(false);
    return b;
}

// 88 for the list plus 34 for the strip asks for a height of 122; the width comes from the layout.
QSize AdjustPanel::sizeHint() const {
    return QSize(QWidget::sizeHint().width(), kListHeight + kStripHeight);
}

// Stores the selection before reloading, because the reload reads the employees from the members.
// A closed day keeps the add buttons off even when employees are selected.
void AdjustPanel::setSelectedEmployees(const QList<int> &workerIds, const QStringList &names) {
    m_workerIds = workerIds;
    m_names = names;
    actReshowJKExecute();
    const bool any = !m_workerIds.isEmpty();
    m_btnAddJ->setEnabled(any && !m_dayClosed);
    m_btnAddK->setEnabled(any && !m_dayClosed);
}

// Needs no reload: the list is fetched by employee, and the date only goes into new entries.
void AdjustPanel::setSheetDate(const QString &dayText) {
    m_dayText = dayText;
}

// Applies the same condition as setSelectedEmployees(), so the two may be called in either order.
// Changing and deleting are untouched, since they go by each entry's own date.
void AdjustPanel::setDayClosed(bool closed) {
    m_dayClosed = closed;
    const bool any = !m_workerIds.isEmpty();
    m_btnAddJ->setEnabled(any && !closed);
    m_btnAddK->setEnabled(any && !closed);
}

// The strip becomes the label's parent. Reparenting hides a widget, hence the show() at the end,
// and the ignored horizontal size policy keeps a long total from widening the strip.
void AdjustPanel::setTotalLabel(QLabel *label) {
    label->setParent(m_pnl5);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = label->font();
    f.setPixelSize(13);
    label->setFont(f);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label fills the strip; the buttons stay clickable on top of it.
    m_pnl5->layout()->addWidget(label);
    label->lower();
    label->show();
}

// Leaves the stored employees as they are, so the add buttons keep their state. lv1Change() is
// called directly so that the other two buttons do not depend on a selection signal arriving.
void AdjustPanel::clearList() {
    m_model->clear();
    lv1Change();
}

void AdjustPanel::actReshowJKExecute() {
    const bool several = m_workerIds.size() >= 2;
    m_lv1->header()->resizeSection(ColName, several ? kNameWidth : 0);
    // The row picture goes with the first column that shows.
    m_iconColumn = several ? ColName : ColKind;
    const QIcon pencil = Icons::il2(Icons::RowPencil);
    // Emptied before loading, so that the previous employees' entries do not remain if nothing is
    // selected or the query fails.
    m_model->setEntries({}, m_iconColumn, pencil);
    m_rowDelegate->markSelectedRows(m_lv1, m_iconColumn, pencil, Icons::il2(Icons::RowArrow));
    guarded(this, [this, &pencil] {
        if (m_workerIds.isEmpty() || !m_ctx.db)
            return;
        const QList<JkEntry> entries = JkStore(*m_ctx.db).listFor(m_workerIds);
        m_model->setEntries(entries, m_iconColumn, pencil);
        // An entry of a closed period is shown, but offered for no change: the
        // store would refuse it after the dialog had been filled in.
        const QList<ClosedPeriods::Period> closed = ClosedPeriods::all(*m_ctx.db);
        if (closed.isEmpty())
            return;
        // One text per entry, in the same order, with an empty one for an entry that may change;
        // the model looks them up by row.
        QStringList refusals;
        for (const JkEntry &e : entries) {
            QString why;
            // Both ends of a period count as closed, and the first matching period supplies the
            // text.
            for (const ClosedPeriods::Period &p : closed)
                // Compared as the store compares them: as day texts.
                if (DateText::dayText(p.from) <= e.jkdate && e.jkdate <= DateText::dayText(p.to)) {
                    why = ClosedPeriods::refusalText(p);
                    break;
                }
            refusals << why;
        }
        m_model->setRefusals(refusals);
    });
    // Stands outside the guarded block so that the early returns inside it still lead to a button
    // update.
    lv1Change();
}

// Returns the reason of the topmost refused row. One closed entry is therefore enough to block the
// whole selection.
QString AdjustPanel::selectionRefusal() const {
    for (int row : selectedRows())
        if (const QString why = m_model->refusal(row); !why.isEmpty())
            return why;
    return QString();
}

// Walks the model and not the selection, because a selection model lists rows in the order they
// were picked.
QList<int> AdjustPanel::selectedRows() const {
    QList<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_lv1->selectionModel()->isRowSelected(r))
            rows << r;
    }
    return rows;
}

// Two selected open entries leave the change button off and the delete button on; if either lies
// in a closed period, both are off.
void AdjustPanel::lv1Change() {
    const qsizetype selected = selectedRows().size();
    const QString refusal = selectionRefusal();
    m_btnEdJK->setEnabled(selected == 1 && refusal.isEmpty());
    m_btnDelJK->setEnabled(selected >= 1 && refusal.isEmpty());
    // The buttons say why they are off, as the day page's 已结账 does.
    m_btnEdJK->setToolTip(refusal);
    // An empty refusal also clears the tooltip left by an earlier selection.
    m_btnDelJK->setToolTip(refusal);
}

// Needed besides the disabled buttons, because a double click calls btnEdJKClick() without going
// through a button.
bool AdjustPanel::refusedClosed() {
    const QString refusal = selectionRefusal();
    if (refusal.isEmpty())
        return false;
    if (m_ctx.setStatus)
        m_ctx.setStatus(refusal);
    return true;
}

// Creates the dialog on first use. The connection is made only then, so reopening does not
// multiply reloads. m_formJK is a QPointer and turns null if the owning window destroys the
// dialog, in which case the next call builds a new one.
TFormJK *AdjustPanel::dialog() {
    if (!m_formJK) {
        QWidget *owner = m_ctx.mainWindow ? m_ctx.mainWindow : window();
        m_formJK = new TFormJK(m_ctx, owner);
        m_formJK->setObjectName(QStringLiteral("FormJK"));
        connect(m_formJK, &TFormJK::stored, this, &AdjustPanel::actReshowJKExecute);
    }
    return m_formJK;
}

void AdjustPanel::openAdd(bool penalty) {
    if (m_workerIds.isEmpty())
        return;
    dialog()->openAdd(penalty, m_workerIds, m_names, m_dayText);
}

void AdjustPanel::btnAddJClick() {
    openAdd(false);
}

void AdjustPanel::btnAddKClick() {
    openAdd(true);
}

// The dialog gets the texts as the list displays them together with the entry behind the row.
// Anything but exactly one selected row is ignored.
void AdjustPanel::btnEdJKClick() {
    const QList<int> rows = selectedRows();
    if (rows.size() != 1 || refusedClosed())
        return;
    const auto text = [this, row = rows.first()](int column) { return m_model->index(row, column).data().toString(); };
    const JkEntry &entry = m_model->entry(rows.first());
    dialog()->openModify(entry.jkid, text(ColName), text(ColKind), text(ColMoney), text(ColExpn), text(ColDate), entry);
}

void AdjustPanel::btnDelJKClick() {
    guarded(this, [this] {
        if (refusedClosed())
            return;
        // Ids and entries are collected in parallel before the removal, because the reload
        // afterwards replaces the rows they are read from. If remove() throws, that reload is
        // skipped and the list stays as it was.
        QList<int> jkids;
        QList<JkEntry> shown;
        for (int row : selectedRows()) {
            jkids << m_model->entry(row).jkid;
            shown << m_model->entry(row);
        }
        if (jkids.isEmpty() || !m_ctx.db)
            return;
        JkStore(*m_ctx.db).remove(jkids, shown);
        actReshowJKExecute();
    });
}

// With several rows selected a double click does nothing, since only one entry can be changed at a
// time.
void AdjustPanel::lv1DblClick() {
    if (selectedRows().size() == 1)
        btnEdJKClick();
}

// An empty list has nothing to select, so the entry is hidden.
void AdjustPanel::pm2Popup() {
    m_N17->setVisible(m_model->rowCount() > 0);
}

// The resulting selection change runs lv1Change(), which updates the buttons.
void AdjustPanel::N17Click() {
    m_lv1->selectAll();
}
