/*
 * Stands in for the message boxes and file dialogs of a test. A call first appends what would have
 * been shown to `shown`, then, if it needs a reply, looks at the head of the one queue shared by
 * all reply types. A head of the wrong type stays queued, so answers must be queued in the order
 * the program asks. Such a call counts in `unexpected` and returns its cancelling value at once.
 */
#include "scriptedprompter.h"

#include <QDebug>

ScriptedPrompter::ScriptedPrompter() {
    Prompter::install(this);
}

// Passes nullptr whatever was installed before, so an outer prompter is not put back when an inner
// one ends.
ScriptedPrompter::~ScriptedPrompter() {
    Prompter::install(nullptr);
}

QStringList ScriptedPrompter::texts(const QString &kind) const {
    QStringList out;
    for (const Shown &s : shown)
        if (kind.isEmpty() || s.kind == kind)
            out << s.text;
    return out;
}

QMessageBox::StandardButton ScriptedPrompter::question(QWidget *, const QString &text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton,
                                                       const QString &title) {
    shown.append({QStringLiteral("question"), text, title, buttons, defaultButton});
    // answer() stores a button as int, so the Int type marks a button reply; a queued path or date
    // is not taken here and still counts in pending().
    if (m_answers.isEmpty() || m_answers.head().typeId() != QMetaType::Int) {
        ++unexpected;
        qWarning() << "unanswered question:" << text;
        return QMessageBox::Cancel;
    }
    return static_cast<QMessageBox::StandardButton>(m_answers.dequeue().toInt());
}

void ScriptedPrompter::notice(QWidget *, const QString &text) {
    shown.append({QStringLiteral("notice"), text, QStringLiteral("Quillfen"), QMessageBox::Ok});
}

void ScriptedPrompter::error(QWidget *, const QString &text) {
    shown.append({QStringLiteral("error"), text, QStringLiteral("Quillfen"), QMessageBox::Ok});
}

void ScriptedPrompter::validation(QWidget *, const QString &text) {
    shown.append({QStringLiteral("validation"), text, QString(), QMessageBox::Ok});
}

QString ScriptedPrompter::saveFileName(QWidget *, const QString &caption, const QString &filter,
                                       const QString &suggested) {
    shown.append({QStringLiteral("save"), filter, caption, {}});
    // Recorded before the queue is checked, so the suggestion is kept even when the dialog goes
    // unanswered.
    suggestedNames.append(suggested);
    if (m_answers.isEmpty() || m_answers.head().typeId() != QMetaType::QString) {
        ++unexpected;
        return QString();
    }
    return m_answers.dequeue().toString();
}

QString ScriptedPrompter::openFileName(QWidget *, const QString &caption, const QString &filter) {
    shown.append({QStringLiteral("open"), filter, caption, {}});
    if (m_answers.isEmpty() || m_answers.head().typeId() != QMetaType::QString) {
        ++unexpected;
        return QString();
    }
    return m_answers.dequeue().toString();
}

QDate ScriptedPrompter::pickDate(QWidget *, const QString &title, const QString &text, const QDate &) {
    shown.append({QStringLiteral("date"), text, title, {}});
    if (m_answers.isEmpty() || m_answers.head().typeId() != QMetaType::QDate) {
        ++unexpected;
        return QDate();
    }
    return m_answers.dequeue().toDate();
}

std::optional<QString> ScriptedPrompter::askText(QWidget *, const QString &title, const QString &text) {
    shown.append({QStringLiteral("text"), text, title, {}});
    // The exact type is compared because a plain QString from answerFile() must not pass as typed
    // text. A queued nullopt gives the same result as no answer, but does not raise `unexpected`.
    if (m_answers.isEmpty() || !m_answers.head().canConvert<TextAnswer>() ||
        m_answers.head().metaType() != QMetaType::fromType<TextAnswer>()) {
        ++unexpected;
        qWarning() << "unanswered text question:" << text;
        return std::nullopt;
    }
    return m_answers.dequeue().value<TextAnswer>().text;
}

QMessageBox::StandardButton ScriptedPrompter::review(QWidget *, const Review &review) {
    shown.append({QStringLiteral("review"), review.plainText(), review.title, review.buttons, review.defaultButton});
    reviews.append(review);
    if (m_answers.isEmpty() || m_answers.head().typeId() != QMetaType::Int) {
        ++unexpected;
        qWarning() << "unanswered review:" << review.text;
        // Unlike question(), which falls back to Cancel, the fallback comes from the review
        // itself.
        return review.escapeButton;
    }
    return static_cast<QMessageBox::StandardButton>(m_answers.dequeue().toInt());
}
