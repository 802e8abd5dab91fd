/*
 * Builds and runs the page where a clerk enters one day's wages: a tree of job types filters a
 * grid of employees, with work lines and an adjustment panel below it. Picking a date loads that
 * day into m_sheet, picking a node refills the grid model from it, and cell edits go into the
 * sheet and stay there until saveSheet() writes them. User actions commit the open cell editors
 * first, so the sheet holds what was typed, and run inside guarded(), where exceptions end. After
 * a change to the sheet, showDayState() derives the total, the warnings and the undo state again.
 * m_closed makes the same day read-only.
 */
#include "daily/daypage.h"

#include "import/importdialog.h"

#include "adjust/adjustpanel.h"
#include "adjust/tformjk.h" // adjustpanel.h needs it complete for formJK()
#include "daily/celleditors.h"
#include "daily/daygridmodel.h"
#include "daily/daywarnings.h"
#include "data/closedperiods.h"
#include "data/datetext.h"
#include "import/importdialog.h"
#include "widgets/columnfill.h"
#include "widgets/datefield.h"
#include "widgets/errorguard.h"
#include "widgets/icons.h"
#include "widgets/listsearch.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"
#include "widgets/toolstrip.h"
#include "worklines/pricestore.h"
#include "worklines/pricetabledialog.h"
#include "worklines/teamworkdialog.h"
#include "worklines/worklinepanel.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The strip has no layout here, so the geometry is in the strip's own pixels. The parent owns the
// button.
QPushButton *stripButton(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    return b;
}

// A splitter 6 pixels wide that does not snap, filling `panel`.
QSplitter *filledBySplitter(QWidget *panel, Qt::Orientation orientation, const char *name) {
    // Giving the layout `panel` as its parent installs it there, and the splitter becomes a child
    // of the panel too, so the caller has nothing to delete.
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *s = new QSplitter(orientation, panel);
    s->setObjectName(QLatin1String(name));
    s->setHandleWidth(6);
    s->setChildrenCollapsible(false);
    layout->addWidget(s);
    return s;
}

using Col = DayGridModel::Column;

// The day grid's rows: striped, with the person picture, or the arrow on the
// selected rows; a cell with a warning has an orange corner.
class DayRowDelegate : public RowColorDelegate {
public:
    // Both icons are fetched once here, because initStyleOption() runs for each cell painted. The
    // view is kept to ask for its selection and icon size at paint time.
    explicit DayRowDelegate(QAbstractItemView *view)
        : RowColorDelegate(true, view, true), m_view(view), m_person(Icons::il2(Icons::RowPerson)),
          m_arrow(Icons::il2(Icons::RowArrow)) {}

    // The corner is drawn after the base class has painted, otherwise the row's background would
    // cover it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        RowColorDelegate::paint(painter, option, index);
        if (!index.data(DayGridModel::WarningRole).toBool())
            return;
        const QRect r = option.rect;
        // At most 8 pixels, and never more than half the shorter side: a cell of 80 by 24 gets 8,
        // one only 10 high gets 5.
        const int side = qMin(8, qMin(r.width(), r.height()) / 2);
        // The painter is shared with the cells painted next, so its pen, brush and render hint are
        // put back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(230, 110, 0));
        // QRect::topRight() names the last pixel inside the cell, hence the one added. A cell at x
        // 100 that is 80 wide gives 179, so the triangle runs from 172 to the true edge at 180.
        const QPoint corner = r.topRight() + QPoint(1, 0);
        painter->drawPolygon(QPolygon({corner, corner - QPoint(side, 0), corner + QPoint(0, side)}));
        painter->restore();
    }

protected:
    // Only column 0 carries a picture. The model need not supply one: the icon and the
    // HasDecoration flag are set here, and without the flag the style would neither draw the icon
    // nor leave room for it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        RowColorDelegate::initStyleOption(option, index);
        if (index.column() != Col::ColNo)
            return;
        // A view has no selection model until a model is set on it, so the pointer is tested
        // first.
        const bool selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(index);
        option->icon = selected ? m_arrow : m_person;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = m_view->iconSize();
    }

private:
    QAbstractItemView *m_view;
    QIcon m_person, m_arrow;
};

// dtp1: a date typed digit by digit counts once the user is done with it (Enter,
// or the focus leaving), so typing "17" does not load the 1st first; the arrows,
// the wheel, a choice in the calendar and the program take effect at once.
class DayPicker : public DateField {
public:
    using DateField::DateField;
    // True only while a key press is being handled, so a change that comes from the calendar or
    // from setDateTime() outside a key press reads as finished.
    bool isTyping() const { return m_typing; }

protected:
    // The flag has to be set before the base class handles the key, because dateTimeChanged is
    // emitted from inside that call and its listener asks isTyping().
    void keyPressEvent(QKeyEvent *e) override {
        const int k = e->key();
        m_typing = k != Qt::Key_Up && k != Qt::Key_Down && k != Qt::Key_PageUp && k != Qt::Key_PageDown &&
                   k != Qt::Key_Return && k != Qt::Key_Enter;
        const auto done = qScopeGuard([this] { m_typing = false; });
        DateField::keyPressEvent(e);
    }

private:
    bool m_typing = false;
};

} // namespace

// The order of the three build calls matters. buildBody() hands m_pm1 and the shortcuts of the
// page's actions to the cell editors, and binds the search field made by buildToolStrip(). No day
// is loaded here; enterPage() does that.
DayPage::DayPage(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx), m_sheet(*ctx.db) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pnl2 = new ToolStrip(41, this);
    m_pnl2->setObjectName(QStringLiteral("pnl2"));
    layout->addWidget(m_pnl2);
    m_pnl3 = new QWidget(this);
    m_pnl3->setObjectName(QStringLiteral("pnl3"));
    layout->addWidget(m_pnl3, 1);
    buildMenu();
    buildToolStrip();
    buildBody();
}

void DayPage::buildToolStrip() {
    auto *img15 = new QLabel(m_pnl2);
    img15->setObjectName(QStringLiteral("img15"));
    img15->setPixmap(Icons::picture(QStringLiteral("day_icon"), QSize(16, 16)));
    img15->setGeometry(8, 12, 16, 16);
    auto *lbl1 = new QLabel(QStringLiteral("操作日期 :"), m_pnl2);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(28, 14, 65, 14);
    auto *picker = new DayPicker(m_pnl2);
    m_dtp1 = picker;
    m_dtp1->setObjectName(QStringLiteral("dtp1"));
    m_dtp1->setCalendarPopup(true);
    m_dtp1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    m_dtp1->setGeometry(90, 10, 105, 21);
    m_dtp1->setAccessibleName(QStringLiteral("操作日期"));
    // Changes made while typing are dropped here and picked up by editingFinished below. A date
    // may reach dtp1Change() by both ways; the second call finds it already loaded and returns.
    connect(m_dtp1, &QDateTimeEdit::dateTimeChanged, this, [this, picker] {
        if (!picker->isTyping())
            dtp1Change();
    });
    connect(m_dtp1, &QDateTimeEdit::editingFinished, this, &DayPage::dtp1Change);

    m_btnSave = stripButton(m_pnl2, "btnSave", QStringLiteral("保存(&S)"), QRect(204, 8, 89, 25));
    m_btnClear = stripButton(m_pnl2, "btnClear", QStringLiteral("清空(&C)"), QRect(299, 8, 89, 25));
    m_btnAuto = stripButton(m_pnl2, "btnAuto", QStringLiteral("单价×工作量(&Z)"), QRect(397, 8, 109, 25));
    connect(m_btnSave, &QPushButton::clicked, this, &DayPage::btnSaveClick);
    // Ctrl+S saves as the button does, from the grid or an open cell editor.
    auto *saveKey = new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // The shortcut belongs to the page and not to the button, so it still fires when showClosed()
    // has disabled the button. The test keeps Ctrl+S from saving a closed day.
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_btnSave->isEnabled())
            btnSaveClick();
    });
    connect(m_btnClear, &QPushButton::clicked, this, &DayPage::btnClearClick);
    connect(m_btnAuto, &QPushButton::clicked, this, &DayPage::btnAutoClick);

    m_edtSearch2 = new QLineEdit(m_pnl2);
    m_edtSearch2->setObjectName(QStringLiteral("edtSearch2"));
    m_edtSearch2->setGeometry(511, 10, 86, 21);
    m_edtSearch2->setAccessibleName(QStringLiteral("搜索姓名"));
    m_btnSearch2 = stripButton(m_pnl2, "btnSearch2", QStringLiteral("搜  索 (Enter)"), QRect(603, 10, 92, 25));

    m_lblClosed = new QLabel(QStringLiteral("已结账"), m_pnl2);
    m_lblClosed->setObjectName(QStringLiteral("lblClosed"));
    m_lblClosed->setGeometry(703, 14, 60, 14);
    m_lblClosed->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_lblClosed->hide();
}

// Builds from the outside in: the tree and the right-hand panel share spl2, and the grid, the work
// lines and the adjustments are stacked in spl1 in that order. The indexes used for stretch
// factors and sizes, here and in openLines(), depend on the order of creation.
void DayPage::buildBody() {
    m_spl2 = filledBySplitter(m_pnl3, Qt::Horizontal, "spl2");

    m_tv1 = new QTreeWidget(m_spl2);
    m_tv1->setObjectName(QStringLiteral("tv1"));
    m_tv1->setAccessibleName(QStringLiteral("工种"));
    m_tv1->setHeaderHidden(true);
    // The one column fills the narrow tree (see eventFilter); long names are elided.
    m_tv1->header()->setMinimumSectionSize(1);
    m_tv1->viewport()->installEventFilter(this);
    m_tv1->setRootIsDecorated(false);
    m_tv1->setIndentation(19);
    m_tv1->setIconSize(QSize(16, 24));
    m_tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tv1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tv1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListLook::apply(m_tv1, false);
    // Filling the grid commits the open editors first and may throw, so the slot is guarded: an
    // exception must not pass through Qt's signal delivery.
    connect(m_tv1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { guarded(m_ctx.mainWindow, [&] { tv1Changing(node); }); });
    connect(m_tv1, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { m_pm1->popup(m_tv1->viewport()->mapToGlobal(p)); });

    auto *pnl4 = new QWidget(m_spl2);
    pnl4->setObjectName(QStringLiteral("pnl4"));
    m_spl1 = filledBySplitter(pnl4, Qt::Vertical, "spl1");

    DayGrid::exposeCellEditors();
    m_lv2 = new DayGrid(m_spl1);
    m_lv2->setObjectName(QStringLiteral("lv2"));
    m_lv2->setAccessibleName(QStringLiteral("日工资表"));
    m_model = new DayGridModel(m_sheet, this);
    m_lv2->setModel(m_model);
    // The widths follow the order of DayGridModel::Column. A column added to that enum without a
    // width here would get zero.
    const int widths[Col::ColumnCount] = {50, 60, 120, 70, 80, 80};
    QHeaderView *header = m_lv2->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    for (int c = 0; c < Col::ColumnCount; ++c)
        header->resizeSection(c, widths[c]);
    ColumnFill::install(m_lv2, header);
    m_lv2->setRootIsDecorated(false);
    m_lv2->setUniformRowHeights(true);
    m_lv2->setItemsExpandable(false);
    m_lv2->setAllColumnsShowFocus(true);
    m_lv2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lv2->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lv2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lv2->setIconSize(QSize(16, 20));
    m_lv2->setContextMenuPolicy(Qt::CustomContextMenu);
    ListLook::apply(m_lv2, true, true);
    m_lv2->setItemDelegate(new DayRowDelegate(m_lv2));
    // Connected after setModel(), because that call gives the view a new selection model. Setting
    // another model later would leave this connection on the old one.
    connect(m_lv2->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { lv2Change(); });
    connect(m_lv2, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { m_pm1->popup(m_lv2->viewport()->mapToGlobal(p)); });
    m_editors = new CellEditors(m_ctx, m_lv2, m_model, m_pm1);
    connect(m_editors, &CellEditors::committed, this, &DayPage::showDayState);
    // buildMenu() added to the page just the actions that have a shortcut, so this collects their
    // keys, Ctrl+D and Ctrl+Z among them. An action given a shortcut there is passed on here
    // without further work.
    QList<QKeySequence> keys;
    for (const QAction *a : actions())
        keys << a->shortcut();
    m_editors->passKeys(keys);

    // A worker's work lines open under the grid, only when asked for.
    m_lines = new WorkLinePanel(m_sheet, m_spl1);
    m_lines->hide();
    // A negative index means that several employees may have changed, so all shown rows are
    // repainted; otherwise one row is. The set of rows stays as it is in both cases.
    connect(m_lines, &WorkLinePanel::linesChanged, this, [this](int index) {
        if (index < 0)
            m_model->allChanged();
        else
            m_model->employeeChanged(index);
        showDayState();
    });
    connect(m_lines, &WorkLinePanel::done, this, [this] {
        m_lines->hide();
        m_lv2->setFocus();
        // On to the next worker, as Enter in the grid goes.
        const QModelIndex at = m_lv2->currentIndex();
        // On the last row the current cell stays where it is.
        if (at.isValid() && at.row() + 1 < m_model->rowCount())
            m_lv2->setCurrentIndex(m_model->index(at.row() + 1, at.column()));
    });
    m_adjust = new AdjustPanel(m_ctx, m_spl1);
    // Only the grid takes up extra height when the window grows; the two panels below it keep
    // theirs.
    m_spl1->setStretchFactor(0, 1);
    m_spl1->setStretchFactor(1, 0);
    m_spl1->setStretchFactor(2, 0);
    // The grid, the lines (hidden until opened), the rewards.
    m_spl1->setSizes({400, 0, 88 + 34});

    m_lblDayHeji = new QLabel(QStringLiteral("当天合计："));
    m_lblDayHeji->setObjectName(QStringLiteral("lblDayHeji"));
    QFont f = m_lblDayHeji->font();
    f.setPixelSize(13);
    m_lblDayHeji->setFont(f);
    m_adjust->setTotalLabel(m_lblDayHeji);

    m_spl2->setStretchFactor(0, 0);
    m_spl2->setStretchFactor(1, 1);
    m_spl2->setSizes({96, 600});
    // Moving either splitter hands the focus to the grid, which closes the editors.
    for (QSplitter *s : {m_spl1, m_spl2})
        connect(s, &QSplitter::splitterMoved, this, [this] { m_lv2->setFocus(); });

    // The search asks for the name by grid row, so it looks only through the employees the chosen
    // node shows.
    bindListSearch(m_edtSearch2, m_btnSearch2, m_lv2,
                   [this](int row) { return m_model->index(row, Col::ColName).data().toString(); });
}

// The object names are more than labels: showClosed() finds actions in m_pm1 by them to disable
// them on a closed day. A renamed action would silently stay enabled.
void DayPage::buildMenu() {
    m_pm1 = new QMenu(this);
    m_pm1->setObjectName(QStringLiteral("pm1"));
    const auto add = [this](const char *name, const QString &text, void (DayPage::*slot)(),
                            const QKeySequence &key = {}) {
        QAction *a = m_pm1->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        if (!key.isEmpty()) {
            // Whenever the page shows, also before anything on it has the focus (just
            // switched to by its button); an open cell editor passes the key on.
            a->setShortcut(key);
            // The action must also be added to the page, since a popup menu that is not open does
            // not make the shortcuts of its actions work.
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);
        }
        return a;
    };
    add("N6", QStringLiteral("保存(&S)"), &DayPage::btnSaveClick);
    add("C1", QStringLiteral("清空(&C)"), &DayPage::btnClearClick);
    add("Z1", QStringLiteral("单价×工作量(&E)"), &DayPage::btnAutoClick);
    m_pm1->addSeparator();
    add("actCopyPrevDay", QStringLiteral("复制上一工作日(&P)"), &DayPage::actCopyPrevDayExecute,
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    add("actFillDown", QStringLiteral("向下填充(&D)"), &DayPage::actFillDownExecute,
        QKeySequence(Qt::CTRL | Qt::Key_D));
    m_actUndoDay =
        add("actUndoDay", QStringLiteral("撤销(&U)"), &DayPage::actUndoDayExecute, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // There is nothing to undo until a sheet is loaded and changed; showDayState() and
    // showClosed() set this from then on.
    m_actUndoDay->setEnabled(false);
    m_pm1->addSeparator();
    add("N7", QStringLiteral("全选(&Z)"), &DayPage::N7Click);
    m_pm1->addSeparator();
    add("actImportDays", QStringLiteral("导入工资记录(&I)..."), &DayPage::importDays);
    m_pm1->addSeparator();
    add("actLines", QStringLiteral("计件明细(&M)"), &DayPage::openLines, QKeySequence(Qt::Key_F3));
    add("actTeamWork", QStringLiteral("集体计件(&T)..."), &DayPage::openTeamWork, QKeySequence(Qt::CTRL | Qt::Key_T));
    add("actPriceTable", QStringLiteral("工价表(&G)..."), &DayPage::openPriceTable);
}

void DayPage::openTeamWork() {
    guarded(m_ctx.mainWindow, [this] {
        commitEditors();
        // ensureOpen() is called for its refusal of a closed day, which ends in guarded(). The
        // return keeps the dialog shut in any case.
        if (m_closed) {
            m_sheet.ensureOpen();
            return;
        }
        QList<TeamWorkDialog::Member> members;
        for (int row : selectedRows()) {
            const int i = m_model->sheetIndex(row);
            members << TeamWorkDialog::Member{m_sheet.rows[i].WorkerId, m_sheet.rows[i].WorkerName};
        }
        // One worker cannot share team work, so fewer than two selected rows end here with a hint.
        // The members follow the grid from top to bottom, as selectedRows() sorts them.
        if (members.size() < 2) {
            Prompter::get().validation(
                m_ctx.mainWindow,
                QStringLiteral("请先在表格中选中参加集体计件的员工（至少两人，按住 Ctrl 或 Shift 选）。"));
            return;
        }
        const QList<WorkLines::PriceItem> items = PriceStore(*m_ctx.db).items();
        TeamWorkDialog d(items, members, m_sheet.dayText(), m_ctx.mainWindow);
        if (d.exec() != QDialog::Accepted)
            return;
        // The shares go into the sheet only, as an unsaved change. Members are spread over the
        // selection, so the whole grid is repainted instead of single rows.
        m_sheet.addTeam(d.team(), d.shares());
        m_model->allChanged();
        showDayState();
        m_lines->refresh();
    });
}

void DayPage::openLines() {
    guarded(m_ctx.mainWindow, [this] {
        commitEditors();
        const QModelIndex at = m_lv2->currentIndex();
        // No current cell, or a row the model does not know, gives -1, and nothing opens.
        const int index = at.isValid() ? m_model->sheetIndex(at.row()) : -1;
        if (index < 0)
            return;
        // The price items are read on first use and kept while the day is loaded;
        // actLoadDayArrExecute() clears the flag so that the next day reads them again.
        if (!m_priceItemsRead) {
            m_lines->setItems(PriceStore(*m_ctx.db).items());
            m_priceItemsRead = true;
        }
        // The heights are set only when the panel was hidden. Going from one worker to the next
        // with it open keeps the split the user dragged.
        if (m_lines->isHidden()) {
            const int total = m_spl1->height();
            const QList<int> was = m_spl1->sizes();
            m_lines->show();
            // The lines get 230 pixels taken from the grid, and the adjustments keep their height.
            // With 700 in all and 122 for the adjustments the grid gets 348; with 450 it would get
            // 98, so 120 is asked for and the splitter scales the three to fit.
            m_spl1->setSizes({std::max(120, total - 230 - was.value(2)), 230, was.value(2)});
        }
        m_lines->openFor(index, m_closed);
    });
}

void DayPage::openPriceTable() {
    commitEditors();
    PriceTableDialog d(*m_ctx.db, m_ctx.mainWindow);
    d.exec();
    // Final prices rewrote stored lines: a day without unsaved changes shows them.
    if (d.linesChanged() && !m_sheet.isUnsaved())
        guarded(m_ctx.mainWindow, [this] {
            actLoadDayArrExecute();
            // The node chosen before the dialog is shown again, instead of going back to the root
            // as a change of date does.
            fillGrid(m_tv1->currentItem() ? m_tv1->currentItem()->text(0) : JobTypeNodes::All);
            ReShowDayHeji();
        });
    // The lines choose from the table as it is now.
    guarded(m_ctx.mainWindow, [this] {
        m_lines->setItems(PriceStore(*m_ctx.db).items());
        m_priceItemsRead = true;
        // A reload above has hidden the lines, so this concerns only a panel still on screen. It
        // is opened again for the same employee to take up the new items.
        if (!m_lines->isHidden())
            m_lines->openFor(m_lines->employee(), m_closed);
    });
}

QTreeView *DayPage::grid() const {
    return m_lv2;
}

// ---- loading -------------------------------------------------------------

void DayPage::enterPage() {
    // The sheet is loaded before the tree, because selecting the tree's root fills the grid from
    // the sheet. The state comes last, when both are in place.
    actLoadDayArrExecute();
    actLoadDayGzTreeExecute();
    showDayState();
}

// Replaces the sheet by the day in the picker without asking about unsaved edits; callers settle
// that first. The grid model still holds row indexes of the former sheet afterwards, so a caller
// has to refill the grid, directly or by rebuilding the tree.
void DayPage::actLoadDayArrExecute() {
    m_lines->hide();
    m_priceItemsRead = false;
    m_sheet.load(m_dtp1->dateTime());
    m_replacedReason.clear();
    // The marks of the day before go with it.
    m_model->setWarnings({});
    // The choices are read when the editors first open on this sheet.
    m_editors->reloadChoices();
    m_adjust->setSheetDate(m_sheet.dayText());
    const auto closed = ClosedPeriods::covering(*m_ctx.db, m_sheet.dayText());
    // An empty text stands for an open day, so the one argument carries both the state and the
    // reason shown as a tooltip.
    showClosed(closed ? ClosedPeriods::refusalText(*closed) : QString());
    showStatus(QStringLiteral("进入日常工资录入界面，录入的是%1的工资。")
                   .arg(DateText::shortText(m_sheet.loadedDate().date())) +
               (closed ? ClosedPeriods::name(*closed) + QStringLiteral("已结账，只能查看。") : QString()));
}

void DayPage::showClosed(const QString &refusal) {
    const bool closed = !refusal.isEmpty();
    m_lblClosed->setVisible(closed);
    m_lblClosed->setToolTip(refusal);
    m_editors->setReadOnly(closed);
    for (QPushButton *b : {m_btnSave, m_btnClear, m_btnAuto})
        b->setEnabled(!closed);
    // The entries not listed stay usable on a closed day. openLines() passes m_closed to the
    // panel, openTeamWork() refuses by itself, and selecting all rows changes nothing.
    for (const char *name : {"N6", "C1", "Z1", "actCopyPrevDay", "actFillDown"})
        if (QAction *a = m_pm1->findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(!closed);
    m_closed = closed;
    // Undo needs both conditions, an open day and a step to take back, so it is not in the list
    // above.
    m_actUndoDay->setEnabled(!closed && m_sheet.canUndo());
    m_adjust->setDayClosed(closed);
}

void DayPage::actLoadDayGzTreeExecute() {
    // Clearing removes the current item too, so the tree may report a null node; tv1Changing()
    // ignores it.
    m_tv1->clear();
    auto *root = new QTreeWidgetItem(m_tv1, {JobTypeNodes::All});
    root->setIcon(0, Icons::il1(Icons::TreeHouse));
    QStringList names = DayStore(*m_ctx.db).jobTypes();
    names.append(JobTypeNodes::Unclassified);
    // A node's text is also the key that fillGrid() gives to the model, so it has to be the plain
    // job type name, without a count or other decoration.
    for (const QString &name : std::as_const(names))
        (new QTreeWidgetItem(root, {name}))->setIcon(0, Icons::il1(Icons::TreeFolder));
    root->setExpanded(true);
    // This fills the grid: the root is a new item, so currentItemChanged is emitted and leads to
    // fillGrid().
    m_tv1->setCurrentItem(root);
}

void DayPage::tv1Changing(QTreeWidgetItem *node) {
    if (node)
        fillGrid(node->text(0));
}

void DayPage::fillGrid(const QString &nodeText) {
    // The editors are committed while the model still has the old rows. After showNode() the same
    // row number can mean another employee. If the commit throws, the grid keeps its rows.
    commitEditors();
    m_editors->clearCurrent();
    m_adjust->clearList();
    m_model->showNode(nodeText);
    // A refilled grid starts at its first row, whatever the last day scrolled to.
    m_lv2->scrollToTop();
    // A reset drops the selection without telling the selection's listeners.
    lv2Change();
    // The warnings shown and those of other job types.
    showStatus();
}

void DayPage::dtp1Change() {
    // Nothing is loaded before the page is first shown.
    if (!isVisible())
        return;
    // The question's window takes the focus from a picker typed into, which
    // finishes its editing once more.
    if (m_inDateChange)
        return;
    // Set before anything that can open a window and cleared by the guard on each way out, also
    // when an exception passes.
    m_inDateChange = true;
    const auto done = qScopeGuard([this] { m_inDateChange = false; });
    guarded(m_ctx.mainWindow, [this] {
        if (m_dtp1->dateTime() == m_sheet.loadedDate())
            return;
        // Used on each path that stays on the loaded day, so that the picker never names a day
        // other than the one on screen. Signals are blocked so that putting the date back is not
        // taken for a new choice.
        const auto backToLoaded = [this] {
            const QSignalBlocker block(m_dtp1);
            m_dtp1->setDateTime(m_sheet.loadedDate());
        };
        // A row the editors cannot commit keeps the loaded day on screen.
        try {
            commitEditors();
        } catch (...) {
            backToLoaded();
            // Thrown on so that guarded() deals with the reason; catching it here serves only to
            // reset the picker.
            throw;
        }
        if (m_sheet.isUnsaved()) {
            const auto answer =
                Prompter::get().question(m_ctx.mainWindow, m_sheet.dayText() + QStringLiteral(" 工资未保存,是否保存?"),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Closing the question without an answer counts as Cancel.
            if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
                backToLoaded();
                return;
            }
            if (answer == QMessageBox::Yes) {
                // A failed save keeps the loaded day on screen with its edits.
                try {
                    // False means the reason has already been shown, so the change of date ends
                    // without a second message.
                    if (!takeFocus(m_btnSave)) {
                        backToLoaded();
                        return;
                    }
                    saveSheet();
                } catch (...) {
                    backToLoaded();
                    throw;
                }
            }
        }
        // Reached only when nothing was unsaved, the save went through, or the clerk chose to drop
        // the edits.
        actLoadDayArrExecute();
        // Back to "全部工种", refilled even when it was selected already.
        m_lv2->setUpdatesEnabled(false);
        const auto repaint = qScopeGuard([this] { m_lv2->setUpdatesEnabled(true); });
        if (QTreeWidgetItem *root = m_tv1->topLevelItem(0)) {
            {
                // Selecting the root emits a signal only if another node was current. Blocking it
                // and calling tv1Changing() directly fills the grid exactly once in both cases.
                const QSignalBlocker block(m_tv1);
                m_tv1->setCurrentItem(root);
            }
            tv1Changing(root);
        }
        showDayState();
    });
}

void DayPage::clearCurrentItem() {
    m_editors->clearCurrent();
}

// ---- the grid --------------------------------------------------------------

void DayPage::lv2Change() {
    // The two lists run in parallel: the name at a position belongs to the id at the same
    // position, both in grid order.
    QList<int> ids;
    QStringList names;
    for (int row : selectedRows()) {
        ids.append(m_sheet.rows.value(m_model->sheetIndex(row)).WorkerId);
        names.append(m_model->index(row, Col::ColName).data().toString());
    }
    m_adjust->setSelectedEmployees(ids, names);
}

void DayPage::N7Click() {
    m_lv2->selectAll();
}

void DayPage::importDays() {
    bool go = false;
    guarded(m_ctx.mainWindow, [this, &go] {
        commitEditors();
        if (m_sheet.isUnsaved()) {
            // The import may write this very day, and the day is loaded again after it.
            const auto answer =
                Prompter::get().question(m_ctx.mainWindow, m_sheet.dayText() + QStringLiteral(" 工资未保存,是否保存?"),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer != QMessageBox::Yes && answer != QMessageBox::No)
                return;
            if (answer == QMessageBox::Yes) {
                if (!takeFocus(m_btnSave))
                    return;
                saveSheet();
            }
        }
        // Reached only if nothing threw and the clerk did not cancel, so `go` stays false on all
        // other ways out of the guarded part.
        go = true;
    });
    // The page is loaded again only if the import reports more than zero. If the clerk answered No
    // and nothing was imported, the unsaved edits stay on screen.
    if (go && ImportDialog::run(*m_ctx.db, ImportPlan::Kind::DayEntries, m_ctx.mainWindow) > 0)
        guarded(m_ctx.mainWindow, [this] { enterPage(); });
}

QList<int> DayPage::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex &idx : m_lv2->selectionModel()->selectedRows())
        rows.append(idx.row());
    // Qt lists selected rows in no promised order. Clicking row 5 and then row 2 must still give
    // 2, 5, because actFillDownExecute() takes the first entry as the row to copy from.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DayPage::commitEditors() {
    // Throws when the open row cannot be taken. Callers count on that to stop before they read or
    // replace the sheet.
    m_editors->commitAndClose();
}

bool DayPage::eventFilter(QObject *watched, QEvent *event) {
    // A hidden header does not stretch its section with the tree.
    if (watched == m_tv1->viewport() && event->type() == QEvent::Resize)
        m_tv1->header()->resizeSection(0, m_tv1->viewport()->width());
    // The event is passed on and not consumed, since the viewport has to handle its own resize as
    // well.
    return QWidget::eventFilter(watched, event);
}

// ---- save, clear, calculate, total -------------------------------------------

bool DayPage::takeFocus(QWidget *button) {
    // Moving the focus makes an open editor commit by itself. If it refused and gave its reason,
    // the result is false and the caller just stops; otherwise the commit below covers an editor
    // that did not lose the focus.
    button->setFocus();
    // The editor just left for this button could not commit its row and has said why.
    if (m_editors->refusalShownFor(button))
        return false;
    // Without an active window the focus does not move; commit all the same.
    // A row refused earlier is refused again, with its reason: never silently.
    commitEditors();
    return true;
}

// True means the save may go on, either because the wages agree or because the clerk decided.
// False means he wants to correct them first.
bool DayPage::checkWages() {
    if (!m_sheet.isUnsaved())
        return true;
    const QList<int> odd = m_sheet.wageMismatches();
    if (odd.isEmpty())
        return true;
    // A closed day is refused before anything is asked about it.
    m_sheet.ensureOpen();
    QStringList lines;
    for (int i : odd) {
        const DayRow &r = m_sheet.rows[i];
        const QString &wage = r.Salary_Day;
        // One arg() call with all five texts replaces them in a single pass, so a percent sign in
        // a name is not mistaken for a placeholder. An empty wage is named as empty instead of
        // leaving a gap.
        lines << QStringLiteral("%1：单价 %2 × 工作量 %3 = %4，今日工资%5")
                     .arg(r.WorkerName, m_sheet.shownPrice(i), r.WorkNum, m_sheet.computedWage(i),
                          wage.isEmpty() ? QStringLiteral("为空") : QStringLiteral(" ") + wage);
    }
    // The count goes in first and the joined lines last, so placeholders are not looked for inside
    // the employees' names.
    const QString text =
        QStringLiteral("以下 %1 名计件员工的今日工资不等于单价×工作量：\n%2\n\n"
                       "是：按单价×工作量算出今日工资后保存\n否：按现在的今日工资保存\n取消：不保存，返回修改")
            .arg(odd.size())
            .arg(lines.join(QLatin1Char('\n')));
    // Cancel is the default button, so pressing Enter by habit does not save wages that disagree.
    // For example, price 3 and quantity 40 make 120, and a wage of 100 is listed here.
    const auto answer = Prompter::get().question(
        m_ctx.mainWindow, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        // By sheet index and not by grid row, because the check covers the whole sheet and some of
        // these employees may be under another job type.
        m_model->calculateEmployees(odd);
        ReShowDayHeji();
        return true;
    }
    if (answer == QMessageBox::No)
        return true;
    // Back to the grid with those rows selected: 单价×工作量 computes them.
    QItemSelection rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (odd.contains(m_model->sheetIndex(r)))
            rows.select(m_model->index(r, 0), m_model->index(r, Col::ColumnCount - 1));
    }
    // Employees hidden by the filter cannot be selected. If all of them are hidden, the present
    // selection is kept rather than emptied.
    if (!rows.isEmpty())
        m_lv2->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    return false;
}

// Returns normally only when the caller may go on. Going back or a conflict ends in
// ActionAbandoned, which stops dtp1Change() from loading another day and importDays() from opening
// its dialog.
void DayPage::saveSheet() {
    // Nothing written when the clerk goes back.
    if (!checkWages())
        throw ActionAbandoned();
    try {
        // The notice appears only if save() reports true; otherwise the method ends without a
        // message.
        if (m_sheet.save())
            Prompter::get().notice(m_ctx.mainWindow, QStringLiteral("保存完成"));
    } catch (const DayChangedError &e) {
        // Nothing was written. The clerk takes the other desk's day, or keeps
        // these edits on screen to compare before reloading.
        const auto answer =
            Prompter::get().question(m_ctx.mainWindow,
                                     (m_replacedReason.isEmpty() ? e.message() : m_replacedReason) +
                                         QStringLiteral("\n是否重新载入这一天？（选“是”将放弃本页未保存的修改；"
                                                        "选“否”保留本页的修改，不保存）"),
                                     QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // This comes before the reload, since filling the grid commits the editors once the
            // new sheet is in place.
            m_editors->clearCurrent();
            enterPage();
        }
        // Thrown after either answer: the edits were not written, so what was to follow the save
        // must not happen.
        throw ActionAbandoned();
    }
}

void DayPage::save() {
    btnSaveClick();
}

void DayPage::btnSaveClick() {
    // The early return leaves only the lambda, so the state below is shown after a refused or
    // failed save too.
    guarded(m_ctx.mainWindow, [this] {
        if (!takeFocus(m_btnSave))
            return;
        saveSheet();
    });
    // A save leaves nothing to undo; wages computed before it change the warnings.
    showDayState();
}

// Returns the selected rows; with none selected it offers all rows of the current node, whose name
// fills the question's placeholder. An empty grid asks nothing. The answer No gives an empty list,
// which the callers pass on as it is.
QList<int> DayPage::rowsToWorkOn(const QString &question) const {
    QList<int> rows = selectedRows();
    if (rows.isEmpty() && m_model->rowCount() > 0) {
        QTreeWidgetItem *node = m_tv1->currentItem();
        const auto answer = Prompter::get().question(m_ctx.mainWindow, question.arg(node ? node->text(0) : QString()),
                                                     QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            for (int r = 0; r < m_model->rowCount(); ++r)
                rows.append(r);
        }
    }
    return rows;
}

void DayPage::btnClearClick() {
    guarded(m_ctx.mainWindow, [this] {
        if (!takeFocus(m_btnClear))
            return;
        // The rows are determined after takeFocus() has committed the editors, so a row being
        // typed into is cleared with its newest text already in the sheet.
        m_model->clearRows(rowsToWorkOn(QStringLiteral("未选择，是否清除\"%1\"的工资数据")));
        showDayState();
    });
}

void DayPage::btnAutoClick() {
    guarded(m_ctx.mainWindow, [this] {
        if (!takeFocus(m_btnAuto))
            return;
        m_model->calculateRows(rowsToWorkOn(QStringLiteral("未选择，是否自动计算\"%1\"的今日工资额")));
        showDayState();
    });
}

void DayPage::ReShowDayHeji() {
    m_lblDayHeji->setText(m_sheet.totalText());
}

// Works everything out from the sheet again instead of adjusting single values, so it can follow
// any change. The warnings are set before the status is shown, because the status counts them in
// the model.
void DayPage::showDayState() {
    ReShowDayHeji();
    // An undo or a copy may have changed the lines shown.
    if (!m_lines->isHidden())
        m_lines->refresh();
    m_model->setWarnings(dayWarnings(m_sheet));
    m_editors->updateTips();
    m_actUndoDay->setEnabled(!m_closed && m_sheet.canUndo());
    showStatus();
}

void DayPage::showStatus(const QString &message) {
    // Kept even when there is no status callback, which is why it comes before the test.
    m_message = message;
    if (!m_ctx.setStatus)
        return;
    QString text = message;
    const int shown = m_model->shownWarnings();
    const int hidden = m_model->hiddenWarnings();
    if (shown > 0)
        text += QStringLiteral("  提醒 %1 处（单元格右上角的橙色标记，鼠标指向它可看原因）").arg(shown);
    // The second part is joined with a comma when it follows the count of shown warnings, and set
    // off by two spaces when it stands alone after the message.
    if (hidden > 0)
        text += (shown > 0 ? QStringLiteral("，") : QStringLiteral("  ")) +
                QStringLiteral("其他工种另有提醒 %1 处").arg(hidden);
    m_ctx.setStatus(text);
}

// ---- copy, fill down, undo --------------------------------------------------------

namespace {
// The days copied from, for the status bar: one to three named, more as their range.
QString daysText(QStringList days) {
    // std::unique drops only neighbours that are equal, so the list is sorted first. The range
    // below names the first and last entries, which relies on the day texts sorting in date order.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QStringList shown;
    for (const QString &d : std::as_const(days)) {
        const QDate date = DateText::fromDayText(d);
        // A text that is not a date is shown as it stands instead of being dropped.
        shown << (date.isValid() ? DateText::shortText(date) : d);
    }
    // Equal days count once: ten rows copied from two days name both, while four different days
    // give the first, the last and the number 4.
    if (shown.size() <= 3)
        return shown.join(QStringLiteral("、"));
    return QStringLiteral("%1 至 %2 之间的 %3 天").arg(shown.first(), shown.last()).arg(shown.size());
}
} // namespace

void DayPage::actCopyPrevDayExecute() {
    guarded(m_ctx.mainWindow, [this] {
        commitEditors();
        // Like 清空 and 单价×工作量: the selected rows, or every row the job type shows.
        QList<int> rows = selectedRows();
        // Remembered because `rows` is filled next and no longer tells whether the clerk had
        // selected anything; the cursor moves only if he had not.
        const bool whole = rows.isEmpty();
        if (whole) {
            for (int r = 0; r < m_model->rowCount(); ++r)
                rows.append(r);
        }
        // The plan sorts the rows by outcome: filled, already entered, without an earlier record,
        // or left out because of their lines. Each group that is not empty adds a part to the
        // message, so rows left alone are accounted for.
        const DaySheet::CopyPlan plan = m_model->copyPreviousDay(rows);
        QStringList parts;
        if (!plan.fills.isEmpty()) {
            QStringList days;
            for (const DaySheet::PreviousDayFill &f : plan.fills)
                days << f.fromDay;
            parts << QStringLiteral("从上一工作日复制了 %1 行（%2 的记录），按“保存”后才写入")
                         .arg(plan.fills.size())
                         .arg(daysText(days));
        } else {
            parts << QStringLiteral("没有复制任何行");
        }
        if (!plan.entered.isEmpty())
            parts << QStringLiteral("%1 行当天已有数据，没有改动").arg(plan.entered.size());
        if (!plan.noEarlier.isEmpty())
            parts << QStringLiteral("%1 人在这一天之前没有记录").arg(plan.noEarlier.size());
        if (!plan.byLines.isEmpty())
            parts << QStringLiteral("%1 人上次的计件明细都是集体计件或已停用的项目，没有复制，请按 F3 录入")
                         .arg(plan.byLines.size());
        if (whole && !plan.fills.isEmpty()) {
            // Typing starts on the first row filled: a digit opens its quantity.
            const QModelIndex first = m_model->index(m_model->rowOf(plan.fills.first().index), 0);
            m_lv2->selectionModel()->setCurrentIndex(first,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_lv2->scrollTo(first);
            m_lv2->setFocus();
        }
        m_message = parts.join(QStringLiteral("；")) + QStringLiteral("。");
        showDayState();
    });
}

void DayPage::actFillDownExecute() {
    guarded(m_ctx.mainWindow, [this] {
        // The column is read first, before the commit, as the one the clerk was working in. It
        // decides both the cell to fill and the name used in the messages.
        const int column = m_editors->workColumn();
        // What is typed in the open row counts, as it would for any other key.
        m_editors->commit();
        const QString name = m_model->headerData(column, Qt::Horizontal).toString();
        const QList<int> rows = selectedRows();
        // The first row is the source, so at least one more is needed to receive its value.
        if (rows.size() < 2) {
            showStatus(QStringLiteral("向下填充：先选中两行或更多行，第一行的%1就填入其余各行。").arg(name));
            return;
        }
        // Quantity is the last branch and so also covers any column not named before it.
        const int cell = column == Col::ColUnt     ? DaySheet::UntCell
                         : column == Col::ColPrice ? DaySheet::PriceCell
                         : column == Col::ColWage  ? DaySheet::WageCell
                                                   : DaySheet::QuantityCell;
        const QString value = m_model->index(rows.first(), column).data().toString();
        const DaySheet::FillResult result = m_model->fillDown(rows, cell);
        // Filling this column can bring in values that the list of choices, read earlier, does not
        // have yet.
        if (cell == DaySheet::UntCell)
            m_editors->reloadChoices();
        // The open editors take up the filled value; left with their old text, their next commit
        // could write it back over the fill.
        m_editors->reload();
        QString text =
            QStringLiteral("向下填充：第一行的%1“%2”填入了 %3 行").arg(name, value).arg(result.filled.size());
        if (!result.skipped.isEmpty())
            text += QStringLiteral("；%1 行是月固定工资，没有%2，没有填").arg(result.skipped.size()).arg(name);
        if (!result.lineRows.isEmpty())
            text += QStringLiteral("；%1 行按计件明细计工资，没有填").arg(result.lineRows.size());
        m_message = text + QStringLiteral("。");
        showDayState();
    });
}

void DayPage::actUndoDayExecute() {
    guarded(m_ctx.mainWindow, [this] {
        // First what is typed and not yet taken, then the steps taken.
        if (m_editors->typed()) {
            // Typing not yet committed is no step of the sheet, so it is dropped by loading the
            // row again, and the sheet's own steps stay for the next Ctrl+Z.
            m_editors->reload();
            showStatus(QStringLiteral("撤销了这一行还没有记下的输入。"));
            return;
        }
        if (!m_sheet.canUndo())
            return;
        // Both are read before the undo, while they still describe what the clerk was doing when
        // he pressed the key.
        const bool open = m_editors->isOpen() && m_editors->hasFocus();
        const int column = m_editors->workColumn();
        const DaySheet::Undone done = m_model->undo();
        int hidden = 0;
        // The comparison adds 1 for each employee without a grid row: three undone with one of
        // them under another job type gives 1.
        for (int s : done.indexes)
            hidden += m_model->rowOf(s) < 0;
        // The open editors show what their row holds now (a commit of what they
        // showed before would undo the undo), then go back to the row undone to
        // type it again.
        m_editors->reload();
        // The editors open again only if the focus was in them and the step concerned a single
        // visible row; with several there is no one row to return to.
        if (open && done.indexes.size() == 1 && m_model->rowOf(done.indexes.first()) >= 0)
            m_editors->openOn(m_model->rowOf(done.indexes.first()), column);
        // canUndo() is asked after the undo, so the text offered is that of the next step back,
        // not of the one just taken.
        m_message = QStringLiteral("已撤销：%1").arg(done.what) +
                    (hidden > 0 ? QStringLiteral("（其中 %1 行在其他工种下）").arg(hidden) : QString()) +
                    (m_sheet.canUndo() ? QStringLiteral("。再按 Ctrl+Z 撤销：%1。").arg(m_sheet.undoText())
                                       : QStringLiteral("。"));
        showDayState();
    });
}
