#pragma once

#include <QDate>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Every message box and file dialog of the program goes through the installed
// Prompter, so tests can answer them from a script instead of blocking.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A table of figures in a review: text cells under their headers.
    struct ReviewTable {
        QString caption; // the line above it
        QString name;    // what a screen reader calls it
        QStringList headers;
        QList<QStringList> rows;
        QList<int> figureColumns; // right-aligned
        bool totalRow = false;    // the last row sums the others: shown bold
    };
    // A question over figures the user checks against their own before saying
    // yes (what a converted file holds, say): the text, the tables, then the
    // question beside the buttons. Esc answers escapeButton.
    struct Review {
        QString title;
        QString text;
        QList<ReviewTable> tables;
        QString question;
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        QMessageBox::StandardButton defaultButton = QMessageBox::No;
        QMessageBox::StandardButton escapeButton = QMessageBox::No;
        // All of it as lines of text, a table's cells joined by " | ".
        QString plainText() const;
    };

    // A question box: empty title unless one is given, question icon.
    virtual QMessageBox::StandardButton question(QWidget *parent, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                 const QString &title = QString()) = 0;
    // Completion notice: title "Quillfen", no icon, OK.
    virtual void notice(QWidget *parent, const QString &text) = 0;
    // Error box: title "Quillfen", error icon, OK.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // Validation message of a dialog: empty title, question icon, OK.
    virtual void validation(QWidget *parent, const QString &text) = 0;
    // File dialogs; an empty result means cancelled. `suggested` is the name (or
    // path) the save dialog starts with.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &suggested = QString()) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &filter) = 0;
    // A date asked for with a calendar; an invalid date means cancelled.
    virtual QDate pickDate(QWidget *parent, const QString &title, const QString &text, const QDate &initial) = 0;
    // A review window (a dialog with the tables); returns the button chosen.
    virtual QMessageBox::StandardButton review(QWidget *parent, const Review &review) = 0;
    // A line of text asked for under the text, with OK and Cancel; nothing when cancelled.
    virtual std::optional<QString> askText(QWidget *parent, const QString &title, const QString &text) = 0;

    static Prompter &get();
    // Takes no ownership; nullptr puts the real message boxes back.
    static void install(Prompter *p);
};

// The real thing: QMessageBox and QFileDialog.
class WidgetPrompter : public Prompter {
public:
    QMessageBox::StandardButton question(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton, const QString &title) override;
    void notice(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    void validation(QWidget *parent, const QString &text) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &suggested = QString()) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    QDate pickDate(QWidget *parent, const QString &title, const QString &text, const QDate &initial) override;
    QMessageBox::StandardButton review(QWidget *parent, const Review &review) override;
    std::optional<QString> askText(QWidget *parent, const QString &title, const QString &text) override;

    // What a box shows of a text: a long one is cut to its first lines, with the
    // whole text behind the box's details button.
    struct BoxText {
        QString text;
        QString details; // empty: nothing cut
    };
    static BoxText boxText(const QString &text);
    // The title a box is given for the title asked for.
    static QString shownTitle(const QString &title);
};
