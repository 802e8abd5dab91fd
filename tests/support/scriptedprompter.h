#pragma once

#include "widgets/prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QVariant>

// Answers message boxes and file dialogs from a queue and records every one shown.
// A question or dialog without a queued answer is recorded as unexpected and
// answered Cancel / "" so that no test ever blocks.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "question", "notice", "error", "validation", "save", "open", "date", "text"
        QString text;
        QString title;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    ScriptedPrompter();           // installs itself
    ~ScriptedPrompter() override; // puts the real boxes back

    void answer(QMessageBox::StandardButton b) { m_answers.enqueue(QVariant::fromValue(int(b))); }
    void answerFile(const QString &path) { m_answers.enqueue(QVariant(path)); }
    void answerDate(const QDate &date) { m_answers.enqueue(QVariant(date)); }
    // The text typed into askText and confirmed; nothing: cancelled.
    void answerText(const std::optional<QString> &text) { m_answers.enqueue(QVariant::fromValue(TextAnswer{text})); }

    QList<Shown> shown;
    int unexpected = 0;
    QStringList texts(const QString &kind = QString()) const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    int pending() const { return int(m_answers.size()); }
    void clear() {
        shown.clear();
        unexpected = 0;
        m_answers.clear();
    }

    QMessageBox::StandardButton question(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton, const QString &title) override;
    void notice(QWidget *parent, const QString &text) override;
    void error(QWidget *parent, const QString &text) override;
    void validation(QWidget *parent, const QString &text) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &suggested = QString()) override;
    // The names the save dialogs were opened with, in order.
    QStringList suggestedNames;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    QDate pickDate(QWidget *parent, const QString &title, const QString &text, const QDate &initial) override;
    // Answered from the queue like a question; shown as kind "review" with its plain text.
    QMessageBox::StandardButton review(QWidget *parent, const Review &review) override;
    // The reviews shown, whole, in order.
    QList<Review> reviews;
    std::optional<QString> askText(QWidget *parent, const QString &title, const QString &text) override;

    struct TextAnswer {
        std::optional<QString> text;
    };

private:
    QQueue<QVariant> m_answers;
};

Q_DECLARE_METATYPE(ScriptedPrompter::TextAnswer)
