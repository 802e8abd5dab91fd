#include "widgets/columnfill.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QList>

namespace {

class Filler : public QObject {
public:
    Filler(QAbstractItemView *view, QHeaderView *header) : QObject(view), m_view(view), m_header(header) {
        setObjectName(QStringLiteral("columnFill"));
        for (int c = 0; c < header->count(); ++c)
            m_least << header->sectionSize(c);
        view->viewport()->installEventFilter(this);
    }

    void setLeast(const QList<int> &widths) {
        // The list may have gained or lost columns (net pay): the widths are for the columns it has.
        if (widths.size() != m_header->count() || widths == m_least)
            return;
        m_least = widths;
        for (int c = 0; c < m_least.size(); ++c)
            if (!(m_header->stretchLastSection() && c == m_least.size() - 1))
                m_header->resizeSection(c, m_least[c]);
        fill();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_view->viewport() && event->type() == QEvent::Resize)
            fill();
        return QObject::eventFilter(watched, event);
    }

private:
    void fill() {
        const int room = m_view->viewport()->width();
        // The width at the first showing is what the columns were made for.
        if (m_firstRoom < 0) {
            // Until the view is shown, its width says nothing about the room the columns will get.
            if (!m_view->isVisible())
                return;
            m_firstRoom = room;
        }
        int least = 0;
        for (int w : std::as_const(m_least))
            least += w;
        // Guards the division below, and skips a header whose column count has changed.
        if (least <= 0 || m_least.size() != m_header->count())
            return;
        // A stretched last section takes the added room by itself.
        const int count = static_cast<int>(m_least.size()) - (m_header->stretchLastSection() ? 1 : 0);
        const int added = qMax(0, room - qMax(m_firstRoom, least));
        int given = 0;
        // Without a stretched section, least widths 40, 60 and 100 and a first room of 200, a room
        // of 301 adds 101: the columns get 20, 30 and the remaining 51.
        for (int c = 0; c < count; ++c) {
            // The last one takes what the rounding left over.
            const int extra = c == count - 1 ? added - given : added * m_least[c] / least;
            m_header->resizeSection(c, m_least[c] + extra);
            given += extra;
        }
    }

    QAbstractItemView *m_view;
    QHeaderView *m_header;
    QList<int> m_least;
    int m_firstRoom = -1;
};

} // namespace

void ColumnFill::install(QAbstractItemView *view, QHeaderView *header) {
    new Filler(view, header);
}

void ColumnFill::setLeastWidths(QAbstractItemView *view, const QList<int> &widths) {
    // Finds the Filler by the name its constructor sets, so no other direct child of the view may
    // use that name. Without install() nothing happens.
    if (auto *filler =
            static_cast<Filler *>(view->findChild<QObject *>(QStringLiteral("columnFill"), Qt::FindDirectChildrenOnly)))
        filler->setLeast(widths);
}
