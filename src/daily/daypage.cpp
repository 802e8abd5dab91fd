#include "daily/daypage.h"

#include "adjust/adjustpanel.h"
#include "adjust/tformjk.h" // adjustpanel.h needs it complete for formJK()
#include "app/errorguard.h"
#include "app/icons.h"
#include "app/listsearch.h"
#include "app/numberedit.h"
#include "app/prompter.h"
#include "app/stripedlist.h"
#include "app/toolstrip.h"
#include "data/datetext.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// The day grid: a report list that tells the page about presses before it selects
// and about clicks after it has.
class DayGrid : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *e) override {
        pressed(e);
        QTreeWidget::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override {
        // The second press of a double click opens the cell like a single click.
        pressed(e);
        QTreeWidget::mouseDoubleClickEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        QTreeWidget::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && m_leftDown) {
            m_leftDown = false;
            if (onClick)
                onClick();
        }
    }

private:
    void pressed(QMouseEvent *e) {
        m_leftDown = e->button() == Qt::LeftButton;
        if (onMouseDown)
            onMouseDown(e->button(), e->position().toPoint());
    }
    bool m_leftDown = false;
};

namespace {

QPushButton *stripButton(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    return b;
}

// A splitter 6 pixels wide that does not snap, filling `panel`.
QSplitter *filledBySplitter(QWidget *panel, Qt::Orientation orientation, const char *name) {
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *s = new QSplitter(orientation, panel);
    s->setObjectName(QLatin1String(name));
    s->setHandleWidth(6);
    s->setChildrenCollapsible(false);
    layout->addWidget(s);
    return s;
}

} // namespace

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
    buildEditors();
}

void DayPage::buildToolStrip() {
    auto *img15 = new QLabel(m_pnl2);
    img15->setObjectName(QStringLiteral("img15"));
    img15->setPixmap(Icons::picture(QStringLiteral("day_icon"), QSize(16, 16)));
    img15->setGeometry(8, 12, 16, 16);
    auto *lbl1 = new QLabel(QStringLiteral("操作日期 :"), m_pnl2);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(28, 14, 65, 14);
    m_dtp1 = new QDateTimeEdit(m_pnl2);
    m_dtp1->setObjectName(QStringLiteral("dtp1"));
    m_dtp1->setCalendarPopup(true);
    m_dtp1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    m_dtp1->setGeometry(90, 10, 105, 21);
    connect(m_dtp1, &QDateTimeEdit::dateTimeChanged, this, [this] { dtp1Change(); });

    m_btnSave = stripButton(m_pnl2, "btnSave", QStringLiteral("保存(&S)"), QRect(204, 8, 89, 25));
    m_btnClear = stripButton(m_pnl2, "btnClear", QStringLiteral("清空(&C)"), QRect(299, 8, 89, 25));
    m_btnAuto = stripButton(m_pnl2, "btnAuto", QStringLiteral("单价×工作量(&Z)"), QRect(397, 8, 109, 25));
    connect(m_btnSave, &QPushButton::clicked, this, &DayPage::btnSaveClick);
    connect(m_btnClear, &QPushButton::clicked, this, &DayPage::btnClearClick);
    connect(m_btnAuto, &QPushButton::clicked, this, &DayPage::btnAutoClick);

    m_edtSearch2 = new QLineEdit(m_pnl2);
    m_edtSearch2->setObjectName(QStringLiteral("edtSearch2"));
    m_edtSearch2->setGeometry(511, 10, 86, 21);
    m_btnSearch2 = stripButton(m_pnl2, "btnSearch2", QStringLiteral("搜  索 (Enter)"), QRect(603, 10, 92, 25));
}

void DayPage::buildBody() {
    m_spl2 = filledBySplitter(m_pnl3, Qt::Horizontal, "spl2");

    m_tv1 = new QTreeWidget(m_spl2);
    m_tv1->setObjectName(QStringLiteral("tv1"));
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
    connect(m_tv1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { guarded(m_ctx.mainWindow, [&] { tv1Changing(node); }); });
    connect(m_tv1, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { m_pm1->popup(m_tv1->viewport()->mapToGlobal(p)); });

    auto *pnl4 = new QWidget(m_spl2);
    pnl4->setObjectName(QStringLiteral("pnl4"));
    m_spl1 = filledBySplitter(pnl4, Qt::Vertical, "spl1");

    m_lv2 = new DayGrid(m_spl1);
    m_lv2->setObjectName(QStringLiteral("lv2"));
    m_lv2->setColumnCount(6);
    m_lv2->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("计费方式"),
                            QStringLiteral("单价"), QStringLiteral("工作量"), QStringLiteral("今日工资")});
    const int widths[6] = {50, 60, 120, 70, 80, 80};
    QHeaderView *header = m_lv2->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    for (int c = 0; c < 6; ++c) {
        header->resizeSection(c, widths[c]);
        if (c >= ColPrice)
            m_lv2->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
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
    m_lv2->onMouseDown = [this](Qt::MouseButton b, QPoint p) { lv2MouseDown(b, p); };
    m_lv2->onClick = [this] { guarded(m_ctx.mainWindow, [this] { lv2Click(); }); };
    connect(m_lv2, &QTreeWidget::itemSelectionChanged, this, [this] { lv2Change(); });
    connect(m_lv2, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { m_pm1->popup(m_lv2->viewport()->mapToGlobal(p)); });
    // Keys an editor leaves unused would otherwise reach the grid and move its selection.
    m_lv2->viewport()->installEventFilter(this);

    m_adjust = new AdjustPanel(m_ctx, m_spl1);
    m_spl1->setStretchFactor(0, 1);
    m_spl1->setStretchFactor(1, 0);
    m_spl1->setSizes({400, 88 + 34});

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

    bindListSearch(m_edtSearch2, m_btnSearch2, m_lv2,
                   [this](int row) { return m_lv2->topLevelItem(row)->text(ColName); });
}

void DayPage::buildEditors() {
    QWidget *host = m_lv2->viewport();
    m_cbbUnt = new QComboBox(host);
    m_cbbUnt->setObjectName(QStringLiteral("cbbUnt"));
    m_cbbUnt->setEditable(true);
    m_cbbUnt->setInsertPolicy(QComboBox::NoInsert);
    m_cbbUnt->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_cbbUnt, &QComboBox::editTextChanged, this, &DayPage::cbbUntChange);
    connect(m_cbbUnt->lineEdit(), &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { m_pm1->popup(m_cbbUnt->lineEdit()->mapToGlobal(p)); });
    m_edtSa = new NumberEdit(host);
    m_edtSa->setObjectName(QStringLiteral("edtSa"));
    m_edtNum = new NumberEdit(host);
    m_edtNum->setObjectName(QStringLiteral("edtNum"));
    m_edtSaDay = new NumberEdit(host);
    m_edtSaDay->setObjectName(QStringLiteral("edtSaDay"));
    for (NumberEdit *e : {m_edtSa, m_edtNum, m_edtSaDay}) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this,
                [this, e](QPoint p) { m_pm1->popup(e->mapToGlobal(p)); });
    }
    for (int c = ColUnt; c <= ColWage; ++c) {
        editor(c)->installEventFilter(this);
        editor(c)->hide();
    }
}

void DayPage::buildMenu() {
    m_pm1 = new QMenu(this);
    m_pm1->setObjectName(QStringLiteral("pm1"));
    const auto add = [this](const char *name, const QString &text, void (DayPage::*slot)()) {
        QAction *a = m_pm1->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    add("N6", QStringLiteral("保存(&S)"), &DayPage::btnSaveClick);
    add("C1", QStringLiteral("清空(&C)"), &DayPage::btnClearClick);
    add("Z1", QStringLiteral("单价×工作量(&E)"), &DayPage::btnAutoClick);
    m_pm1->addSeparator();
    add("N7", QStringLiteral("全选(&Z)"), &DayPage::N7Click);
}

QTreeWidget *DayPage::grid() const {
    return m_lv2;
}

int DayPage::sheetIndex(const QTreeWidgetItem *row) {
    return row->data(0, Qt::UserRole).toInt();
}

QWidget *DayPage::editor(int column) const {
    switch (column) {
    case ColUnt:
        return m_cbbUnt;
    case ColPrice:
        return m_edtSa;
    case ColQuantity:
        return m_edtNum;
    case ColWage:
        return m_edtSaDay;
    default:
        return nullptr;
    }
}

int DayPage::editorColumn(const QObject *o) const {
    for (int c = ColUnt; c <= ColWage; ++c) {
        if (o == editor(c))
            return c;
    }
    // The combo box's edit field and its open choice list count as the combo box.
    if (o && (o == m_cbbUnt->lineEdit() || o == m_cbbUnt->view()))
        return ColUnt;
    return -1;
}

bool DayPage::editorsOpen() const {
    return !m_cbbUnt->isHidden();
}

// ---- loading -------------------------------------------------------------

void DayPage::enterPage() {
    actLoadDayArrExecute();
    actLoadDayGzTreeExecute();
    ReShowDayHeji();
}

void DayPage::actLoadDayArrExecute() {
    m_sheet.load(m_dtp1->dateTime());
    // The choices are read when the editors first open on this sheet.
    m_choicesShown = false;
    m_adjust->setSheetDate(m_sheet.dayText());
    if (m_ctx.setStatus)
        m_ctx.setStatus(QStringLiteral("进入日常工资录入界面，录入的是%1的工资。")
                            .arg(DateText::shortText(m_sheet.loadedDate().date())));
}

void DayPage::actLoadDayGzTreeExecute() {
    m_tv1->clear();
    auto *root = new QTreeWidgetItem(m_tv1, {DaySheet::AllNode});
    root->setIcon(0, Icons::il1(1));
    QStringList names = DayStore(*m_ctx.db).jobTypes();
    names.append(DaySheet::NoClassNode);
    for (const QString &name : std::as_const(names))
        (new QTreeWidgetItem(root, {name}))->setIcon(0, Icons::il1(2));
    root->setExpanded(true);
    m_tv1->setCurrentItem(root);
}

void DayPage::tv1Changing(QTreeWidgetItem *node) {
    if (node)
        fillGrid(node->text(0));
}

void DayPage::fillGrid(const QString &nodeText) {
    commitEditors();
    m_current = nullptr;
    m_lv2->clear();
    m_adjust->clearList();
    QList<QTreeWidgetItem *> rows;
    const QIcon person = Icons::il2(0);
    const int n = m_sheet.workerNum();
    for (int i = 0; i < n; ++i) {
        if (!m_sheet.listedUnder(i, nodeText))
            continue;
        auto *row = new QTreeWidgetItem({QString::number(rows.size() + 1), m_sheet.WorkerName[i], m_sheet.shownUnt(i),
                                         m_sheet.shownPrice(i), m_sheet.shownQuantity(i), m_sheet.shownWage(i)});
        row->setData(0, Qt::UserRole, i);
        row->setIcon(0, person);
        for (int c = ColPrice; c <= ColWage; ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
    }
    m_lv2->addTopLevelItems(rows);
}

void DayPage::dtp1Change() {
    // Nothing is loaded before the page is first shown.
    if (!isVisible())
        return;
    guarded(m_ctx.mainWindow, [this] {
        if (m_dtp1->dateTime() == m_sheet.loadedDate())
            return;
        commitEditors();
        const auto backToLoaded = [this] {
            const QSignalBlocker block(m_dtp1);
            m_dtp1->setDateTime(m_sheet.loadedDate());
        };
        if (m_sheet.isUnsaved()) {
            const auto answer =
                Prompter::get().question(m_ctx.mainWindow, m_sheet.dayText() + QStringLiteral(" 工资未保存,是否保存?"),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
                backToLoaded();
                return;
            }
            if (answer == QMessageBox::Yes) {
                // A failed save keeps the loaded day on screen with its edits.
                try {
                    takeFocus(m_btnSave);
                    saveSheet();
                } catch (...) {
                    backToLoaded();
                    throw;
                }
            }
        }
        actLoadDayArrExecute();
        // Back to "全部工种", refilled even when it was selected already.
        m_lv2->setUpdatesEnabled(false);
        const auto repaint = qScopeGuard([this] { m_lv2->setUpdatesEnabled(true); });
        if (QTreeWidgetItem *root = m_tv1->topLevelItem(0)) {
            {
                const QSignalBlocker block(m_tv1);
                m_tv1->setCurrentItem(root);
            }
            tv1Changing(root);
        }
        ReShowDayHeji();
    });
}

void DayPage::clearCurrentItem() {
    m_current = nullptr;
    hideEditors();
}

// ---- the grid --------------------------------------------------------------

void DayPage::lv2MouseDown(Qt::MouseButton button, QPoint pos) {
    QHeaderView *header = m_lv2->header();
    // The row under the pointer, also right of the last column.
    m_current = m_lv2->itemAt(QPoint(header->sectionViewportPosition(ColNo) + 1, pos.y()));
    if (button != Qt::LeftButton)
        m_current = nullptr;
    if (!m_current)
        return;
    const int x = pos.x() + header->offset();
    int edge = 0;
    int edges[6];
    for (int c = 0; c < 6; ++c) {
        edge += header->sectionSize(c);
        edges[c] = edge;
    }
    // A press exactly on a boundary belongs to the column on its left.
    if (x > edges[ColWage])
        m_hit = HitZone::Beyond;
    else if (x > edges[ColQuantity])
        m_hit = HitZone::Wage;
    else if (x > edges[ColPrice])
        m_hit = HitZone::Quantity;
    else if (x > edges[ColUnt])
        m_hit = HitZone::Price;
    else if (x > edges[ColName])
        m_hit = HitZone::Unt;
    else
        m_hit = HitZone::None;
}

void DayPage::lv2Click() {
    if (m_current) {
        if (m_hit != HitZone::Beyond)
            actShowEdtExecute();
        // The value zones are numbered like the columns of their editors.
        if (m_hit != HitZone::None && m_hit != HitZone::Beyond)
            focusEditor(int(m_hit));
    }
    if ((m_hit == HitZone::None || m_hit == HitZone::Beyond) && editorsOpen())
        actEdtExitFocExecute();
}

void DayPage::lv2Change() {
    // The arrow marks the selected rows.
    const QIcon person = Icons::il2(0);
    const QIcon arrow = Icons::il2(2);
    QList<int> ids;
    QStringList names;
    for (int r = 0, n = m_lv2->topLevelItemCount(); r < n; ++r) {
        QTreeWidgetItem *row = m_lv2->topLevelItem(r);
        const bool selected = row->isSelected();
        if (row->data(0, Qt::UserRole + 1).toBool() != selected) {
            row->setData(0, Qt::UserRole + 1, selected);
            row->setIcon(0, selected ? arrow : person);
        }
        if (selected) {
            ids.append(m_sheet.WorkerId.value(sheetIndex(row)));
            names.append(row->text(ColName));
        }
    }
    m_adjust->setSelectedEmployees(ids, names);
}

void DayPage::N7Click() {
    m_lv2->selectAll();
}

QList<QTreeWidgetItem *> DayPage::allRows() const {
    QList<QTreeWidgetItem *> rows;
    for (int r = 0, n = m_lv2->topLevelItemCount(); r < n; ++r)
        rows.append(m_lv2->topLevelItem(r));
    return rows;
}

QList<QTreeWidgetItem *> DayPage::selectedRows() const {
    QList<QTreeWidgetItem *> rows;
    for (QTreeWidgetItem *row : allRows()) {
        if (row->isSelected())
            rows.append(row);
    }
    return rows;
}

void DayPage::selectOnly(QTreeWidgetItem *row) {
    if (!row)
        return;
    const QModelIndex idx = m_lv2->indexFromItem(row);
    m_lv2->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_lv2->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
}

// ---- the cell editors -------------------------------------------------------

void DayPage::loadChoices() {
    if (m_choicesShown)
        return;
    const QSignalBlocker block(m_cbbUnt);
    m_cbbUnt->clear();
    m_cbbUnt->addItems(m_sheet.billingChoices());
    m_cbbUnt->setCurrentIndex(-1);
    m_choicesShown = true;
}

void DayPage::actShowEdtExecute() {
    if (!m_current)
        return;
    // Focus that moves because an editor is hidden here is not the user's choice.
    m_laying = true;
    const auto done = qScopeGuard([this] { m_laying = false; });
    loadChoices();
    const QRect r = m_lv2->visualItemRect(m_current);
    QHeaderView *h = m_lv2->header();
    // Laid from the current column widths, so columns the user resized are followed.
    int left = h->sectionViewportPosition(ColUnt);
    for (int c = ColUnt; c <= ColWage; ++c) {
        const int w = h->sectionSize(c);
        editor(c)->setGeometry(left, r.top(), c == ColUnt ? w : w + 1, 21);
        left += w;
    }
    {
        const QSignalBlocker block(m_cbbUnt);
        m_cbbUnt->setEditText(m_current->text(ColUnt));
    }
    m_edtSa->setText(m_current->text(ColPrice));
    m_edtNum->setText(m_current->text(ColQuantity));
    m_edtSaDay->setText(m_current->text(ColWage));
    m_cbbUnt->show();
    if (m_cbbUnt->currentText() == DaySheet::FixedWage) {
        m_edtSa->clear();
        m_edtNum->clear();
        m_edtSa->hide();
        m_edtNum->hide();
        m_edtSaDay->show();
    } else {
        m_edtSa->show();
        m_edtSaDay->show();
        m_edtNum->show();
    }
    for (int c = ColUnt; c <= ColWage; ++c)
        editor(c)->raise();
}

void DayPage::cbbUntChange(const QString &text) {
    if (!editorsOpen())
        return;
    if (text == DaySheet::FixedWage) {
        m_edtSa->clear();
        m_edtNum->clear();
        m_edtSa->hide();
        m_edtNum->hide();
    } else {
        m_edtSa->show();
        m_edtNum->show();
    }
    m_edtSaDay->show();
}

void DayPage::actEdtChangLv2Execute() {
    // Closed editors hold the texts of an earlier opening; only open ones commit.
    if (!m_current || !editorsOpen())
        return;
    const QString texts[4] = {m_cbbUnt->currentText(), m_edtSa->text(), m_edtNum->text(), m_edtSaDay->text()};
    bool changed = false;
    for (int k = 0; k < 4; ++k)
        changed = changed || m_current->text(ColUnt + k) != texts[k];
    if (changed) {
        for (int k = 0; k < 4; ++k)
            m_current->setText(ColUnt + k, texts[k]);
        m_sheet.setDayValues(sheetIndex(m_current), texts[0], texts[1], texts[2], texts[3]);
    }
    const QString unt = texts[0];
    if (!unt.isEmpty() && m_cbbUnt->findText(unt, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
        const QSignalBlocker block(m_cbbUnt);
        m_sheet.addBillingChoice(unt);
        m_cbbUnt->addItem(unt);
        m_cbbUnt->setEditText(unt);
    }
    ReShowDayHeji();
}

void DayPage::actEdtExitFocExecute() {
    if (m_inExit)
        return;
    m_inExit = true;
    const auto done = qScopeGuard([this] { m_inExit = false; });
    actEdtChangLv2Execute();
    if (editorColumn(QApplication::focusWidget()) >= 0)
        return;
    hideEditors();
}

void DayPage::hideEditors() {
    for (int c = ColUnt; c <= ColWage; ++c)
        editor(c)->hide();
    m_homeColumn = -1;
}

void DayPage::commitEditors() {
    if (!editorsOpen())
        return;
    actEdtChangLv2Execute();
    const bool hadFocus = editorColumn(QApplication::focusWidget()) >= 0;
    m_inExit = true;
    hideEditors();
    m_inExit = false;
    if (hadFocus && isVisible())
        m_lv2->setFocus();
}

void DayPage::focusEditor(int column) {
    QWidget *e = editor(column);
    if (!e || e->isHidden())
        return;
    e->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(e))
        line->selectAll();
    else
        m_cbbUnt->lineEdit()->selectAll();
}

bool DayPage::stepRow(int delta) {
    if (!m_current)
        return false;
    const int target = m_lv2->indexOfTopLevelItem(m_current) + delta;
    if (target < 0 || target >= m_lv2->topLevelItemCount())
        return false;
    actEdtChangLv2Execute();
    QTreeWidgetItem *next = m_lv2->topLevelItem(target);
    selectOnly(next);
    m_current = next;
    m_lv2->scrollToItem(next);
    actShowEdtExecute();
    // Typing goes on in the column the user chose, also after a fixed-wage row
    // had to send the focus elsewhere; its text is ready to be typed over.
    const int column = editorColumn(QApplication::focusWidget());
    focusEditor(m_homeColumn >= 0 && !editor(m_homeColumn)->isHidden() ? m_homeColumn : column);
    return true;
}

bool DayPage::editorKey(int column, QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control)
        return false;
    // After any key in an editor exactly the edited row is selected.
    selectOnly(m_current);
    switch (key) {
    case Qt::Key_Left:
        if (column == ColUnt)
            return false;
        focusEditor(column - 1);
        return true;
    case Qt::Key_Right:
        if (column == ColWage)
            return false;
        focusEditor(column + 1);
        return true;
    case Qt::Key_Up:
        return stepRow(-1);
    case Qt::Key_Down:
        return stepRow(1);
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // Every character counts as an edit, taken or refused.
    m_sheet.markUnsaved();
    const char16_t c = text.at(0).unicode();
    if (c == 27) {
        if (column != ColWage)
            m_lv2->setFocus();
        return true;
    }
    if (c == '\r' || c == '\n') {
        stepRow(1);
        return true;
    }
    return false;
}

bool DayPage::eventFilter(QObject *watched, QEvent *event) {
    // A hidden header does not stretch its section with the tree.
    if (watched == m_tv1->viewport()) {
        if (event->type() == QEvent::Resize)
            m_tv1->header()->resizeSection(0, m_tv1->viewport()->width());
        return false;
    }
    if (watched == m_lv2->viewport()) {
        // Keys an editor did not use travel up to the grid; they stop here.
        return event->type() == QEvent::KeyPress;
    }
    const int column = editorColumn(watched);
    if (column < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        bool consumed = false;
        guarded(m_ctx.mainWindow, [&] { consumed = editorKey(column, static_cast<QKeyEvent *>(event)); });
        return consumed;
    }
    case QEvent::FocusIn:
        if (!m_laying)
            m_homeColumn = column;
        break;
    case QEvent::InputMethod:
        if (!static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
            m_sheet.markUnsaved();
        break;
    case QEvent::FocusOut: {
        // A menu or the choice list opening, or another window, is no exit.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *now = QApplication::focusWidget();
        const bool toPopup = now && now->window()->windowType() == Qt::Popup;
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !toPopup)
            guarded(m_ctx.mainWindow, [this] { actEdtExitFocExecute(); });
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- save, clear, calculate, total -------------------------------------------

void DayPage::takeFocus(QWidget *button) {
    button->setFocus();
    // Without an active window the focus does not move; commit all the same.
    if (editorsOpen())
        commitEditors();
}

void DayPage::saveSheet() {
    if (m_sheet.save())
        Prompter::get().notice(m_ctx.mainWindow, QStringLiteral("保存完成"));
}

void DayPage::save() {
    btnSaveClick();
}

void DayPage::btnSaveClick() {
    guarded(m_ctx.mainWindow, [this] {
        takeFocus(m_btnSave);
        saveSheet();
    });
}

QList<QTreeWidgetItem *> DayPage::rowsToWorkOn(const QString &question) const {
    QList<QTreeWidgetItem *> rows = selectedRows();
    if (rows.isEmpty() && m_lv2->topLevelItemCount() > 0) {
        QTreeWidgetItem *node = m_tv1->currentItem();
        const auto answer = Prompter::get().question(m_ctx.mainWindow, question.arg(node ? node->text(0) : QString()),
                                                     QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            rows = allRows();
    }
    return rows;
}

void DayPage::btnClearClick() {
    guarded(m_ctx.mainWindow, [this] {
        takeFocus(m_btnClear);
        const QList<QTreeWidgetItem *> rows = rowsToWorkOn(QStringLiteral("未选择，是否清除\"%1\"的工资数据"));
        QList<int> indexes;
        for (QTreeWidgetItem *row : std::as_const(rows))
            indexes.append(sheetIndex(row));
        // The sheet first: a closed day refuses and the grid keeps its texts.
        m_sheet.clearRows(indexes);
        for (QTreeWidgetItem *row : std::as_const(rows)) {
            for (int c = ColUnt; c <= ColWage; ++c)
                row->setText(c, QString());
        }
        ReShowDayHeji();
    });
}

void DayPage::btnAutoClick() {
    guarded(m_ctx.mainWindow, [this] {
        takeFocus(m_btnAuto);
        const QList<QTreeWidgetItem *> rows = rowsToWorkOn(QStringLiteral("未选择，是否自动计算\"%1\"的今日工资额"));
        QHash<int, QTreeWidgetItem *> bySheet;
        QList<int> indexes;
        for (QTreeWidgetItem *row : std::as_const(rows)) {
            indexes.append(sheetIndex(row));
            bySheet.insert(sheetIndex(row), row);
        }
        for (int s : m_sheet.calculateRows(indexes))
            bySheet.value(s)->setText(ColWage, m_sheet.Salary_Day[s]);
        ReShowDayHeji();
    });
}

void DayPage::ReShowDayHeji() {
    m_lblDayHeji->setText(m_sheet.totalText());
}
