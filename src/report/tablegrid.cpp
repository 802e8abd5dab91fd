#include "report/tablegrid.h"

#include <algorithm>
#include <cmath>

namespace Report {

namespace {

constexpr double kSame = 0.05; // mm: edges closer than this are one edge

// The width a loose text needs in another program, whose fonts run a little wider.
double neededWidthMm(const Box &b) {
    double widest = 0;
    for (const QString &line : b.text.split(QLatin1Char('\n')))
        widest = std::max(widest, textWidthMm(b.qfont(), line));
    return widest / 0.95 + 2 * b.gapX;
}

QList<double> distinctEdges(QList<double> v) {
    std::sort(v.begin(), v.end());
    QList<double> out;
    for (double x : v)
        if (out.isEmpty() || x - out.last() > kSame)
            out << x;
    return out;
}

int nearest(const QList<double> &edges, double x, int from = 0) {
    int best = std::min(from, int(edges.size()) - 1);
    for (int i = best; i < edges.size(); ++i)
        if (std::fabs(edges[i] - x) < std::fabs(edges[best] - x))
            best = i;
    return best;
}

// Snaps [a, b] to edge indexes, at least one interval wide.
std::pair<int, int> span(const QList<double> &edges, double a, double b) {
    int i = nearest(edges, a);
    if (i >= edges.size() - 1)
        i = int(edges.size()) - 2;
    int j = nearest(edges, b, i + 1);
    if (j <= i)
        j = i + 1;
    return {i, j};
}

GridPage layoutPage(const Page &page, const QList<double> &xEdges) {
    GridPage out;
    QList<double> ys;
    QList<const Box *> boxes;
    for (const Box &b : page.boxes) {
        if (b.behind)
            continue;
        ys << b.rect.top() << b.rect.bottom();
        boxes << &b;
    }
    const QList<double> yEdges = distinctEdges(ys);
    const int rows = std::max<int>(0, int(yEdges.size()) - 1);
    const int cols = int(xEdges.size()) - 1;
    for (int r = 0; r < rows; ++r)
        out.rowHeights << yEdges[r + 1] - yEdges[r];
    out.shading = QList<QList<QColor>>(rows, QList<QColor>(cols));
    if (rows == 0)
        return out;

    // Framed cells first: they define the table, the loose boxes fit around them.
    std::stable_partition(boxes.begin(), boxes.end(), [](const Box *b) { return b->frame; });
    QList<QList<bool>> used(rows, QList<bool>(cols, false));
    auto rowFree = [&](int r, int c0, int c1) {
        for (int c = c0; c < c1; ++c)
            if (used[r][c])
                return false;
        return true;
    };
    for (const Box *b : boxes) {
        auto [c0, c1] = span(xEdges, b->rect.left(), b->rect.right());
        const auto [r0, r1] = span(yEdges, b->rect.top(), b->rect.bottom());
        // Where boxes overlap, the later one keeps its first run of free rows.
        int a = r0;
        while (a < r1 && !rowFree(a, c0, c1))
            ++a;
        int e = a;
        while (e < r1 && rowFree(e, c0, c1))
            ++e;
        if (a == e)
            continue;
        // A loose text (the print date over a narrow table) snapped to columns
        // narrower than itself takes free columns beside them, on the side it
        // runs over first, rather than lose its end.
        if (!b->frame && !b->text.isEmpty()) {
            const double need = neededWidthMm(*b);
            auto colFree = [&](int c) {
                for (int r = a; r < e; ++r)
                    if (used[r][c])
                        return false;
                return true;
            };
            const bool leftFirst = b->align & Qt::AlignRight;
            while (xEdges[c1] - xEdges[c0] < need) {
                const bool canLeft = c0 > 0 && colFree(c0 - 1);
                const bool canRight = c1 < cols && colFree(c1);
                if (canLeft && (leftFirst || !canRight))
                    --c0;
                else if (canRight)
                    ++c1;
                else
                    break;
            }
        }
        for (int r = a; r < e; ++r)
            for (int c = c0; c < c1; ++c)
                used[r][c] = true;
        out.cells << GridCell{a, c0, e - a, c1 - c0, b};
    }

    for (const Box &b : page.boxes) {
        if (!b.behind || !b.fill.isValid())
            continue;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const QPointF centre((xEdges[c] + xEdges[c + 1]) / 2, (yEdges[r] + yEdges[r + 1]) / 2);
                if (b.rect.contains(centre))
                    out.shading[r][c] = b.fill;
            }
    }
    std::sort(out.cells.begin(), out.cells.end(),
              [](const GridCell &x, const GridCell &y) { return x.row != y.row ? x.row < y.row : x.col < y.col; });
    return out;
}

} // namespace

Grid buildGrid(const Document &doc) {
    QList<double> xs{0, doc.spec.contentWidth()};
    for (const Page &p : doc.pages)
        for (const Box &b : p.boxes)
            if (b.frame && !b.behind)
                xs << b.rect.left() << b.rect.right();
    const QList<double> xEdges = distinctEdges(xs);
    Grid g;
    for (int i = 0; i + 1 < xEdges.size(); ++i)
        g.colWidths << xEdges[i + 1] - xEdges[i];
    for (const Page &p : doc.pages)
        g.pages << layoutPage(p, xEdges);
    return g;
}

} // namespace Report
