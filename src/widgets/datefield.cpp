/*
 * Keeps a record of the digits and separators typed, beside the base class's own section editing,
 * and sets the whole date once that record reads as year, month and day. Another key, a focus
 * change or a mouse press empties the record.
 */
#include "widgets/datefield.h"

#include <QKeyEvent>
#include <QRegularExpression>

QDate DateField::typedDate(const QString &typed) {
    static const QRegularExpression full(QStringLiteral("^(\\d{4})[/.-](\\d{1,2})[/.-](\\d{1,2})$"));
    const QRegularExpressionMatch m = full.match(typed);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

void DateField::keyPressEvent(QKeyEvent *e) {
    const QString text = e->text();
    const bool datePart = text.size() == 1 && (text.at(0).isDigit() || QStringLiteral("/-.").contains(text.at(0)));
    if (!datePart)
        m_typed.clear();
    else
        m_typed += text;
    QDateTimeEdit::keyPressEvent(e);
    // The sections have taken the keys their way; a whole date typed wins.
    const QDate date = typedDate(m_typed);
    // The test runs after each key: typing 2025/3/14 sets 1 March at the first 1 and 14 March at
    // the 4. Month 13 gives an invalid date and changes nothing.
    if (date.isValid() && date >= minimumDate() && date <= maximumDate() && date != this->date())
        setDate(date);
}

void DateField::focusInEvent(QFocusEvent *e) {
    m_typed.clear();
    QDateTimeEdit::focusInEvent(e);
}

void DateField::focusOutEvent(QFocusEvent *e) {
    m_typed.clear();
    QDateTimeEdit::focusOutEvent(e);
}

void DateField::mousePressEvent(QMouseEvent *e) {
    m_typed.clear();
    QDateTimeEdit::mousePressEvent(e);
}
