#pragma once

class QAbstractItemView;
class QHeaderView;
template <typename T> class QList;

// The columns of a list keep the widths they have when the list is first shown;
// what a wider window (maximised) adds to the list is shared among them in
// proportion to those widths, instead of staying empty on the right. Widths
// the user drags are kept until the list is resized again.
namespace ColumnFill {
// Takes the header's present section sizes as the widths to grow from.
void install(QAbstractItemView *view, QHeaderView *header);
// New widths to grow from (texts that need more room), applied at once.
void setLeastWidths(QAbstractItemView *view, const QList<int> &widths);
} // namespace ColumnFill
