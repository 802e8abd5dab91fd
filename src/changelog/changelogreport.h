#pragma once

#include "data/changelog.h"
#include "report/reportdoc.h"

#include <QDate>
#include <QStringList>

// The change log as the window lists it and as it is printed: one line per
// entry, and under it one line per value with its text before and after.
namespace ChangeLogReport {

enum Column { Time, Desk, User, Action, Worker, Day, Row, Field, Before, After, Note, ColumnCount };
QStringList headers();

// An entry's line: its time in local time, who, what, and where one value
// changed that value; where several changed, their names.
QStringList entryTexts(const ChangeLog::Stored &s);
// A value's line: only the name and the texts before and after.
QStringList fieldTexts(const ChangeLog::Field &f);
// The names of the changed values of an entry ("工作量、今日工资"; more than
// three: the first two and how many in all; "（新增）" or "（删除）" for a
// row added or removed whole).
QString changedNames(const ChangeLog::Entry &e);

// What a filter shows, for the title line: "2026/3/1 至 2026/3/31　员工：张三　共 12 条".
QString filterText(const ChangeLog::Filter &f, const QString &workerName, qint64 count);

Report::PageSpec defaultSpec(); // A4 landscape
// Every entry on a line of its own, what it changed (名称 前 → 后) in one
// column beside it (the values that stayed as they were show in the window
// only), the column titles on every page.
Report::Document build(const QList<ChangeLog::Stored> &entries, const QString &filter, const QDate &today,
                       const Report::PageSpec &spec = defaultSpec());

} // namespace ChangeLogReport
