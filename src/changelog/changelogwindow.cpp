/*
 * Shows the change log in a window with filter controls above a tree and a count below. A change
 * in a control or a press of the find button builds a Filter from the controls and has the model
 * search with it; the model's signals then refresh the count. Refilling the choices also changes
 * the controls, so m_filling holds back the searches this would start. Printing does not use the
 * model's rows but reads the entries of the filter afresh and hands the preview a function that
 * lays them out. Database work runs inside guarded().
 */
#include "changelog/changelogwindow.h"

#include "changelog/changelogmodel.h"
#include "changelog/changelogreport.h"
#include "data/database.h"
#include "report/reportpresenter.h"
#include "staff/staffstore.h"
#include "widgets/datefield.h"
#include "widgets/errorguard.h"
#include "widgets/stripedlist.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A QPointer goes back to null when the window is destroyed, which WA_DeleteOnClose does on
// closing; showFor then makes a new one instead of using a dead pointer.
QPointer<ChangeLogWindow> g_window;

// Stored as item data beside the employees' numbers, so "all" is found and compared in the same
// way as a real choice.
constexpr int kAll = -1; // the item data of "all" in the choices

QDateTimeEdit *dateField(QWidget *parent, const char *name, const QString &accessible) {
    auto *d = new DateField(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    d->setAccessibleName(accessible);
    d->setFixedWidth(105);
    return d;
}

QComboBox *choice(QWidget *parent, const char *name, const QString &accessible, int width) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(accessible);
    c->setMinimumWidth(width);
    c->setMaxVisibleItems(20);
    return c;
}

// The buddy is what makes the & letter in the text work: Alt with that letter moves the focus to
// the control.
QLabel *label(QWidget *parent, const QString &text, QWidget *buddy) {
    auto *l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

ChangeLogWindow::ChangeLogWindow(AppContext &ctx, QWidget *parent) : QWidget(parent, Qt::Window), m_ctx(ctx) {
    setObjectName(QStringLiteral("ChangeLogWindow"));
    setWindowTitle(QStringLiteral("修改记录"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1060, 560);
    auto *layout = new QVBoxLayout(this);
    auto *strip = new QHBoxLayout;
    layout->addLayout(strip);

    m_from = dateField(this, "dtpLogFrom", QStringLiteral("修改日期从"));
    m_to = dateField(this, "dtpLogTo", QStringLiteral("修改日期至"));
    m_worker = choice(this, "cbbLogWorker", QStringLiteral("员工"), 110);
    // Typed names find the employee among hundreds, by any part of the name.
    m_worker->setEditable(true);
    // Without this, Enter on a typed text would add it to the list as a new item.
    m_worker->setInsertPolicy(QComboBox::NoInsert);
    // The completer exists only once the box is editable, so setEditable has to come first.
    m_worker->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_worker->completer()->setFilterMode(Qt::MatchContains);
    m_action = choice(this, "cbbLogAction", QStringLiteral("操作"), 100);
    m_desk = choice(this, "cbbLogDesk", QStringLiteral("电脑"), 100);
    m_find = new QPushButton(QStringLiteral("查询(&Q)"), this);
    m_find->setObjectName(QStringLiteral("btnLogFind"));
    m_print = new QPushButton(QStringLiteral("导出 / 打印"), this);
    m_print->setObjectName(QStringLiteral("btnLogPrint"));
    strip->addWidget(label(this, QStringLiteral("修改日期(&D):"), m_from));
    strip->addWidget(m_from);
    strip->addWidget(label(this, QStringLiteral("至"), m_to));
    strip->addWidget(m_to);
    strip->addSpacing(8);
    strip->addWidget(label(this, QStringLiteral("员工(&W):"), m_worker));
    strip->addWidget(m_worker);
    strip->addWidget(label(this, QStringLiteral("操作(&A):"), m_action));
    strip->addWidget(m_action);
    strip->addWidget(label(this, QStringLiteral("电脑(&C):"), m_desk));
    strip->addWidget(m_desk);
    strip->addSpacing(8);
    strip->addWidget(m_find);
    strip->addWidget(m_print);
    strip->addStretch(1);

    m_lvLog = new QTreeView(this);
    m_lvLog->setObjectName(QStringLiteral("lvLog"));
    m_lvLog->setAccessibleName(QStringLiteral("修改记录"));
    m_model = new ChangeLogModel(this);
    // The model is set before the column widths below, since the header has no sections to size
    // until it knows the columns.
    m_lvLog->setModel(m_model);
    m_lvLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvLog->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view take one row's height for all instead of measuring each; it holds only while
    // rows stay on one line, hence no word wrap.
    m_lvLog->setUniformRowHeights(true);
    m_lvLog->setAllColumnsShowFocus(true);
    m_lvLog->setWordWrap(false);
    m_lvLog->setTextElideMode(Qt::ElideRight);
    m_lvLog->header()->setStretchLastSection(true);
    m_lvLog->header()->setSectionsMovable(false);
    // Ten widths, for the columns from the time to the value after; the note comes last and
    // stretches over what is left.
    const int widths[] = {150, 80, 76, 80, 64, 76, 86, 110, 110, 110};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_lvLog->setColumnWidth(c, widths[c]);
    ListLook::apply(m_lvLog, false);
    layout->addWidget(m_lvLog, 1);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblLogCount"));
    layout->addWidget(m_count);

    const QDate today = QDate::currentDate();
    // One year up to and including today: on 2026/3/15 the range starts at 2025/3/16. Both dates
    // are set before the signals are connected, so they start no search.
    m_from->setDate(today.addYears(-1).addDays(1));
    m_to->setDate(today);
    // Esc closes it, as it closes the program's dialogs.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(m_find, &QPushButton::clicked, this, &ChangeLogWindow::btnLogFindClick);
    connect(m_print, &QPushButton::clicked, this, &ChangeLogWindow::btnLogPrintClick);
    // Shared by all five filter controls. While fillChoices rebuilds the lists, each change of
    // index would otherwise read the database with a half-filled filter.
    const auto changed = [this] {
        if (!m_filling)
            btnLogFindClick();
    };
    connect(m_from, &QDateTimeEdit::dateChanged, this, changed);
    connect(m_to, &QDateTimeEdit::dateChanged, this, changed);
    connect(m_worker, &QComboBox::currentIndexChanged, this, changed);
    connect(m_action, &QComboBox::currentIndexChanged, this, changed);
    connect(m_desk, &QComboBox::currentIndexChanged, this, changed);
    // A name typed that is nobody's goes back to the employee chosen before.
    connect(m_worker->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Typing alone leaves the current index where it was, so the item at that index is still
        // the last real choice.
        if (m_worker->findText(m_worker->currentText()) < 0)
            m_worker->setEditText(m_worker->itemText(m_worker->currentIndex()));
    });
    // Connected before the first search below, so the label already follows the model when the
    // entries arrive.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ChangeLogWindow::showCount);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ChangeLogWindow::showCount);
    guarded(this, [this] {
        // The choices come first because filter() reads them; if filling them throws, the search
        // is skipped.
        fillChoices();
        m_model->search(*m_ctx.db, filter());
    });
}

// A new window fills itself in its constructor, so only one that is already open is refilled and
// searched again here. Its filter is kept, as fillChoices restores the choices.
ChangeLogWindow *ChangeLogWindow::showFor(AppContext &ctx) {
    if (!g_window) {
        g_window = new ChangeLogWindow(ctx, ctx.mainWindow);
    } else {
        guarded(g_window, [] {
            g_window->fillChoices();
            g_window->btnLogFindClick();
        });
    }
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

void ChangeLogWindow::fillChoices() {
    m_filling = true;
    // The guard also clears the flag when reading the staff or the desks throws; left set, it
    // would make the filter controls stop searching.
    const auto done = qScopeGuard([this] { m_filling = false; });
    // Remembered before the lists are cleared. The employee is kept by number, since the shown
    // text can gain or lose its number suffix when a namesake comes or goes; action and desk are
    // kept by their text.
    const QVariant worker = m_worker->currentData();
    const QString action = m_action->currentText();
    const QString desk = m_desk->currentText();
    m_worker->clear();
    m_worker->addItem(QStringLiteral("全部员工"), kAll);
    const QList<StaffMember> staff = StaffStore(*m_ctx.db).staff();
    QStringList names;
    // All names are gathered first, as the count in the next loop has to see every namesake before
    // the first item is added.
    for (const StaffMember &m : staff)
        names << m.name;
    for (const StaffMember &m : staff)
        // Two employees of one name are told apart by their numbers.
        m_worker->addItem(names.count(m.name) > 1 ? QStringLiteral("%1（编号 %2）").arg(m.name).arg(m.id) : m.name,
                          m.id);
    // On the first filling there is no current data and kAll is looked up instead. An employee no
    // longer in the list gives -1, which max turns into 0, the "all" item; action and desk fall
    // back the same way.
    m_worker->setCurrentIndex(std::max(0, m_worker->findData(worker.isValid() ? worker : QVariant(kAll))));
    m_action->clear();
    m_action->addItem(QStringLiteral("全部操作"));
    m_action->addItems(ChangeLog::actions());
    m_action->setCurrentIndex(std::max(0, m_action->findText(action)));
    m_desk->clear();
    m_desk->addItem(QStringLiteral("全部电脑"));
    m_desk->addItems(ChangeLog(*m_ctx.db).desks());
    m_desk->setCurrentIndex(std::max(0, m_desk->findText(desk)));
}

ChangeLog::Filter ChangeLogWindow::filter() const {
    ChangeLog::Filter f;
    f.from = m_from->date();
    f.to = m_to->date();
    // A box without a current item has no valid data and counts as "all"; toInt would make it 0,
    // which is not kAll.
    const int worker = m_worker->currentData().isValid() ? m_worker->currentData().toInt() : kAll;
    if (worker != kAll)
        f.workerId = worker;
    // Item 0 is the "all" entry, whose text must not reach the filter as if it were an action; the
    // field is left as it was constructed. The desk works alike.
    if (m_action->currentIndex() > 0)
        f.action = m_action->currentText();
    if (m_desk->currentIndex() > 0)
        f.desk = m_desk->currentText();
    return f;
}

// Also called by showFor and by the filter controls, so it does its own guarding and a failed
// search does not throw into a signal handler.
void ChangeLogWindow::btnLogFindClick() {
    guarded(this, [this] {
        WaitCursor wait;
        m_model->search(*m_ctx.db, filter());
    });
}

void ChangeLogWindow::showCount() {
    const qint64 total = m_model->total();
    QString text = QStringLiteral("共 %1 条").arg(total);
    // The hint shows only while pages remain: with 100 of 350 read, the text gives 350 in all and
    // the latest 100 listed. It goes once the last page is in, as rowsInserted calls this again.
    if (m_model->entries().size() < total)
        text += QStringLiteral("，已列出最近的 %1 条（向下滚动列出更多）").arg(m_model->entries().size());
    text += QStringLiteral("。点击左边的箭头（或按 → 键）查看每条的修改前和修改后。");
    m_count->setText(text);
}

void ChangeLogWindow::btnLogPrintClick() {
    guarded(this, [this] {
        const ChangeLog::Filter f = filter();
        QList<ChangeLog::Stored> all;
        {
            // The inner block ends the wait cursor before the preview opens, so it covers only the
            // reading.
            WaitCursor wait;
            // Reads the filter's entries directly, because the model may hold only the pages
            // scrolled to so far.
            all = ChangeLog(*m_ctx.db).find(f);
        }
        // Item 0 would give the "all" text as a name; for namesakes the shown text carries the
        // number, so the title line tells them apart too.
        const QString workerName = m_worker->currentIndex() > 0 ? m_worker->currentText() : QString();
        const QString shown = ChangeLogReport::filterText(f, workerName, all.size());
        PreparedReport report;
        report.caption = QStringLiteral("修改记录");
        report.title = QStringLiteral("修改记录");
        report.spec = ChangeLogReport::defaultSpec();
        // Captures the entries and the filter text by value, since both are locals that are gone
        // when this slot returns. The page is a parameter, so the same entries can be laid out for
        // another one, and the printed date is that of the day the layout is built.
        report.build = [all, shown](const Report::PageSpec &spec) {
            return ChangeLogReport::build(all, shown, QDate::currentDate(), spec);
        };
        ReportPresenter::get().present(this, report);
    });
}
