#pragma once

#include <QDateTimeEdit>

// A date picker that takes a date typed in full ("2025/3/4", also with "-" or
// "."), year included, wherever the caret stood and whatever was selected: the
// picker alone edits one section at a time, so typed over its text a date kept
// the old year or lost its day. Typing a single section works as before.
class DateField : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

    // The date a text typed in full denotes; invalid when it is none.
    static QDate typedDate(const QString &typed);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QString m_typed; // the digits and separators typed since the last other key
};
