#pragma once

#include <QDate>
#include <QString>

// The three ways a date is written: the day text stored in the file (2012-05-24),
// the short date text shown to the user (2012/5/24) and the day key (20120524).
namespace DateText {
QString dayText(const QDate &d);
QString shortText(const QDate &d);
int dayKey(const QDate &d);
// Reads a stored day text (also tolerates a time part after the date).
QDate fromDayText(const QString &text);
// "2012.5.1" as used in report titles.
QString dottedText(const QDate &d);
} // namespace DateText
