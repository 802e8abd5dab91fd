#pragma once

#include <QLabel>

// A label placed on a strip that may be narrower than the label: it draws what
// fits of its text and ends a cut text in "…", never a stray half word. text()
// and the accessible name stay the whole text; so does the tooltip. Wrapping, it
// breaks the text into lines and cuts only what the last line cannot hold.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setFullText(const QString &text);
    void setWrapping(bool wrapping);
    // The height the whole text needs in lines of this width.
    int wrappedHeight(int width) const;
    // What the label draws at its present size and place.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int room() const;
    bool m_wrapping = false;
};
