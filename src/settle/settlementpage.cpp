#include "settle/settlementpage.h"
#include "worklines/outputreportdialog.h"
#include "worklines/statementlines.h"

#include "changelog/changelogwindow.h"
#include "data/database.h"
#include "data/datetext.h"
#include "payout/netpaydialogs.h"
#include "payout/payoutdialog.h"
#include "report/reports.h"
#include "settle/closingstore.h"
#include "settle/settlementmodels.h"
#include "settle/settlementstore.h"
#include "staff/jobtypenodes.h"
#include "widgets/columnfill.h"
#include "widgets/datefield.h"
#include "widgets/elidedlabel.h"
#include "widgets/errorguard.h"
#include "widgets/icons.h"
#include "widgets/listsearch.h"
#include "widgets/progress.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"
#include "widgets/toolstrip.h"
#include "widgets/windowframe.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A column's width: 0 for the last column, which takes the rest of the list's width.
using Widths = std::initializer_list<int>;

// A read-only report list over a model, with grid lines, whole-row single
// selection, small icons from il2 and striped rows.
QTableView *makeReportList(QWidget *parent, const char *name, QAbstractItemModel *model, Widths widths) {
    auto *list = new QTableView(parent);
    list->setObjectName(QLatin1String(name));
    list->setModel(model);
    list->setFrameShape(QFrame::NoFrame);
    list->setShowGrid(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control; the arrows move within it.
    list->setTabKeyNavigation(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setWordWrap(false);
    list->setIconSize(QSize(16, 20));
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(20);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setSectionsClickable(false);
    int c = 0;
    for (int width : widths) {
        if (width > 0) {
            list->setColumnWidth(c, width);
        } else {
            // The last column takes the rest of the width. It starts at the header's
            // smallest section: stretching never narrows a section below its own width,
            // and the default one would push the list into scrolling sideways.
            list->horizontalHeader()->setStretchLastSection(true);
            list->setColumnWidth(c, list->horizontalHeader()->minimumSectionSize());
        }
        ++c;
    }
    ListLook::apply(list, true);
    return list;
}

QList<int> columnWidths(const QTableView *list) {
    QList<int> widths;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        widths << list->columnWidth(c);
    return widths;
}

// The base widths, each of the given columns widened to its widest text in the
// list's type: a figure or type too long for its column shows whole.
// A figure a little too wide is drawn in type a little smaller (the row delegate);
// one that would need smaller type than this widens its column instead.
constexpr double kSmallerFigure = 0.85;

QList<int> widthsForTexts(const QTableView *list, QList<int> widths, const QList<int> &columns) {
    const QFontMetrics fm(list->font());
    // The style's margin each side, the grid line and a pixel spare.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 2;
    const QAbstractItemModel *model = list->model();
    for (int c : columns) {
        const int base = widths[c];
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            const int need = fm.horizontalAdvance(text);
            const bool figure = !text.isEmpty() && (text[0].isDigit() || text[0] == QLatin1Char('-'));
            if ((figure ? need * kSmallerFigure : need) + margin > base)
                widths[c] = std::max(widths[c], need + margin);
        }
    }
    return widths;
}

QLabel *placedLabel(QWidget *parent, const char *name, const QString &text, QRect geometry) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

// One half of the page body: a 42-pixel strip on top of a list that fills the rest.
struct Half {
    QWidget *widget;
    QVBoxLayout *layout;
    ToolStrip *strip;
};
Half stripOverList(QWidget *parent, const char *stripName) {
    auto *half = new QWidget(parent);
    auto *v = new QVBoxLayout(half);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *strip = new ToolStrip(42, half);
    strip->setObjectName(QLatin1String(stripName));
    v->addWidget(strip);
    return {half, v, strip};
}

const QString kPrintCaption = QStringLiteral("导出 / 打印");
const QString kDetailTitle = QStringLiteral("个人明细表");

} // namespace

SettlementPage::SettlementPage(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pnl6 = new ToolStrip(41, this);
    m_pnl6->setObjectName(QStringLiteral("pnl6"));
    layout->addWidget(m_pnl6);
    buildStrip();

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("pnlCountPage"));
    layout->addWidget(m_body, 1);
    auto *bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, m_body);
    m_splitter->setHandleWidth(3);
    m_splitter->setChildrenCollapsible(false);
    bodyLayout->addWidget(m_splitter);

    m_tv2 = new QTreeWidget(m_splitter);
    m_tv2->setObjectName(QStringLiteral("tv2"));
    m_tv2->setAccessibleName(QStringLiteral("工种"));
    m_tv2->setHeaderHidden(true);
    m_tv2->setRootIsDecorated(false);
    m_tv2->setItemsExpandable(false);
    m_tv2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tv2->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tv2->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tv2->setAllColumnsShowFocus(true);
    m_tv2->setIconSize(QSize(16, 24));
    m_tv2->setIndentation(12);
    // Long job-type names scroll rather than being cut.
    m_tv2->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tv2->header()->setStretchLastSection(false);
    {
        // The chosen job type stays marked while the lists have the focus.
        QPalette pal = m_tv2->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        m_tv2->setPalette(pal);
    }
    m_splitter->addWidget(m_tv2);
    m_splitter->addWidget(buildSummaryHalf());
    m_splitter->addWidget(buildDetailHalf());
    m_splitter->handle(1)->setObjectName(QStringLiteral("spl3"));
    m_splitter->handle(2)->setObjectName(QStringLiteral("spl4"));
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    ColumnFill::install(m_lv3, m_lv3->horizontalHeader());
    m_summaryColumns = columnWidths(m_lv3);
    m_detailColumns = columnWidths(m_lv4);
    // The summary half as wide as its columns with the vertical scroll bar beside them;
    // the detail takes the rest.
    m_summaryWidth = summaryHalfWidth(m_summaryColumns);
    m_firstSummaryWidth = m_summaryWidth;
    m_splitter->setSizes({96, m_summaryWidth, 400});

    connect(m_tv2, &QTreeWidget::currentItemChanged, this, &SettlementPage::tv2Changing);
    connect(m_dtp2, &QDateTimeEdit::dateTimeChanged, this, &SettlementPage::dateChanged);
    connect(m_dtp3, &QDateTimeEdit::dateTimeChanged, this, &SettlementPage::dateChanged);
    connect(m_lv3->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SettlementPage::lv3Change);
    connect(m_btnPr1, &QPushButton::clicked, this, &SettlementPage::btnPr1Click);
    connect(m_btnPr2, &QPushButton::clicked, this, &SettlementPage::btnPr2Click);
    bindListSearch(m_edtSearch3, m_btnSearch3, m_lv3, [this](int row) { return m_summary->row(row).name; });
    m_lv3->viewport()->installEventFilter(this);
    m_splitter->installEventFilter(this);
    buildSummaryMenu();
}

void SettlementPage::buildSummaryMenu() {
    m_pmSummary = new QMenu(this);
    m_pmSummary->setObjectName(QStringLiteral("pmSummary"));
    m_actPaySlips = m_pmSummary->addAction(QStringLiteral("工资条(&P)..."));
    m_actPaySlips->setObjectName(QStringLiteral("actPaySlips"));
    connect(m_actPaySlips, &QAction::triggered, this, &SettlementPage::paySlipsClick);
    QAction *output = m_pmSummary->addAction(QStringLiteral("产量统计(&O)..."));
    output->setObjectName(QStringLiteral("actOutputReport"));
    connect(output, &QAction::triggered, this, [this] {
        OutputReportDialog d(*m_ctx.db, m_dtp2->date(), m_dtp3->date(), this);
        d.exec();
    });
    m_pmSummary->addSeparator();
    // From earned to paid: the selected employee's advances, deductions, take-back
    // and account, then the workshop's settings, the checks and the bank file.
    auto item = [this](QAction *&action, const char *name, const QString &caption, void (SettlementPage::*slot)()) {
        action = m_pmSummary->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
    };
    item(m_actAdvance, "actAdvance", QStringLiteral("借支(&A)..."), &SettlementPage::advanceClick);
    item(m_actDeduction, "actDeduction", QStringLiteral("代扣(&D)..."), &SettlementPage::deductionClick);
    item(m_actRepay, "actRepay", QStringLiteral("借支扣回(&B)..."), &SettlementPage::repayClick);
    item(m_actBank, "actBankAccount", QStringLiteral("代发账户(&K)..."), &SettlementPage::bankAccountClick);
    m_pmSummary->addSeparator();
    item(m_actChecks, "actPayChecks", QStringLiteral("发放前检查(&H)..."), &SettlementPage::payChecksClick);
    item(m_actPayout, "actPayoutFile", QStringLiteral("代发文件(&F)..."), &SettlementPage::payoutClick);
    item(m_actSettings, "actPaySettings", QStringLiteral("发放设置(&S)..."), &SettlementPage::paySettingsClick);
    m_pmSummary->addSeparator();
    m_actClose = m_pmSummary->addAction(QStringLiteral("结账(&C)..."));
    m_actClose->setObjectName(QStringLiteral("actCloseRange"));
    m_actReopen = m_pmSummary->addAction(QStringLiteral("反结账(&R)..."));
    m_actReopen->setObjectName(QStringLiteral("actReopenRange"));
    connect(m_actClose, &QAction::triggered, this, &SettlementPage::closeRange);
    connect(m_actReopen, &QAction::triggered, this, &SettlementPage::reopenRange);
    connect(m_pmSummary, &QMenu::aboutToShow, this, &SettlementPage::summaryMenuPopup);
    m_lv3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lv3, &QWidget::customContextMenuRequested, this,
            [this](QPoint pos) { m_pmSummary->popup(m_lv3->viewport()->mapToGlobal(pos)); });
}

void SettlementPage::summaryMenuPopup() {
    guarded(this, [this] {
        const bool closed = m_hasNode && !ClosingStore(*m_ctx.db).overlapping(m_dtp2->date(), m_dtp3->date()).isEmpty();
        // A start after the end has no day to close.
        m_actClose->setEnabled(m_hasNode && !closed && m_dtp2->date() <= m_dtp3->date());
        m_actReopen->setEnabled(closed);
        m_actPaySlips->setEnabled(m_summary->rowCount() > 0);
        const int row = selectedRow();
        const bool one = row >= 0 && row < m_summary->rowCount();
        for (QAction *a : {m_actAdvance, m_actDeduction, m_actBank})
            a->setEnabled(one);
        // A take-back is chosen for a range still open, of a man who owes.
        m_actRepay->setEnabled(one && !closed && m_summary->row(row).advanceBefore > Money());
        m_actPayout->setEnabled(m_summary->rowCount() > 0);
        m_actChecks->setEnabled(m_hasNode);
    });
}

void SettlementPage::advanceClick() {
    const int row = selectedRow();
    if (row < 0 || row >= m_summary->rowCount())
        return;
    AdvanceDialog d(*m_ctx.db, m_summary->row(row).id, m_summary->row(row).name, m_dtp3->date(), window());
    d.exec();
    reloadKeepingRow(row);
}

void SettlementPage::deductionClick() {
    const int row = selectedRow();
    if (row < 0 || row >= m_summary->rowCount())
        return;
    DeductionDialog d(*m_ctx.db, m_summary->row(row).id, m_summary->row(row).name, m_dtp3->date(), window());
    d.exec();
    reloadKeepingRow(row);
}

void SettlementPage::repayClick() {
    const int row = selectedRow();
    if (row < 0 || row >= m_summary->rowCount())
        return;
    RepayDialog d(*m_ctx.db, m_summary->row(row), m_dtp2->date(), m_dtp3->date(), window());
    if (d.exec() == QDialog::Accepted)
        reloadKeepingRow(row);
}

void SettlementPage::bankAccountClick() {
    const int row = selectedRow();
    if (row < 0 || row >= m_summary->rowCount())
        return;
    BankAccountDialog d(*m_ctx.db, m_summary->row(row).id, m_summary->row(row).name, window());
    d.exec();
}

void SettlementPage::paySettingsClick() {
    PaySettingsDialog d(*m_ctx.db, window());
    if (d.exec() == QDialog::Accepted)
        reloadKeepingRow(selectedRow());
}

void SettlementPage::payChecksClick() {
    guarded(this, [this] {
        const QStringList checks = m_summary->settlement().checks;
        Prompter::get().notice(m_ctx.mainWindow ? m_ctx.mainWindow : window(),
                               checks.isEmpty() ? QStringLiteral("发放前检查：没有需要查看的地方。")
                                                : QStringLiteral("发放前检查（仅供查看，不影响发放和结账）：\n") +
                                                      checks.join(QLatin1Char('\n')));
    });
}

void SettlementPage::payoutClick() {
    PayoutDialog d(*m_ctx.db, m_summary->settlement(), window());
    d.exec();
}

void SettlementPage::reloadKeepingRow(int row) {
    guarded(this, [&] {
        actLoadGzGd();
        if (row >= 0 && row < m_summary->rowCount())
            m_lv3->selectRow(row);
    });
}

void SettlementPage::closeRange() {
    guarded(this, [this] {
        const QDate from = m_dtp2->date();
        const QDate to = m_dtp3->date();
        const QString period = ClosedPeriods::name(from, to);
        // A range not yet over, or with nothing entered, is most likely the wrong range.
        QString warning;
        if (to >= QDate::currentDate())
            warning += QStringLiteral("注意：%1还没有过完（到%2为止），结账后这些日子不能再录入工资。\n")
                           .arg(period, DateText::shortText(to));
        if (!ClosingStore(*m_ctx.db).hasWageRows(from, to))
            warning += QStringLiteral("注意：%1没有任何工资记录。\n").arg(period);
        const Settlement all = SettlementStore(*m_ctx.db).settle(JobTypeNodes::All, from, to);
        // What the page shows (and may have been printed) is what gets closed:
        // another desk's change since it was loaded is shown first.
        const QStringList changed =
            ClosingStore::paidDifferently(m_summary->settlement().rows, all.rows, m_node != JobTypeNodes::All);
        if (!changed.isEmpty()) {
            actLoadGzGd();
            Prompter::get().notice(m_ctx.mainWindow ? m_ctx.mainWindow : window(),
                                   QStringLiteral("本页载入之后，另一台电脑修改了%1的工资（%2），没有结账。\n"
                                                  "结算已重新载入，请核对（需要时重新打印）后再结账。")
                                       .arg(period, changed.join(QStringLiteral("、"))));
            return;
        }
        // Wages of deleted employees are on no list: closing records nothing of them, and
        // the closed range no longer mentions them.
        if (all.gone.employees > 0)
            warning += (all.gone.unreadable
                            ? QStringLiteral("注意：另有已删除员工%1人的工资（其中有超出范围的金额）不在结算中，")
                                  .arg(all.gone.employees)
                            : QStringLiteral("注意：另有已删除员工%1人的工资%2元不在结算中，")
                                  .arg(all.gone.employees)
                                  .arg(all.gone.amount.fixed2())) +
                       QStringLiteral("结账时不会记下。\n");
        // The checks before paying, over everyone closing records; they never block.
        if (!all.checks.isEmpty())
            warning += QStringLiteral("发放前检查：\n") + all.checks.join(QLatin1Char('\n')) + QLatin1Char('\n');
        const auto answer = Prompter::get().question(
            m_ctx.mainWindow ? m_ctx.mainWindow : window(),
            warning + QStringLiteral("结账后%1的工资数据将不能修改，全部员工的实发工资按现在的结算记下。是否结账？")
                          .arg(period),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        ClosingStore(*m_ctx.db).close(from, to, all.rows);
        actLoadGzGd();
    });
}

void SettlementPage::reopenRange() {
    guarded(this, [this] {
        ClosingStore closing(*m_ctx.db);
        QWidget *owner = m_ctx.mainWindow ? m_ctx.mainWindow : window();
        for (const ClosedPeriods::Period &p : closing.overlapping(m_dtp2->date(), m_dtp3->date())) {
            // The reason goes into the change log with the amounts that were recorded.
            std::optional<QString> reason;
            for (;;) {
                reason = Prompter::get().askText(
                    owner, QStringLiteral("反结账"),
                    QStringLiteral("反结账后%1的工资数据可以再修改，结账时记下的金额将被删除。\n"
                                   "请填写反结账的原因（必填，记入修改记录）：")
                        .arg(ClosedPeriods::name(p)));
                if (!reason || !reason->trimmed().isEmpty())
                    break;
                Prompter::get().validation(owner, QStringLiteral("请填写反结账的原因，否则不能反结账。"));
            }
            if (!reason)
                break;
            closing.reopen(p.id, *reason, p);
        }
        actLoadGzGd();
    });
}

void SettlementPage::buildStrip() {
    placedLabel(m_pnl6, "lbl2", QStringLiteral("结算日期 :"), QRect(29, 13, 65, 16));
    auto makeDtp = [this](const char *name, int left) {
        auto *d = new DateField(m_pnl6);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        d->setGeometry(left, 10, 105, 21);
        return d;
    };
    m_dtp2 = makeDtp("dtp2", 88);
    m_dtp2->setAccessibleName(QStringLiteral("结算日期从"));
    placedLabel(m_pnl6, "lbl5", QStringLiteral("至"), QRect(199, 13, 26, 16));
    m_dtp3 = makeDtp("dtp3", 216);
    m_dtp3->setAccessibleName(QStringLiteral("结算日期至"));
    m_edtSearch3 = new QLineEdit(m_pnl6);
    m_edtSearch3->setObjectName(QStringLiteral("edtSearch3"));
    m_edtSearch3->setGeometry(511, 10, 86, 21);
    m_edtSearch3->setAccessibleName(QStringLiteral("搜索姓名"));
    m_btnSearch3 = placedButton(m_pnl6, "btnSearch3", QStringLiteral("搜  索 (Enter)"), QRect(603, 8, 92, 25));
    // Who changed what: closing, reopening and the changes between.
    auto *log = placedButton(m_pnl6, "btnLog", QStringLiteral("修改记录"), QRect(345, 8, 80, 25));
    connect(log, &QPushButton::clicked, this, [this] { ChangeLogWindow::showFor(m_ctx); });
}

QWidget *SettlementPage::buildSummaryHalf() {
    auto [half, v, pnl10] = stripOverList(m_splitter, "pnl10");
    placedLabel(pnl10, "lbl3", QStringLiteral("总发放表"), QRect(22, 14, 60, 16));
    m_btnPr1 = placedButton(pnl10, "btnPr1", kPrintCaption, QRect(88, 6, 127, 28));
    m_lblHe1 = new ElidedLabel(QStringLiteral("合计:"), pnl10);
    m_lblHe1->setObjectName(QStringLiteral("lblHe1"));
    m_lblHe1->setGeometry(229, 15, 336, 16);
    pnl10->installEventFilter(this);
    m_summary = new SettlementSummaryModel(this);
    // 序号, 姓名, 工作量, 基本工资, 奖励, 扣罚, 实发工资: each as wide as its title and a
    // month's figures need (33476.04 in type a little smaller, row 99, a three-character
    // name): the detail on the right keeps the rest of the page. Larger figures widen
    // their column (widthsForTexts).
    m_lv3 = makeReportList(half, "lv3", m_summary, {40, 44, 60, 60, 44, 44, 60});
    // The arrow marks the employee whose detail shows on the right.
    qobject_cast<RowColorDelegate *>(m_lv3->itemDelegate())
        ->markSelectedRows(m_lv3, 0, Icons::il2(Icons::RowPerson), Icons::il2(Icons::RowArrow));
    m_lv3->setAccessibleName(QStringLiteral("总发放表"));
    v->addWidget(m_lv3, 1);
    return half;
}

QWidget *SettlementPage::buildDetailHalf() {
    auto [half, v, pnl11] = stripOverList(m_splitter, "pnl11");
    // A long name ends in "…" left of the print button, which lies over the label's
    // right end; the tooltip holds the whole title.
    m_lblMxName = new ElidedLabel(kDetailTitle, pnl11);
    m_lblMxName->setObjectName(QStringLiteral("lblMxName"));
    m_lblMxName->setGeometry(6, 14, 131, 16);
    m_lblMxName->setContentsMargins(0, 0, 137 - 122 + 2, 0);
    m_lblMxName->setAlignment(Qt::AlignCenter);
    m_lblMxName->setAutoFillBackground(true);
    {
        QPalette pal = m_lblMxName->palette();
        pal.setColor(QPalette::Window, Qt::white);
        m_lblMxName->setPalette(pal);
    }
    m_btnPr2 = placedButton(pnl11, "btnPr2", kPrintCaption, QRect(122, 5, 124, 28));
    m_btnPr2->setEnabled(false);
    m_detailModel = new DetailListModel(this);
    // 日期, 类型, 工作量, 金额 and 说明: just wide enough for 2012/12/30, a day's quantity
    // and wage (1673.84) or a month's total (33476.04) and a two-character type, so that
    // the description has room for a few words at the window's first size. A longer
    // type (月固定工资) widens its column (widthsForTexts).
    m_lv4 = makeReportList(half, "lv4", m_detailModel, {84, 32, 44, 56, 0});
    m_lv4->setAccessibleName(kDetailTitle);
    v->addWidget(m_lv4, 1);
    return half;
}

void SettlementPage::enterPage() {
    SettlementStore store(*m_ctx.db);
    const QStringList names = store.jobTypeNames();
    QTreeWidgetItem *top = nullptr;
    {
        // Only the final selection of the top node computes the summary.
        const QScopedValueRollback<bool> building(m_buildingTree, true);
        m_tv2->clear();
        top = new QTreeWidgetItem(m_tv2, {JobTypeNodes::All});
        top->setIcon(0, Icons::il1(Icons::TreeHouse));
        for (const QString &name : names)
            new QTreeWidgetItem(top, {name});
        new QTreeWidgetItem(top, {JobTypeNodes::Unclassified});
        for (int i = 0; i < top->childCount(); ++i)
            top->child(i)->setIcon(0, Icons::il1(Icons::TreeFolder));
        m_tv2->expandAll();
    }
    if (m_tv2->currentItem() == top)
        tv2Changing(top, nullptr);
    else
        m_tv2->setCurrentItem(top);
}

void SettlementPage::clearCurrentItem() {
    m_currentRow = -1;
}

void SettlementPage::tv2Changing(QTreeWidgetItem *current, QTreeWidgetItem *previous) {
    if (previous)
        previous->setIcon(0, Icons::il1(previous->parent() ? Icons::TreeFolder : Icons::TreeHouse));
    if (current)
        current->setIcon(0, Icons::il1(Icons::TreeArrow));
    if (m_buildingTree || !current)
        return;
    guarded(this, [&] {
        m_node = current->text(0);
        m_hasNode = true;
        actLoadGzGd();
    });
}

void SettlementPage::dateChanged() {
    guarded(this, [this] { actLoadGzGd(); });
}

void SettlementPage::actLoadGzGd() {
    m_currentRow = -1;
    if (!m_hasNode)
        return;
    WaitCursor wait;
    QCoreApplication::processEvents();
    ProgressRun progress(m_ctx.progress);
    // A failed read leaves both lists empty, as the old lists were cleared first.
    m_summary->clear();
    m_detailModel->clear();
    showDetail(-1);
    // The bar moves once per pass: the sums are a few statements now, and a
    // repaint per employee would cost many times the computation itself.
    const Settlement settlement =
        SettlementStore(*m_ctx.db).settle(m_node, m_dtp2->date(), m_dtp3->date(), [&] { progress.step(); });
    progress.step();
    m_summary->setSettlement(settlement, Icons::il2(Icons::RowPerson));
    // Figures larger than a month's widen their columns and the half, the detail
    // giving the room.
    // With net pay four columns follow the pay (应发): 借支扣回, 代扣, 尾数, 实发, and
    // 欠款 before 尾数 where someone owes.
    QList<int> base = m_summaryColumns;
    QList<int> figures{2, 3, 4, 5, 6};
    if (settlement.netPay) {
        base << 60 << 44;
        if (settlement.owing())
            base << 52;
        base << 36 << 60;
        for (int c = SettlementSummaryModel::ColumnCount; c < m_summary->columnCount(); ++c)
            figures << c;
    }
    const QList<int> widths = widthsForTexts(m_lv3, base, figures);
    ColumnFill::setLeastWidths(m_lv3, widths);
    if (const int width = summaryHalfWidth(widths); width != m_summaryWidth) {
        m_summaryWidth = width;
        shareWiderWindow(true);
    }
    // Once the page shows: it may be computed before it is switched to.
    if (settlement.netPay)
        QTimer::singleShot(0, this, [this] { makeRoomForSummary(); });
    progress.step();
    m_lblHe1->setFullText(m_summary->settlement().labelText());
    placeTotal();
}

int SettlementPage::summaryHalfWidth(const QList<int> &columns) const {
    int width = m_lv3->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_lv3);
    for (int w : columns)
        width += w;
    return width;
}

// lblHe1 beside the print button while the total and its notes fit there; else on
// lines of its own under the button, as many as the notes need at the half's
// width, so the total and every mark show whole without hovering.
void SettlementPage::placeTotal() {
    QWidget *strip = m_lblHe1->parentWidget();
    constexpr int kBesideLeft = 229, kOwnLeft = 22, kRightGap = 6, kLine = 16, kStrip = 42;
    const int beside = strip->width() - kBesideLeft - kRightGap;
    if (m_lblHe1->fontMetrics().horizontalAdvance(m_lblHe1->text()) <= beside) {
        m_lblHe1->setWrapping(false);
        m_lblHe1->setGeometry(kBesideLeft, 15, std::max(beside, 336), kLine);
        strip->setFixedHeight(kStrip);
        return;
    }
    const int width = std::max(strip->width() - kOwnLeft - kRightGap, 1);
    const int height = std::max(kLine, m_lblHe1->wrappedHeight(width));
    m_lblHe1->setWrapping(true);
    m_lblHe1->setGeometry(kOwnLeft, kStrip - 4, width, height);
    strip->setFixedHeight(kStrip - 4 + height + 4);
}

QList<int> SettlementPage::workerIds() const {
    return m_summary->settlement().workerIds();
}

const QList<SettleRow> &SettlementPage::summaryRows() const {
    return m_summary->settlement().rows;
}

const QList<DetailRow> &SettlementPage::detailRows() const {
    return m_detailModel->rows();
}

int SettlementPage::selectedRow() const {
    const QModelIndexList rows = m_lv3->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SettlementPage::lv3Change() {
    guarded(this, [this] { actLoadGzMx(); });
}

void SettlementPage::actLoadGzMx() {
    showDetail(selectedRow());
}

void SettlementPage::showDetail(int row) {
    // No employee selected: the rows shown stay until the summary is computed again.
    if (row < 0 || row >= m_summary->rowCount()) {
        m_lblMxName->setFullText(kDetailTitle);
        m_btnPr2->setEnabled(false);
        return;
    }
    m_btnPr2->setEnabled(true);
    WaitCursor wait;
    m_lblMxName->setFullText(m_summary->row(row).name + QStringLiteral("明细表"));
    m_detailWorker = m_summary->row(row).id;
    m_detailModel->clear();
    m_detailModel->setRows(SettlementStore(*m_ctx.db).detailOf(m_summary->settlement(), row),
                           Icons::il2(Icons::RowPerson));
    const QList<int> widths = widthsForTexts(m_lv4, m_detailColumns, {1, 2, 3});
    for (int c = 0; c + 1 < widths.size(); ++c)
        m_lv4->setColumnWidth(c, widths[c]);
}

// The columns of net pay make the summary wider than the window's first size
// leaves it beside a usable detail: 实发 would scroll out of sight. The window
// grows, as far as the screen allows, so that both show; it never shrinks.
// Its frame stays whole on the screen, a frame not yet known taken as a usual one.
void SettlementPage::makeRoomForSummary() {
    QWidget *top = window();
    const QList<int> sizes = m_splitter->sizes();
    if (!top || !isVisible() || sizes.size() != 3 || top->isMaximized() || top->isFullScreen() || !top->screen())
        return;
    // The detail's date, type, quantity and amount and a few words of the note.
    constexpr int kDetailRoom = 280;
    const int need = m_summaryWidth + kDetailRoom - (sizes[1] + sizes[2]);
    const QRect screen = top->screen()->availableGeometry();
    const QMargins frame = WindowFrame::margins(top);
    QRect g = top->geometry();
    const int grow = std::min(need, screen.width() - frame.left() - frame.right() - g.width());
    if (grow <= 0)
        return;
    g.setWidth(g.width() + grow);
    // Past the screen's right edge it moves left.
    const int over = g.right() + frame.right() - screen.right();
    if (over > 0)
        g.moveLeft(std::max(g.left() - over, screen.left() + frame.left()));
    top->setGeometry(g);
}

// A wide window (maximised): what the detail has beyond 400 pixels is shared
// with the summary, whose columns widen with it. Columns widened for their
// figures (fitted) take what they need from the detail at any window size.
void SettlementPage::shareWiderWindow(bool fitted) {
    QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 3)
        return;
    const int halves = sizes[1] + sizes[2];
    // Not laid out yet: the resize that shows the page comes back here.
    if (!m_splitter->isVisible())
        return;
    const int extra = halves - m_summaryWidth - 400;
    int summary = m_summaryWidth + extra / 2;
    if (extra <= 0) {
        if (!fitted)
            return;
        // The detail keeps room for its dates and types; it scrolls sideways for the rest.
        summary = std::min(m_summaryWidth, halves - 160);
    }
    if (sizes[1] == summary)
        return;
    sizes[1] = summary;
    sizes[2] = halves - sizes[1];
    m_splitter->setSizes(sizes);
}

bool SettlementPage::eventFilter(QObject *watched, QEvent *event) {
    // After the splitter has laid out its new width.
    if (watched == m_lblHe1->parentWidget() && event->type() == QEvent::Resize)
        placeTotal();
    if (watched == m_splitter && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { shareWiderWindow(m_summaryWidth != m_firstSummaryWidth); });
    if (watched == m_lv3->viewport() && event->type() == QEvent::MouseButtonPress) {
        // lv3MouseDown: the row under the pointer becomes the current list item (a
        // press below the rows also drops the selection, which the view does itself).
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_lv3->indexAt(pos);
        m_currentRow = index.isValid() ? index.row() : -1;
    }
    return QWidget::eventFilter(watched, event);
}

void SettlementPage::btnPr1Click() {
    guarded(this, [this] {
        const Settlement &s = m_summary->settlement();
        Reports::showPayrollSheet(
            m_ctx, Reports::PayrollInput{m_dtp2->date(), m_dtp3->date(), s.rows, s.mark.sheetText(), s.netPay});
    });
}

void SettlementPage::paySlipsClick() {
    guarded(this, [this] {
        const Settlement &s = m_summary->settlement();
        Reports::showPaySlips(
            m_ctx, Reports::PayrollInput{m_dtp2->date(), m_dtp3->date(), s.rows, s.mark.sheetText(), s.netPay});
    });
}

void SettlementPage::btnPr2Click() {
    guarded(this, [this] {
        const Settlement &s = m_summary->settlement();
        int row = -1;
        for (int i = 0; i < s.rows.size() && row < 0; ++i)
            if (s.rows[i].id == m_detailWorker)
                row = i;
        // The days paid by work lines list their lines under them, read with
        // the days: the statement is the detail shown, or, when another desk
        // changed his days since it was shown, the detail shown again first.
        QList<DetailRow> rows;
        bool changed = false;
        m_ctx.db->readSnapshot([&] {
            if (row >= 0 && SettlementStore(*m_ctx.db).detailOf(s, row) != m_detailModel->rows()) {
                changed = true;
                return;
            }
            rows =
                WorkLines::withLines(*m_ctx.db, m_detailWorker, m_dtp2->date(), m_dtp3->date(), m_detailModel->rows());
        });
        if (changed) {
            showDetail(row);
            Prompter::get().notice(m_ctx.mainWindow ? m_ctx.mainWindow : window(),
                                   QStringLiteral("本页载入之后，另一台电脑修改了%1的工资，明细已重新载入，"
                                                  "请核对后再打印。")
                                       .arg(s.rows[row].name));
            return;
        }
        Reports::showPersonalStatement(m_ctx,
                                       Reports::StatementInput{m_dtp2->date(), m_dtp3->date(), m_lblMxName->text(),
                                                               rows, m_summary->settlement().mark.statementText()});
    });
}
