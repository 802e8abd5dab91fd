#pragma once

#include <QChar>
#include <QString>

namespace NumFilter {
// isNum: may character k be typed into a number edit whose text is `text`, with
// the selection [selStart, selStart + selLength) (length 0: the caret at selStart)?
// Only Backspace, "." and digits; no "." at the start or twice; no "0" in front of
// existing digits; no second "0" after a leading "0" without a point.
bool isNum(const QString &text, int selStart, int selLength, QChar k);
// What typing `insert` character by character at the caret gives, each character
// through isNum (used for pasted text). Returns the new text and caret position.
QString filteredInsert(const QString &text, int selStart, int selLength, const QString &insert, int *caret);
// Full-width digits and the full-width point (as an input method types them) in
// their ASCII forms; every other character as it is.
QString asciiDigits(const QString &text);
// Text put in at once (pasted, dropped, committed by an input method) is taken
// whole or not at all: with its full-width digits made ASCII and surrounding
// blanks dropped, every character must pass isNum in turn. On success *result
// and *caret hold the new text and caret position.
bool wholeInsert(const QString &text, int selStart, int selLength, const QString &insert, QString *result, int *caret);
// Is text one the filter could have produced: digits with at most one point
// (empty and a lone point included) denoting a finite number?
bool isNumberText(const QString &text);
// Why a number typed as `what` (单价, 今日工资, 金额 ...) cannot be kept: it lies
// beyond what an amount holds (about ±9.2 million million). "" when it can.
QString rangeRefusal(const QString &what, const QString &text);
// The same for the day wage a unit price and a quantity give.
QString productRefusal(const QString &price, const QString &quantity);
} // namespace NumFilter
