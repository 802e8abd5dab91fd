/*
 * Shows and edits the work lines of one row of the day sheet, mainly by keyboard. openFor()
 * chooses the row and must come first; eventFilter() then leads Enter through item, quantity,
 * price and note, ending in addLine(). The lines stay in the sheet: an edit takes the list from
 * it, changes it and hands it back through setLines(), which redraws and signals, while a team
 * share is removed through the sheet's removeTeam(). The entry's state is m_editing, the line
 * being changed or -1, and m_pickedItem, the chosen item's id or 0.
 */
#include "worklines/worklinepanel.h"

#include "daily/daysheet.h"
#include "daily/numfilter.h"
#include "data/datetext.h"
#include "widgets/errorguard.h"
#include "widgets/prompter.h"
#include "widgets/stripedlist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using WorkLines::Line;
using WorkLines::PriceItem;

namespace {
// The header texts and column widths in the constructor follow this order. ColNote stays last
// because it takes the rest of the width and has no entry among the widths.
enum LineCol { ColCode, ColProduct, ColProcess, ColUnit, ColQty, ColPrice, ColAmount, ColNote, ColCount };

QTableWidgetItem *cell(const QString &text, bool number = false) {
    auto *c = new QTableWidgetItem(text);
    if (number)
        c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}
} // namespace

WorkLinePanel::WorkLinePanel(DaySheet &sheet, QWidget *parent) : QWidget(parent), m_sheet(sheet) {
    setObjectName(QStringLiteral("pnlLines"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto *head = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblLinesTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lblLinesTotal"));
    head->addWidget(m_title);
    head->addStretch(1);
    head->addWidget(m_total);
    layout->addLayout(head);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("lvLines"));
    m_table->setAccessibleName(QStringLiteral("计件明细"));
    m_table->setColumnCount(ColCount);
    m_table->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("款号/产品"), QStringLiteral("工序"),
                                        QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                                        QStringLiteral("金额"), QStringLiteral("备注")});
    m_table->verticalHeader()->hide();
    // Cells are never edited in place; a line is changed through the entry fields, where it is
    // checked and its amount worked out again.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {50, 110, 100, 40, 60, 110, 70};
    for (int c = 0; c < ColNote; ++c)
        m_table->setColumnWidth(c, widths[c]);
    ListLook::apply(m_table, true);
    m_table->installEventFilter(this);
    layout->addWidget(m_table, 1);

    auto *entry = new QGridLayout;
    entry->setHorizontalSpacing(4);
    entry->setVerticalSpacing(2);
    // Makes an entry field watched by this panel. Without the event filter, Enter, Escape and the
    // arrow keys would not get their special meaning in it.
    const auto edit = [this](const char *name, const QString &accessible) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(accessible);
        e->installEventFilter(this);
        return e;
    };
    m_edtItem = edit("edtLineItem", QStringLiteral("项目"));
    m_edtItem->setPlaceholderText(QStringLiteral("编号或名称（拼音）"));
    m_edtQty = edit("edtLineQty", QStringLiteral("数量"));
    m_edtPrice = edit("edtLinePrice", QStringLiteral("单价"));
    m_edtNote = edit("edtLineNote", QStringLiteral("备注"));
    m_lblItem = new QLabel(this);
    m_lblItem->setObjectName(QStringLiteral("lblLineItem"));
    m_lblDiff = new QLabel(this);
    m_lblDiff->setObjectName(QStringLiteral("lblLineDiff"));
    m_btnAdd = new QPushButton(QStringLiteral("添加 (Enter)"), this);
    m_btnAdd->setObjectName(QStringLiteral("btnAddLine"));
    // Inside a dialog, a push button is auto-default and could be pressed by Enter, which here
    // means moving to the next field.
    m_btnAdd->setAutoDefault(false);
    entry->addWidget(new QLabel(QStringLiteral("项目"), this), 0, 0);
    entry->addWidget(new QLabel(QStringLiteral("数量"), this), 0, 1);
    entry->addWidget(new QLabel(QStringLiteral("单价"), this), 0, 2);
    entry->addWidget(new QLabel(QStringLiteral("备注"), this), 0, 3);
    entry->addWidget(m_edtItem, 1, 0);
    entry->addWidget(m_edtQty, 1, 1);
    entry->addWidget(m_edtPrice, 1, 2);
    entry->addWidget(m_edtNote, 1, 3);
    entry->addWidget(m_btnAdd, 1, 4);
    entry->addWidget(m_lblItem, 2, 0, 1, 2);
    entry->addWidget(m_lblDiff, 2, 2, 1, 3);
    entry->setColumnStretch(0, 3);
    entry->setColumnStretch(1, 1);
    entry->setColumnStretch(2, 1);
    entry->setColumnStretch(3, 2);
    layout->addLayout(entry);

    // The matches of what is typed, under the item field, chosen with the arrows.
    m_matches = new QListWidget(this);
    m_matches->setObjectName(QStringLiteral("lstLineItems"));
    // The list floats over the panel, outside the layout, and never takes the focus, so typing and
    // the arrow keys keep going to the item field.
    m_matches->setFocusPolicy(Qt::NoFocus);
    m_matches->hide();

    // textEdited fires only for the user's typing, so the setText() calls in pickItem(),
    // editLine() and clearEntry() neither reopen the list nor drop the picked item. The price uses
    // textChanged because its difference must also follow a price set by code.
    connect(m_edtItem, &QLineEdit::textEdited, this, &WorkLinePanel::showMatches);
    connect(m_edtPrice, &QLineEdit::textChanged, this, &WorkLinePanel::showDifference);
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { addLine(); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) { editLine(row); });
}

void WorkLinePanel::setItems(const QList<PriceItem> &items) {
    m_items = items;
}

// Returns null when no item has the id, as for a line whose item is no longer in the table. The
// pointer leads into m_items, so it must not be kept across setItems().
const PriceItem *WorkLinePanel::itemById(int id) const {
    for (const PriceItem &i : m_items)
        if (i.id == id)
            return &i;
    return nullptr;
}

// Shows the lines of one sheet row, which must exist, as the index is not checked. A half-typed
// entry for the previous row is dropped by clearEntry(), so it cannot end up with another worker.
void WorkLinePanel::openFor(int index, bool readOnly) {
    m_index = index;
    m_readOnly = readOnly;
    const DayRow &r = m_sheet.rows[index];
    m_title->setText(QStringLiteral("%1　%2　计件明细%3")
                         .arg(r.WorkerName, DateText::shortText(QDate::fromString(m_sheet.dayText(), Qt::ISODate)),
                              readOnly ? QStringLiteral("（已结账，只能查看）")
                                       : QStringLiteral("（Enter 下一项，Delete 删除，Esc 返回）")));
    for (QWidget *w :
         {static_cast<QWidget *>(m_edtItem), static_cast<QWidget *>(m_edtQty), static_cast<QWidget *>(m_edtPrice),
          static_cast<QWidget *>(m_edtNote), static_cast<QWidget *>(m_btnAdd)})
        w->setEnabled(!readOnly);
    clearEntry();
    fill();
    show();
    // Disabled fields cannot hold the focus; the table takes it, so Escape still reaches
    // eventFilter().
    if (readOnly)
        m_table->setFocus();
    else
        m_edtItem->setFocus();
}

// Rebuilds the whole table and the totals from the sheet, so it has to run after the sheet has
// changed. Table row r is line r of the sheet, which editLine() and removeLine() rely on.
void WorkLinePanel::fill() {
    const QList<Line> lines = m_sheet.lines(m_index);
    m_table->setRowCount(int(lines.size()));
    Money qty, amount;
    for (int r = 0; r < lines.size(); ++r) {
        const Line &l = lines[r];
        // A line whose item is not found still gets its row, with the item id in place of the
        // product, and still counts in the totals.
        const PriceItem *item = itemById(l.itemId);
        m_table->setItem(r, ColCode, cell(item ? item->code : QString()));
        m_table->setItem(r, ColProduct, cell(item ? item->product : QStringLiteral("（编号 %1）").arg(l.itemId)));
        m_table->setItem(r, ColProcess, cell(item ? item->process : QString()));
        m_table->setItem(r, ColUnit, cell(item ? item->unit : QString()));
        m_table->setItem(r, ColQty, cell(l.quantity.general(), true));
        // The price of the table is looked up for the sheet's day: a line at 2.5 whose item costs
        // 2 that day reads “2.5（表 2）”.
        QString price = l.price.general();
        // A price typed over the table's is shown with the difference.
        if (item)
            if (const auto table = item->priceOn(m_sheet.dayText()); table && *table != l.price)
                price += QStringLiteral("（表 %1）").arg(table->general());
        m_table->setItem(r, ColPrice, cell(price, true));
        m_table->setItem(r, ColAmount, cell(l.amount.fixed2(), true));
        QString note = l.note;
        if (l.teamId != 0)
            note = QStringLiteral("[集体] ") + note;
        m_table->setItem(r, ColNote, cell(note));
        qty += l.quantity;
        amount += l.amount;
    }
    m_total->setText(
        lines.isEmpty()
            ? QStringLiteral("没有明细")
            : QStringLiteral("%1 条，数量 %2，金额 %3").arg(lines.size()).arg(qty.general(), amount.fixed2()));
}

void WorkLinePanel::showMatches() {
    // Typing makes an earlier pick void at once; otherwise addLine() could store the old item
    // under a new text.
    m_pickedItem = 0;
    m_lblItem->clear();
    const QList<int> found = WorkLines::matchItems(m_items, m_edtItem->text());
    m_matches->clear();
    // matchItems() gives positions in m_items, but the row stores the item's id, which is what
    // pickItem() looks up.
    for (int i : found) {
        const PriceItem &item = m_items[i];
        const std::optional<Money> price = item.priceOn(m_sheet.dayText());
        auto *row =
            new QListWidgetItem(QStringLiteral("%1  %2  %3/%4%5")
                                    .arg(item.code, item.title(), price ? price->general() : QStringLiteral("—"),
                                         item.unit, item.provisional ? QStringLiteral("（待定）") : QString()),
                                m_matches);
        row->setData(Qt::UserRole, item.id);
    }
    if (found.isEmpty()) {
        m_matches->hide();
        if (!m_edtItem->text().trimmed().isEmpty())
            m_lblItem->setText(QStringLiteral("工价表中没有“%1”").arg(m_edtItem->text().trimmed()));
        return;
    }
    // The first match is selected beforehand, so Enter takes it without an arrow key.
    m_matches->setCurrentRow(0);
    // The list is a child of the panel, so its place is worked out in panel coordinates. It is
    // twice as wide as the field but at least 260: a field of 100 gives 260, one of 200 gives 400.
    // More than 8 matches are reached by scrolling.
    const QPoint at = m_edtItem->mapTo(this, QPoint(0, m_edtItem->height()));
    const int rows = std::min<int>(int(found.size()), 8);
    m_matches->setGeometry(at.x(), at.y(), std::max(m_edtItem->width() * 2, 260),
                           rows * m_matches->sizeHintForRow(0) + 4);
    // Below the field when there is room, else above it.
    if (m_matches->geometry().bottom() > height())
        m_matches->move(at.x(), m_edtItem->mapTo(this, QPoint(0, 0)).y() - m_matches->height());
    m_matches->raise();
    m_matches->show();
}

// Settles which item is meant: the selected row of an open list first, then an item picked
// earlier, then the first match of the text. The list must be visible to count, because a hidden
// one still holds the rows of an earlier search. Returns false after telling the user that nothing
// fits.
bool WorkLinePanel::pickItem() {
    int id = 0;
    if (m_matches->isVisible() && m_matches->currentItem())
        id = m_matches->currentItem()->data(Qt::UserRole).toInt();
    else if (m_pickedItem != 0)
        id = m_pickedItem;
    else if (const QList<int> found = WorkLines::matchItems(m_items, m_edtItem->text()); !found.isEmpty())
        id = m_items[found.first()].id;
    m_matches->hide();
    const PriceItem *item = itemById(id);
    if (!item) {
        Prompter::get().validation(
            window(), m_items.isEmpty() ? QStringLiteral("工价表中还没有项目，请先在“工价表”中添加。")
                                        : QStringLiteral("工价表中没有“%1”。").arg(m_edtItem->text().trimmed()));
        m_edtItem->selectAll();
        return false;
    }
    m_pickedItem = id;
    // The field now shows the code, or the title if there is none, in place of the typed text.
    // m_pickedItem survives this because setText() does not emit textEdited.
    m_edtItem->setText(item->code.isEmpty() ? item->title() : item->code);
    const std::optional<Money> price = item->priceOn(m_sheet.dayText());
    m_lblItem->setText(
        QStringLiteral("%1（%2）%3")
            .arg(item->title(), item->unit, item->provisional ? QStringLiteral("，工价待定") : QString()));
    // A line being changed keeps its own price unless the item changed.
    if (m_editing < 0 || m_sheet.lines(m_index).value(m_editing).itemId != id)
        m_edtPrice->setText(price ? price->general() : QString());
    // Called directly because textChanged stays silent when the new item's price gives the same
    // text as before.
    showDifference();
    return true;
}

// Shows how far the typed price is from the table's, and clears the label when there is no item,
// no readable price, no table price or no difference.
void WorkLinePanel::showDifference() {
    const PriceItem *item = itemById(m_pickedItem);
    const std::optional<Money> typed = WorkLines::typedNumber(m_edtPrice->text());
    const std::optional<Money> table = item ? item->priceOn(m_sheet.dayText()) : std::nullopt;
    if (!item || !typed || !table || *typed == *table) {
        m_lblDiff->clear();
        return;
    }
    // Only the plus sign is added here, as a negative number brings its own: 2.5 typed against 2
    // gives +0.5, and 1.5 gives -0.5.
    const Money d = *typed - *table;
    m_lblDiff->setText(QStringLiteral("比工价表 %1%2").arg(d > Money() ? QStringLiteral("+") : QString(), d.general()));
}

// Lets the focus go on to the price only when the quantity is a number and NumFilter has no
// objection to its range. Nothing is stored here; addLine() reads the text again.
void WorkLinePanel::qtyEntered() {
    const std::optional<Money> q = WorkLines::typedNumber(m_edtQty->text());
    if (!q) {
        Prompter::get().validation(window(), QStringLiteral("数量不是有效的数字：%1").arg(m_edtQty->text()));
        m_edtQty->selectAll();
        return;
    }
    const QString beyond = NumFilter::rangeRefusal(QStringLiteral("数量"), m_edtQty->text().trimmed());
    if (!beyond.isEmpty()) {
        Prompter::get().validation(window(), beyond);
        return;
    }
    m_edtPrice->setFocus();
    m_edtPrice->selectAll();
}

void WorkLinePanel::priceEntered() {
    if (!WorkLines::typedNumber(m_edtPrice->text())) {
        Prompter::get().validation(window(), QStringLiteral("单价不是有效的数字：%1").arg(m_edtPrice->text()));
        m_edtPrice->selectAll();
        return;
    }
    m_edtNote->setFocus();
    m_edtNote->selectAll();
}

// Stores the entry as a new line, or over the line being changed. The button can call it at any
// moment, so it does not count on the Enter steps having been taken and checks the item, quantity
// and price itself.
void WorkLinePanel::addLine() {
    if (m_readOnly)
        return;
    // pickItem() runs only when nothing is picked yet; running it again for a new line would put
    // the table price back over a typed one.
    if (m_pickedItem == 0 && !pickItem())
        return;
    const std::optional<Money> qty = WorkLines::typedNumber(m_edtQty->text());
    const std::optional<Money> price = WorkLines::typedNumber(m_edtPrice->text());
    if (!qty || qty->isZero()) {
        Prompter::get().validation(window(), QStringLiteral("请输入数量。"));
        m_edtQty->setFocus();
        return;
    }
    if (!price) {
        Prompter::get().validation(window(), QStringLiteral("请输入单价。"));
        m_edtPrice->setFocus();
        return;
    }
    Line l;
    l.itemId = m_pickedItem;
    l.quantity = *qty;
    l.price = *price;
    // The amount is always worked out from price and quantity, never typed. A product too large
    // for Money arrives as overflow_error and leaves the line unsaved and the entry as it was.
    try {
        l.amount = WorkLines::amountOf(*price, *qty);
    } catch (const std::overflow_error &) {
        Prompter::get().validation(window(), QStringLiteral("金额太大，无法计算。"));
        return;
    }
    l.note = m_edtNote->text().trimmed();
    QList<Line> lines = m_sheet.lines(m_index);
    // m_editing was taken from an earlier copy of the list, so it is checked against the present
    // size; a position past the end makes the entry a new line.
    if (m_editing >= 0 && m_editing < lines.size()) {
        // The line is built afresh, so the team id has to be carried over from the one it
        // replaces.
        l.teamId = lines[m_editing].teamId;
        lines[m_editing] = l;
    } else {
        lines.append(l);
    }
    setLines(lines);
    clearEntry();
    m_edtItem->setFocus();
}

// Hands the whole list to the sheet. When guarded() returns false, the table is not redrawn and no
// signal goes out, so listeners hear only of changes that went through.
void WorkLinePanel::setLines(const QList<Line> &lines) {
    if (!guarded(window(), [&] { m_sheet.setLines(m_index, lines); }))
        return;
    fill();
    emit linesChanged(m_index);
}

// Loads a line into the entry fields; the line stays in the sheet until addLine() replaces it. A
// row of -1, which the table gives when nothing is current, is ignored.
void WorkLinePanel::editLine(int row) {
    const QList<Line> lines = m_sheet.lines(m_index);
    if (m_readOnly || row < 0 || row >= lines.size())
        return;
    const Line &l = lines[row];
    if (l.teamId != 0) {
        Prompter::get().validation(
            window(),
            QStringLiteral("这一条是集体计件的份额，不能单独修改；可以按 Delete 删除整个集体计件再重新录入。"));
        return;
    }
    // Both are set before the texts, because setting the price runs showDifference(), which looks
    // up m_pickedItem.
    m_editing = row;
    m_pickedItem = l.itemId;
    const PriceItem *item = itemById(l.itemId);
    m_edtItem->setText(item ? (item->code.isEmpty() ? item->title() : item->code) : QString());
    m_lblItem->setText(item ? QStringLiteral("修改第 %1 条：%2").arg(row + 1).arg(item->title()) : QString());
    m_edtQty->setText(l.quantity.general());
    m_edtPrice->setText(l.price.general());
    m_edtNote->setText(l.note);
    m_btnAdd->setText(QStringLiteral("修改 (Enter)"));
    m_edtQty->setFocus();
    m_edtQty->selectAll();
}

// Removes a single line at once, but a team share only together with the shares of all its
// members, after a question that names them.
void WorkLinePanel::removeLine(int row) {
    QList<Line> lines = m_sheet.lines(m_index);
    if (m_readOnly || row < 0 || row >= lines.size())
        return;
    if (const int team = lines[row].teamId; team != 0) {
        // A share goes only with its whole team, so the shares keep adding up.
        const QList<int> members = m_sheet.teamMembers(team);
        QStringList names;
        for (int i : members)
            names << m_sheet.rows[i].WorkerName;
        if (Prompter::get().question(
                window(),
                QStringLiteral("这一条是集体计件（%1）的份额，只能整个删除。\n删除这个集体计件吗？")
                    .arg(names.join(QStringLiteral("、"))),
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        if (!guarded(window(), [&] { m_sheet.removeTeam(team); }))
            return;
        fill();
        // -1 stands for more than one sheet row, since removing a team changes the lines of each
        // member.
        emit linesChanged(-1);
        return;
    }
    lines.removeAt(row);
    setLines(lines);
    // The selection stays at the same place so that Delete can be repeated. After removing row 2
    // of rows 0 to 2, two rows are left and min(2, 1) selects row 1.
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(std::min(row, m_table->rowCount() - 1), 0);
}

void WorkLinePanel::clearEntry() {
    // Reset before the fields are emptied, so that showDifference(), run by the change of the
    // price text, finds no item and clears its label.
    m_editing = -1;
    m_pickedItem = 0;
    for (QLineEdit *e : {m_edtItem, m_edtQty, m_edtPrice, m_edtNote})
        e->setText(QString()); // and its own undo history
    m_lblItem->clear();
    m_lblDiff->clear();
    m_matches->hide();
    m_btnAdd->setText(QStringLiteral("添加 (Enter)"));
}

bool WorkLinePanel::eventFilter(QObject *watched, QEvent *event) {
    // Ctrl+Z in a field with nothing of its own to undo is the day page's undo (the last line).
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo)) {
        const auto *edit = qobject_cast<QLineEdit *>(watched);
        if (edit && !edit->isUndoAvailable()) {
            // An ignored ShortcutOverride lets the key go on as a shortcut, and returning true
            // keeps the field from claiming it first.
            event->ignore();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Escape goes back one step at a time: it closes the list, then drops the entry, and only with
    // nothing left to drop does it leave the panel.
    if (key->key() == Qt::Key_Escape) {
        if (m_matches->isVisible()) {
            m_matches->hide();
        } else if (m_editing >= 0 || !m_edtItem->text().isEmpty()) {
            clearEntry();
            m_edtItem->setFocus();
        } else {
            emit done();
        }
        return true;
    }
    if (watched == m_table) {
        if (enter) {
            editLine(m_table->currentRow());
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            removeLine(m_table->currentRow());
            return true;
        }
        // Returning false leaves other keys, such as the arrows, to the table itself.
        return false;
    }
    if (watched == m_edtItem) {
        if (m_matches->isVisible() && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            const int n = m_matches->count();
            // Wraps round at both ends. Up adds n - 1 instead of subtracting 1, which keeps the
            // remainder from going negative: with 3 matches, Up from row 0 gives 2 % 3 = 2, and
            // Down from row 2 gives 3 % 3 = 0. The list is visible only when it has rows, so n is
            // not 0.
            m_matches->setCurrentRow((m_matches->currentRow() + (key->key() == Qt::Key_Down ? 1 : n - 1)) % n);
            return true;
        }
        // With no list open, Down moves to the last line, from where Enter changes it and Delete
        // removes it.
        if (key->key() == Qt::Key_Down && !m_matches->isVisible() && m_table->rowCount() > 0) {
            m_table->setFocus();
            m_table->setCurrentCell(m_table->rowCount() - 1, 0);
            return true;
        }
        // An empty item ends the work on this worker only when no line is being changed; during a
        // change it goes to pickItem() like other text.
        if (enter) {
            // Enter on an empty item: this worker is done.
            if (m_edtItem->text().trimmed().isEmpty() && m_editing < 0)
                emit done();
            else if (pickItem()) {
                m_edtQty->setFocus();
                m_edtQty->selectAll();
            }
            return true;
        }
        return false;
    }
    if (enter) {
        if (watched == m_edtQty)
            qtyEntered();
        else if (watched == m_edtPrice)
            priceEntered();
        else if (watched == m_edtNote)
            addLine();
        // Enter is used up even when a check has failed, so it cannot go on to a default button of
        // the window.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
