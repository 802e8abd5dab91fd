#pragma once

#include <QString>
#include <QStringList>

// The input checks of the two staff dialogs, decided without the dialogs.
namespace StaffChecks {

// The employee dialog refuses an empty name (a name of spaces is a name).
// Returns the message to show, or an empty text when the name is fine.
QString workerName(const QString &name);

struct Refusal {
    int row = -1; // the row to select; -1 when the names are fine
    QString text;
};
// The job-type dialog's rows, from the top: an empty row is refused with
// "不要留空行"; otherwise the first later row with the same name (exact,
// case-sensitive, untrimmed) is refused with "名称重复".
Refusal jobTypeNames(const QStringList &names);

} // namespace StaffChecks
