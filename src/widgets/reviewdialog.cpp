/*
 * Builds the review window from top to bottom out of a Prompter::Review and remembers which button
 * closed it. The constructor adds the labels, lets figureTable turn each table into a read-only
 * widget sized to its contents, wires the buttons, then fits the window to the widest table within
 * the screen. m_answer starts as the escape button and changes only on a button click, so answer()
 * also holds after Esc or closing the window.
 */
#include "widgets/reviewdialog.h"

#include "widgets/stripedlist.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Rows a table shows before it scrolls: a year of months, with its total.
constexpr int kShownRows = 13;

QLabel *wrappedLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QTableWidget *figureTable(const Prompter::ReviewTable &t, QWidget *parent) {
    auto *table = new QTableWidget(int(t.rows.size()), int(t.headers.size()), parent);
    table->setAccessibleName(t.name.isEmpty() ? t.caption : t.name);
    table->setHorizontalHeaderLabels(t.headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control instead of walking its cells.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    // Comes before the measuring below, since the size hints of the cells come from the delegate
    // set here.
    ListLook::apply(table, true, true);
    // Columns follow the headers: cells beyond them are dropped, and a row with too few cells
    // leaves the rest blank.
    for (int r = 0; r < t.rows.size(); ++r)
        for (int c = 0; c < t.headers.size() && c < t.rows[r].size(); ++c) {
            auto *item = new QTableWidgetItem(t.rows[r][c]);
            item->setToolTip(t.rows[r][c]);
            if (t.figureColumns.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (t.totalRow && r == t.rows.size() - 1) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table->setItem(r, c, item);
        }
    // Measured once the cells are filled, so the wider bold type of a total row counts too.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, table->columnWidth(c) + 12);
    // As tall as its rows, up to kShownRows; then it scrolls.
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    // Between 1 and 13 rows: 20 rows give the height of the first 13, and an empty table gets the
    // room of one default row.
    const int shown = std::min<int>(kShownRows, std::max<int>(1, int(t.rows.size())));
    for (int r = 0; r < shown; ++r)
        height += r < table->rowCount() ? table->rowHeight(r) : table->verticalHeader()->defaultSectionSize();
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->columnWidth(c);
    // A long table on a small screen gives up rows, never its header.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The full size is the upper bound only. The minimum stops at 120 high and 360 wide, so a
    // tight layout can shrink the table and let it scroll; a table 90 high has 90 for both.
    table->setMaximumHeight(height);
    table->setMinimumHeight(std::min(height, 120));
    table->setMinimumWidth(std::min(width, 360));
    table->setMaximumWidth(width);
    // The constructor reads width() before a layout has run, so the size must be set by hand here.
    table->resize(width, height);
    // A current row for the arrow keys, none selected: no row looks singled out.
    if (table->rowCount() > 0)
        table->selectionModel()->setCurrentIndex(table->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    return table;
}

} // namespace

ReviewDialog::ReviewDialog(const Prompter::Review &review, QWidget *parent)
    : QDialog(parent), m_answer(review.escapeButton) {
    setWindowTitle(WidgetPrompter::shownTitle(review.title));
    setObjectName(QStringLiteral("reviewDialog"));
    auto *layout = new QVBoxLayout(this);
    if (!review.text.isEmpty())
        layout->addWidget(wrappedLabel(review.text, this));
    int widest = 0;
    for (const Prompter::ReviewTable &t : review.tables) {
        if (!t.caption.isEmpty())
            layout->addWidget(wrappedLabel(t.caption, this));
        QTableWidget *table = figureTable(t, this);
        widest = std::max(widest, table->width());
        layout->addWidget(table, 0, Qt::AlignLeft);
        m_tables << table;
    }
    if (!review.question.isEmpty())
        layout->addWidget(wrappedLabel(review.question, this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(review.buttons)), this);
    layout->addWidget(buttons);
    // Handles clicked rather than accepted and rejected, so Yes and No close the window alike and
    // only m_answer differs. The casts rely on QMessageBox and QDialogButtonBox using the same
    // values for their standard buttons.
    connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton *b) {
        m_answer = QMessageBox::StandardButton(int(buttons->standardButton(b)));
        accept();
    });
    // Null when defaultButton is not among the buttons; the loop then marks none as default and
    // the focus is left alone.
    QPushButton *chosen = buttons->button(QDialogButtonBox::StandardButton(int(review.defaultButton)));
    for (QAbstractButton *b : buttons->buttons())
        if (auto *push = qobject_cast<QPushButton *>(b))
            push->setDefault(push == chosen);
    if (chosen)
        chosen->setFocus();
    // Wide enough for the tables, within the screen.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The left margin counts for both sides. With a widest table of 700 and margins of 11 the
    // window asks for 722, which stands on a screen 1920 wide, where the cap is 1728; narrow
    // tables still get 520.
    const int width = std::clamp(widest + 2 * layout->contentsMargins().left(), 520, room.width() * 9 / 10);
    resize(width, std::min(sizeHint().height(), room.height() * 9 / 10));
}
