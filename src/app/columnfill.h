#pragma once

class QAbstractItemView;
class QHeaderView;

// The columns of a list keep their widths as set when the list is narrow; when
// the list is wider than their sum (a maximised window) they grow in proportion
// and share the room instead of leaving it empty on the right. Widths the user
// drags are kept until the list is resized again.
namespace ColumnFill {
// Takes the header's present section sizes as the least widths.
void install(QAbstractItemView *view, QHeaderView *header);
} // namespace ColumnFill
