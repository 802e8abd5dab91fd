#pragma once

#include <QLabel>

// A one-line label placed on a strip that may be narrower than the label: it
// draws what fits of its text and ends a cut text in "…", never a stray half
// word. text() and the accessible name stay the whole text; so does the tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setFullText(const QString &text);
    // What the label draws at its present size and place.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
