#include "daily/celleditors.h"

#include "daily/numfilter.h"
#include "widgets/appcontext.h"
#include "widgets/errorguard.h"
#include "widgets/numberedit.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {
// cbbUnt: its list opens on the method the edit field shows, not on the one last
// chosen in it (on another row), so Enter in the list keeps the row's method.
class MethodBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        const QString text = currentText();
        {
            const QSignalBlocker block(this);
            setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
            setEditText(text);
        }
        QComboBox::showPopup();
        // A method not in the list (none at all, say) highlights nothing, so
        // Enter there cannot choose the first item, the fixed wage.
        if (currentIndex() < 0)
            view()->setCurrentIndex(QModelIndex());
    }
};
} // namespace

namespace {

// Qt's own accessible side of a widget, passed through: the two below change one part of it.
class ForwardedAccessible : public QAccessibleInterface {
public:
    ForwardedAccessible(QWidget *widget, QAccessibleInterface *qt) : m_widget(widget), m_qt(qt) {}

    bool isValid() const override { return m_widget && m_qt->isValid(); }
    QObject *object() const override { return m_widget; }
    QWindow *window() const override { return m_qt->window(); }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return m_qt->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_qt->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_qt->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_qt->parent(); }
    QAccessibleInterface *child(int index) const override { return m_qt->child(index); }
    int childCount() const override { return m_qt->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_qt->indexOfChild(child); }
    QString text(QAccessible::Text t) const override { return m_qt->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_qt->setText(t, text); }
    QRect rect() const override { return m_qt->rect(); }
    QAccessible::Role role() const override { return m_qt->role(); }
    QAccessible::State state() const override { return m_qt->state(); }
    void *interface_cast(QAccessible::InterfaceType t) override { return m_qt->interface_cast(t); }

protected:
    QPointer<QWidget> m_widget;
    QAccessibleInterface *m_qt; // kept by Qt's cache for the program's run
};

// The day grid with the shown cell editors added as its last children: they lie
// over the viewport, which a table's accessible side skips, so a screen reader
// never met the field being typed into and kept announcing the row's first cell.
class DayGridAccessible : public ForwardedAccessible {
public:
    using ForwardedAccessible::ForwardedAccessible;

    QAccessibleInterface *focusChild() const override {
        QWidget *focus = QApplication::focusWidget();
        for (QWidget *e : shownEditors())
            if (e == focus || e->isAncestorOf(focus))
                return QAccessible::queryAccessibleInterface(focus);
        return m_qt->focusChild();
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        for (QWidget *e : shownEditors())
            if (QRect(e->mapToGlobal(QPoint(0, 0)), e->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(e);
        return m_qt->childAt(x, y);
    }
    QAccessibleInterface *child(int index) const override {
        const int own = m_qt->childCount();
        if (index < own)
            return m_qt->child(index);
        const QList<QWidget *> editors = shownEditors();
        return index - own < editors.size() ? QAccessible::queryAccessibleInterface(editors[index - own]) : nullptr;
    }
    int childCount() const override { return m_qt->childCount() + int(shownEditors().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const QList<QWidget *> editors = shownEditors();
        for (int i = 0; i < editors.size(); ++i)
            if (child && child->object() == editors[i])
                return m_qt->childCount() + i;
        return m_qt->indexOfChild(child);
    }

private:
    QList<QWidget *> shownEditors() const {
        QList<QWidget *> out;
        if (const auto *grid = static_cast<const DayGrid *>(m_widget.data()))
            for (QWidget *e : grid->cellEditors)
                if (e->isVisible())
                    out << e;
        return out;
    }
};

// An editable combo box is named by its text on Linux (a label beside it names
// it there); the method editor has no label, so its own name comes first.
class MethodBoxAccessible : public ForwardedAccessible {
public:
    using ForwardedAccessible::ForwardedAccessible;
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && m_widget && !m_widget->accessibleName().isEmpty())
            return m_widget->accessibleName();
        return m_qt->text(t);
    }
};

bool g_askingQt = false;

// Qt's interface for the widget, made by its own factory while ours stands aside.
QAccessibleInterface *qtAccessible(QWidget *w) {
    g_askingQt = true;
    QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(w);
    g_askingQt = false;
    return qt;
}

QAccessibleInterface *dayGridAccessible(const QString &className, QObject *object) {
    if (g_askingQt)
        return nullptr;
    if (className == QLatin1String("QTreeView")) {
        if (auto *grid = dynamic_cast<DayGrid *>(object))
            if (QAccessibleInterface *qt = qtAccessible(grid))
                return new DayGridAccessible(grid, qt);
    } else if (className == QLatin1String("QComboBox")) {
        if (auto *box = dynamic_cast<MethodBox *>(object))
            if (QAccessibleInterface *qt = qtAccessible(box))
                return new MethodBoxAccessible(box, qt);
    }
    return nullptr;
}

} // namespace

void DayGrid::exposeCellEditors() {
    static const bool installed = [] {
        QAccessible::installFactory(dayGridAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void DayGrid::focusInEvent(QFocusEvent *e) {
    QTreeView::focusInEvent(e);
    // Tabbed into with nothing selected: the current row (the first at the
    // start) is selected, so that Enter opens its editor at once.
    const bool tabbed = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    if (!tabbed || !model() || model()->rowCount() == 0 || selectionModel()->hasSelection())
        return;
    QModelIndex row = currentIndex();
    if (!row.isValid())
        row = model()->index(0, 0);
    setCurrentIndex(row);
    selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DayGrid::keyPressEvent(QKeyEvent *e) {
    if (onKey && onKey(e))
        return;
    QTreeView::keyPressEvent(e);
}

void DayGrid::mousePressEvent(QMouseEvent *e) {
    if (pressed(e))
        QTreeView::mousePressEvent(e);
}

void DayGrid::mouseDoubleClickEvent(QMouseEvent *e) {
    // The second press of a double click opens the cell like a single click.
    if (pressed(e))
        QTreeView::mouseDoubleClickEvent(e);
}

void DayGrid::mouseReleaseEvent(QMouseEvent *e) {
    QTreeView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && m_leftDown) {
        m_leftDown = false;
        if (onClick)
            onClick();
    }
}

bool DayGrid::pressed(QMouseEvent *e) {
    m_leftDown = false;
    if (onMouseDown && !onMouseDown(e->button(), e->position().toPoint())) {
        e->accept();
        return false;
    }
    m_leftDown = e->button() == Qt::LeftButton;
    return true;
}

CellEditors::CellEditors(AppContext &ctx, DayGrid *grid, DayGridModel *model, QMenu *menu)
    : QObject(grid), m_ctx(ctx), m_grid(grid), m_model(model) {
    QWidget *host = grid->viewport();
    m_cbbUnt = new MethodBox(host);
    m_cbbUnt->setObjectName(QStringLiteral("cbbUnt"));
    m_cbbUnt->setEditable(true);
    m_cbbUnt->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would put a longer method (and its case) in place of what
    // was typed, and "月" would become the fixed wage at once: the list is the way to choose.
    m_cbbUnt->setCompleter(nullptr);
    // The wheel neither takes the focus nor changes the method.
    m_cbbUnt->setFocusPolicy(Qt::StrongFocus);
    m_cbbUnt->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_cbbUnt, &QComboBox::editTextChanged, this, &CellEditors::cbbUntChange);
    connect(m_cbbUnt->lineEdit(), &QWidget::customContextMenuRequested, this,
            [this, menu](QPoint p) { menu->popup(m_cbbUnt->lineEdit()->mapToGlobal(p)); });
    m_edtSa = new NumberEdit(host);
    m_edtSa->setObjectName(QStringLiteral("edtSa"));
    m_edtNum = new NumberEdit(host);
    m_edtNum->setObjectName(QStringLiteral("edtNum"));
    m_edtSaDay = new NumberEdit(host);
    m_edtSaDay->setObjectName(QStringLiteral("edtSaDay"));
    for (NumberEdit *e : {m_edtSa, m_edtNum, m_edtSaDay}) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, [e, menu](QPoint p) { menu->popup(e->mapToGlobal(p)); });
    }
    for (int c = Column::ColUnt; c <= Column::ColWage; ++c) {
        editor(c)->installEventFilter(this);
        editor(c)->hide();
        grid->cellEditors << editor(c);
    }
    grid->onMouseDown = [this](Qt::MouseButton b, QPoint p) { return lv2MouseDown(b, p); };
    grid->onClick = [this] { guarded(m_ctx.mainWindow, [this] { lv2Click(); }); };
    grid->onKey = [this](QKeyEvent *e) {
        // A key whose handling failed (a row that cannot be committed) is spent.
        bool used = true;
        guarded(m_ctx.mainWindow, [&] { used = gridKey(e); });
        return used;
    };
    // Keys an editor leaves unused would otherwise reach the grid and move its selection.
    grid->viewport()->installEventFilter(this);
    // Columns that widen with the window take the open editors along.
    connect(grid->header(), &QHeaderView::sectionResized, this, [this] {
        if (isOpen() && m_current >= 0)
            layOut();
    });
}

QWidget *CellEditors::editor(int column) const {
    switch (column) {
    case Column::ColUnt:
        return m_cbbUnt;
    case Column::ColPrice:
        return m_edtSa;
    case Column::ColQuantity:
        return m_edtNum;
    case Column::ColWage:
        return m_edtSaDay;
    default:
        return nullptr;
    }
}

int CellEditors::editorColumn(const QObject *o) const {
    for (int c = Column::ColUnt; c <= Column::ColWage; ++c) {
        if (o == editor(c))
            return c;
    }
    // The combo box's edit field and its open choice list count as the combo box.
    if (o && (o == m_cbbUnt->lineEdit() || o == m_cbbUnt->view()))
        return Column::ColUnt;
    return -1;
}

bool CellEditors::isOpen() const {
    return !m_cbbUnt->isHidden();
}

bool CellEditors::hasFocus() const {
    return editorColumn(QApplication::focusWidget()) >= 0;
}

bool CellEditors::refusalShownFor(QWidget *w) {
    const bool shown = m_refused && w && m_refusalShownFor == w;
    m_refusalShownFor = nullptr;
    return shown;
}

void CellEditors::clearCurrent() {
    m_current = -1;
    m_refused = false;
    hideEditors();
}

// ---- opening from the grid -----------------------------------------------------

bool CellEditors::lv2MouseDown(Qt::MouseButton button, QPoint pos) {
    // The editors stay bound to the row they show until it is committed: a
    // press elsewhere first commits it, and a row that cannot be committed keeps
    // them (and the selection) where they are.
    if (isOpen() && m_current >= 0) {
        if (m_refused || !guarded(m_ctx.mainWindow, [this] { commit(); })) {
            backToRefused();
            return false;
        }
    }
    QHeaderView *header = m_grid->header();
    // The row under the pointer, also right of the last column.
    m_current = m_grid->indexAt(QPoint(header->sectionViewportPosition(Column::ColNo) + 1, pos.y())).row();
    if (button != Qt::LeftButton)
        m_current = -1;
    if (m_current < 0)
        return true;
    const int x = pos.x() + header->offset();
    int edge = 0;
    int edges[Column::ColumnCount];
    for (int c = 0; c < Column::ColumnCount; ++c) {
        edge += header->sectionSize(c);
        edges[c] = edge;
    }
    // A press exactly on a boundary belongs to the column on its left.
    m_hit = HitZone::None;
    for (int c = Column::ColWage; c >= Column::ColName; --c) {
        if (x > edges[c]) {
            m_hit = HitZone(c + 1);
            break;
        }
    }
    return true;
}

void CellEditors::lv2Click() {
    if (m_current >= 0) {
        if (m_hit != HitZone::Beyond)
            actShowEdtExecute();
        // The value zones are numbered like the columns of their editors.
        if (m_hit != HitZone::None && m_hit != HitZone::Beyond)
            focusEditor(int(m_hit));
    }
    if ((m_hit == HitZone::None || m_hit == HitZone::Beyond) && isOpen())
        actEdtExitFocExecute();
}

bool CellEditors::gridKey(QKeyEvent *event) {
    if (m_readOnly || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (isOpen() && m_refused) {
        // The row the editors show cannot be left: say why again, back into it.
        const auto back = qScopeGuard([this] { backToRefused(); });
        commit();
        return true;
    }
    if (parked())
        return parkedKey(event);
    const int key = event->key();
    const QString typed = NumFilter::asciiDigits(event->text());
    const bool digit = typed.size() == 1 && typed.at(0).isDigit();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_F2 && !digit)
        return false;
    int row = m_grid->currentIndex().row();
    if (row < 0 || !m_grid->selectionModel()->isRowSelected(row, {})) {
        const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
        row = selected.isEmpty() ? -1 : selected.first().row();
    }
    if (row < 0)
        return false;
    // A digit starts a number; the billing method takes no digits this way.
    int column = m_lastColumn;
    if (digit && column == Column::ColUnt)
        column = Column::ColQuantity;
    openOn(row, column);
    // Only into the column it was typed for (not a fixed wage's day wage).
    if (digit && editorColumn(QApplication::focusWidget()) == column) {
        QKeyEvent again(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(QApplication::focusWidget(), &again);
    }
    return true;
}

void CellEditors::openOn(int row, int column) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    commit();
    m_current = row;
    selectOnly(row);
    m_grid->scrollTo(m_model->index(row, 0));
    actShowEdtExecute();
    if (!editor(column))
        return;
    if (!editor(column)->isHidden()) {
        focusEditor(column);
    } else {
        park();
        m_homeColumn = column;
    }
}

void CellEditors::selectOnly(int row) {
    if (row < 0)
        return;
    const QModelIndex idx = m_model->index(row, 0);
    m_grid->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
}

// ---- laying and loading ----------------------------------------------------------

void CellEditors::loadChoices() {
    if (m_choicesShown)
        return;
    const QSignalBlocker block(m_cbbUnt);
    m_cbbUnt->clear();
    m_cbbUnt->addItems(m_model->sheet().billingChoices());
    m_cbbUnt->setCurrentIndex(-1);
    m_choicesShown = true;
}

void CellEditors::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    if (readOnly)
        clearCurrent();
}

void CellEditors::actShowEdtExecute() {
    if (m_current < 0 || m_readOnly)
        return;
    // Focus that moves because an editor is hidden here is not the user's choice.
    m_laying = true;
    const auto done = qScopeGuard([this] { m_laying = false; });
    loadChoices();
    m_refused = false;
    layOut();
    const auto shown = [this](int column) { return m_model->index(m_current, column).data().toString(); };
    {
        const QSignalBlocker block(m_cbbUnt);
        m_cbbUnt->setEditText(shown(Column::ColUnt));
    }
    m_edtSa->setText(shown(Column::ColPrice));
    m_edtNum->setText(shown(Column::ColQuantity));
    m_edtSaDay->setText(shown(Column::ColWage));
    // A screen reader says whose value and which column the focus is in.
    for (int c = Column::ColUnt; c <= Column::ColWage; ++c) {
        editor(c)->setAccessibleName(shown(Column::ColName) + QLatin1Char(' ') +
                                     m_model->headerData(c, Qt::Horizontal).toString());
        editor(c)->setAccessibleDescription(QStringLiteral("第%1行").arg(m_current + 1));
    }
    // The method is typed into the combo box's own field, a node of its own.
    m_cbbUnt->lineEdit()->setAccessibleName(m_cbbUnt->accessibleName());
    m_cbbUnt->lineEdit()->setAccessibleDescription(m_cbbUnt->accessibleDescription());
    updateTips();
    m_cbbUnt->show();
    showNumberEditors(m_cbbUnt->currentText() != DaySheet::FixedWage);
    for (int c = Column::ColUnt; c <= Column::ColWage; ++c)
        editor(c)->raise();
}

void CellEditors::layOut() {
    const QRect r = m_grid->visualRect(m_model->index(m_current, Column::ColNo));
    QHeaderView *h = m_grid->header();
    // Laid from the current column widths, so columns the user resized are followed.
    int left = h->sectionViewportPosition(Column::ColUnt);
    for (int c = Column::ColUnt; c <= Column::ColWage; ++c) {
        const int w = h->sectionSize(c);
        editor(c)->setGeometry(left, r.top(), c == Column::ColUnt ? w : w + 1, 21);
        left += w;
    }
}

// A fixed monthly wage has no unit price and no quantity: those editors are emptied and hidden.
void CellEditors::showNumberEditors(bool show) {
    if (!show) {
        m_edtSa->clear();
        m_edtNum->clear();
    }
    m_edtSa->setVisible(show);
    m_edtNum->setVisible(show);
    m_edtSaDay->show();
}

void CellEditors::cbbUntChange(const QString &text) {
    if (isOpen())
        showNumberEditors(text != DaySheet::FixedWage);
}

// ---- commit ------------------------------------------------------------------------

void CellEditors::commit() {
    // Closed editors hold the texts of an earlier opening; only open ones commit.
    if (m_current < 0 || !isOpen())
        return;
    const DaySheet::DayTexts edited{m_cbbUnt->currentText(), m_edtSa->text(), m_edtNum->text(), m_edtSaDay->text()};
    m_refused = true;
    const DaySheet::CommitResult result = m_model->commitRow(m_current, edited);
    m_refused = false;
    m_refusalShownFor = nullptr;
    if (result.newChoice) {
        const QSignalBlocker block(m_cbbUnt);
        m_cbbUnt->addItem(edited.unt);
        m_cbbUnt->setEditText(edited.unt);
    }
    emit committed();
}

void CellEditors::actEdtExitFocExecute() {
    if (m_inExit)
        return;
    m_inExit = true;
    const auto done = qScopeGuard([this] { m_inExit = false; });
    commit();
    if (hasFocus())
        return;
    hideEditors();
}

void CellEditors::hideEditors() {
    for (int c = Column::ColUnt; c <= Column::ColWage; ++c)
        editor(c)->hide();
    m_homeColumn = -1;
}

void CellEditors::commitAndClose() {
    if (!isOpen())
        return;
    commit();
    const bool hadFocus = hasFocus();
    m_inExit = true;
    hideEditors();
    m_inExit = false;
    if (hadFocus && m_grid->isVisible())
        m_grid->setFocus();
}

int CellEditors::workColumn() const {
    const int focused = editorColumn(QApplication::focusWidget());
    if (focused >= 0)
        return focused;
    if (isOpen() && m_homeColumn >= 0)
        return m_homeColumn;
    return m_lastColumn;
}

bool CellEditors::typed() const {
    if (m_current < 0 || !isOpen())
        return false;
    const auto shown = [this](int column) { return m_model->index(m_current, column).data().toString(); };
    return m_cbbUnt->currentText() != shown(Column::ColUnt) || m_edtSa->text() != shown(Column::ColPrice) ||
           m_edtNum->text() != shown(Column::ColQuantity) || m_edtSaDay->text() != shown(Column::ColWage);
}

void CellEditors::reload() {
    if (m_current < 0 || !isOpen())
        return;
    const int focused = editorColumn(QApplication::focusWidget());
    const int home = m_homeColumn;
    actShowEdtExecute();
    m_homeColumn = home;
    const int column = focused >= 0 ? focused : home;
    if (column < 0 || focused < 0)
        return;
    if (!editor(column)->isHidden())
        focusEditor(column);
    else
        park();
}

void CellEditors::updateTips() {
    for (int c = Column::ColUnt; c <= Column::ColWage; ++c)
        editor(c)->setToolTip(m_current >= 0 ? m_model->index(m_current, c).data(Qt::ToolTipRole).toString()
                                             : QString());
}

// ---- keys and focus ------------------------------------------------------------------

void CellEditors::focusEditor(int column) {
    QWidget *e = editor(column);
    if (!e || e->isHidden())
        return;
    e->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(e))
        line->selectAll();
    else
        m_cbbUnt->lineEdit()->selectAll();
}

bool CellEditors::stepRow(int delta) {
    if (m_current < 0)
        return false;
    const int target = m_current + delta;
    if (target < 0 || target >= m_model->rowCount())
        return false;
    commit();
    selectOnly(target);
    m_current = target;
    m_grid->scrollTo(m_model->index(target, 0));
    actShowEdtExecute();
    // Typing goes on in the column the user chose, also after a fixed-wage row
    // had to send the focus elsewhere; its text is ready to be typed over.
    const int column = editorColumn(QApplication::focusWidget());
    const int home = m_homeColumn >= 0 ? m_homeColumn : column;
    if (home >= 0 && !editor(home)->isHidden())
        focusEditor(home);
    else if (home == Column::ColPrice || home == Column::ColQuantity)
        park(); // a fixed wage: the next number typed is no day wage of his
    else
        focusEditor(column);
    return true;
}

int CellEditors::shownEditor(int column, int step) const {
    for (int c = column + step; c >= Column::ColUnt && c <= Column::ColWage; c += step) {
        if (!editor(c)->isHidden())
            return c;
    }
    return column;
}

void CellEditors::park() {
    // Not a leaving: the editors stay open over their row.
    m_inExit = true;
    m_grid->setFocus();
    m_inExit = false;
}

bool CellEditors::parked() const {
    return isOpen() && m_current >= 0 && m_homeColumn >= 0 && editor(m_homeColumn)->isHidden() && m_grid->hasFocus();
}

bool CellEditors::parkedKey(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        stepRow(1);
        return true;
    case Qt::Key_Up:
        stepRow(-1);
        return true;
    case Qt::Key_Left:
        focusEditor(Column::ColUnt);
        return true;
    case Qt::Key_Right:
        focusEditor(Column::ColWage);
        return true;
    case Qt::Key_Escape:
        actEdtExitFocExecute();
        return true;
    default:
        // A number typed for a unit price or quantity the row has none of.
        return !event->text().isEmpty();
    }
}

void CellEditors::backToRefused() {
    focusEditor(m_homeColumn >= 0 && !editor(m_homeColumn)->isHidden() ? m_homeColumn : int(Column::ColUnt));
}

bool CellEditors::editorKey(int column, QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control)
        return false;
    // After any key in an editor exactly the edited row is selected.
    selectOnly(m_current);
    switch (key) {
    case Qt::Key_Left:
        if (column == Column::ColUnt)
            return false;
        // Over the hidden editors of a fixed wage to the next one shown.
        focusEditor(shownEditor(column, -1));
        return true;
    case Qt::Key_Right:
        if (column == Column::ColWage)
            return false;
        focusEditor(shownEditor(column, 1));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Down opens the choice list, an explicit choice.
        if (column == Column::ColUnt && key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))
            return false;
        // On the first or last row the key is spent all the same: left to the
        // combo box it would pick another billing method.
        stepRow(key == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Not used by the editors; the combo box would pick another billing method.
        return true;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // Every character counts as an edit, taken or refused.
    m_model->sheet().markUnsaved();
    const char16_t c = text.at(0).unicode();
    if (c == 27) {
        // Esc leaves every editor alike, the day wage's too: the grid takes the row.
        m_grid->setFocus();
        return true;
    }
    if (c == '\r' || c == '\n') {
        // On the last row the row is taken and its text is ready to be typed over.
        if (!stepRow(1)) {
            commit();
            focusEditor(column);
        }
        return true;
    }
    return false;
}

bool CellEditors::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_grid->viewport()) {
        // Keys an editor did not use travel up to the grid; they stop here.
        return event->type() == QEvent::KeyPress;
    }
    const int column = editorColumn(watched);
    if (column < 0)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_passed.contains(QKeySequence(key->keyCombination()))) {
            // Not the editor's: the page's command of that key runs.
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        bool consumed = false;
        guarded(m_ctx.mainWindow, [&] { consumed = editorKey(column, static_cast<QKeyEvent *>(event)); });
        return consumed;
    }
    case QEvent::FocusIn:
        if (!m_laying) {
            m_homeColumn = column;
            m_lastColumn = column;
        }
        break;
    case QEvent::Wheel:
        // A wheel turn over an editor scrolls the grid instead of choosing another
        // billing method; the editors stay over their row.
        if (watched != m_cbbUnt->view()) {
            const auto *w = static_cast<QWheelEvent *>(event);
            QWheelEvent scroll(m_grid->viewport()->mapFromGlobal(w->globalPosition()), w->globalPosition(),
                               w->pixelDelta(), w->angleDelta(), w->buttons(), w->modifiers(), w->phase(),
                               w->inverted(), w->source());
            QApplication::sendEvent(m_grid->viewport(), &scroll);
            if (m_current >= 0) {
                const int top = m_grid->visualRect(m_model->index(m_current, Column::ColNo)).top();
                for (int c = Column::ColUnt; c <= Column::ColWage; ++c)
                    editor(c)->move(editor(c)->x(), top);
            }
            return true;
        }
        break;
    case QEvent::InputMethod:
        if (!static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
            m_model->sheet().markUnsaved();
        break;
    case QEvent::FocusOut: {
        // A menu or the choice list opening, or another window, is no exit.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *now = QApplication::focusWidget();
        const bool toPopup = now && now->window()->windowType() == Qt::Popup;
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !toPopup &&
            !guarded(m_ctx.mainWindow, [this] { actEdtExitFocExecute(); }))
            m_refusalShownFor = QApplication::focusWidget();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
