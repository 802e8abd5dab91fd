/*
 * Widens the columns of a list in proportion each time its viewport is resized. The section sizes
 * found at install are the base for every later calculation, so install belongs after the columns
 * exist and have their widths. If the number of sections changes afterwards, the widths are left
 * alone.
 */
#include "app/columnfill.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QList>

namespace {

class Filler : public QObject {
public:
    Filler(QAbstractItemView *view, QHeaderView *header) : QObject(view), m_view(view), m_header(header) {
        for (int c = 0; c < header->count(); ++c)
            m_least << header->sectionSize(c);
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_view->viewport() && event->type() == QEvent::Resize)
            fill();
        return QObject::eventFilter(watched, event);
    }

private:
    void fill() {
        int least = 0;
        for (int w : std::as_const(m_least))
            least += w;
        const int room = m_view->viewport()->width();
        // Also keeps the division below from running with a sum of zero.
        if (least <= 0 || m_least.size() != m_header->count())
            return;
        // A stretched last section takes the rest by itself.
        const int count = static_cast<int>(m_least.size()) - (m_header->stretchLastSection() ? 1 : 0);
        int given = 0;
        // With least widths 100, 50, 50 and a room of 301, the first two get 150 and 75 after
        // integer division, and the last takes the remaining 76.
        for (int c = 0; c < count; ++c) {
            // Widths below the least keep the least: the list scrolls sideways.
            const int w = room > least ? m_least[c] * room / least : m_least[c];
            // The last one takes what rounding left over.
            m_header->resizeSection(c, c == count - 1 && room > least && !m_header->stretchLastSection()
                                           ? qMax(m_least[c], room - given)
                                           : w);
            given += w;
        }
    }

    QAbstractItemView *m_view;
    QHeaderView *m_header;
    QList<int> m_least;
};

} // namespace

void ColumnFill::install(QAbstractItemView *view, QHeaderView *header) {
    // The view is the filler's QObject parent and deletes it.
    new Filler(view, header);
}
