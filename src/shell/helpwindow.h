#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The program's own help window: the Chinese manual (HTML pages with pictures)
// in a browser with back, forward and contents buttons. An open one is found by
// its title, so a second click on help closes it and opens a fresh one.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static QString title(); // "Quillfen帮助及视频"
    // The manual's folder: "help" beside the program (a build folder), else
    // share/quillfen/help of the installed copy; empty when neither holds it.
    static QString manualDir();
    // The first page of the manual, or empty when there is no manual.
    static QString firstPage();
    // Closes every top-level window titled title(); opens the manual in a new one.
    // Returns the new window, or nullptr when the manual is missing.
    static HelpWindow *reopen(QWidget *owner);

    explicit HelpWindow(const QString &page, QWidget *owner = nullptr);
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};
