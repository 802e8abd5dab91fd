/*
 * Asks the user things through modal Qt dialogs and holds the pointer that decides which Prompter
 * callers get: the installed one or, with none installed, the built-in WidgetPrompter. The message
 * boxes all go through runBox, which shortens long text and fills an empty title. The date, text
 * and review prompts build their own dialog on the stack and block in exec() until it closes.
 * Review::plainText() turns the same review data into text without showing a window.
 */
#include "widgets/prompter.h"

#include "widgets/datefield.h"
#include "widgets/reviewdialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
WidgetPrompter g_widgetPrompter;
// Not owned, so an installed prompter must stay alive until install() is called with another one
// or with nullptr.
Prompter *g_prompter = nullptr;

QMessageBox::StandardButton runBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    const WidgetPrompter::BoxText shown = WidgetPrompter::boxText(text);
    QMessageBox box(icon, WidgetPrompter::shownTitle(title), shown.text, buttons, parent);
    // A long report (a file check's findings, say) would push the buttons off the screen.
    if (!shown.details.isEmpty())
        box.setDetailedText(shown.details);
    // With NoButton the choice of default is left to QMessageBox.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

QString WidgetPrompter::shownTitle(const QString &title) {
    // X11 puts the application's name in place of an empty title; one blank shows nothing.
    return title.isEmpty() ? QStringLiteral(" ") : title;
}

// Text of at most 12 lines and 1200 characters passes unchanged, with empty details. Otherwise the
// first 10 lines are kept, cut at 1200 characters if still longer, and a closing line gives the
// full line count. A text of 30 short lines shows 10 of them and the count 30; a single line of
// 5000 characters shows its first 1200, an ellipsis and the count 1.
WidgetPrompter::BoxText WidgetPrompter::boxText(const QString &text) {
    constexpr int kMaxLines = 12;
    constexpr int kMaxChars = 1200;
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= kMaxLines && text.size() <= kMaxChars)
        return {text, QString()};
    QString head = lines.mid(0, kMaxLines - 2).join(QLatin1Char('\n'));
    if (head.size() > kMaxChars)
        head = head.left(kMaxChars) + QStringLiteral("……");
    return {head + QStringLiteral("\n……（共 %1 行，全文见详细信息）").arg(lines.size()), text};
}

Prompter &Prompter::get() {
    return g_prompter ? *g_prompter : g_widgetPrompter;
}

void Prompter::install(Prompter *p) {
    g_prompter = p;
}

QMessageBox::StandardButton WidgetPrompter::question(QWidget *parent, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton, const QString &title) {
    return runBox(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}

void WidgetPrompter::notice(QWidget *parent, const QString &text) {
    runBox(parent, QMessageBox::NoIcon, QStringLiteral("Quillfen"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetPrompter::error(QWidget *parent, const QString &text) {
    runBox(parent, QMessageBox::Critical, QStringLiteral("Quillfen"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetPrompter::validation(QWidget *parent, const QString &text) {
    runBox(parent, QMessageBox::Question, QString(), text, QMessageBox::Ok, QMessageBox::Ok);
}

QString WidgetPrompter::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                     const QString &suggested) {
    // The dialog asks nothing about overwriting: the caller decides.
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

QString WidgetPrompter::openFileName(QWidget *parent, const QString &caption, const QString &filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QDate WidgetPrompter::pickDate(QWidget *parent, const QString &title, const QString &text, const QDate &initial) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(text, &dialog));
    auto *edit = new DateField(initial.startOfDay(), &dialog);
    edit->setObjectName(QStringLiteral("dateEdit"));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Esc and closing the window reject the dialog, so they give the invalid date just as Cancel
    // does. The date is read before the stack dialog goes and takes its child edit with it.
    return dialog.exec() == QDialog::Accepted ? edit->date() : QDate();
}

std::optional<QString> WidgetPrompter::askText(QWidget *parent, const QString &title, const QString &text) {
    QDialog dialog(parent);
    dialog.setWindowTitle(shownTitle(title));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(text, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("textEdit"));
    edit->setMinimumWidth(320);
    label->setBuddy(edit);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancelling differs from an empty answer: OK on an empty line returns an optional that holds
    // an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

// The result of exec() is ignored because the dialog accepts on whichever button is clicked;
// answer() tells them apart, and stays at escapeButton when no button was clicked.
QMessageBox::StandardButton WidgetPrompter::review(QWidget *parent, const Review &review) {
    ReviewDialog dialog(review, parent);
    dialog.exec();
    return dialog.answer();
}

// Empty parts still add their line, so a table without a caption leaves a blank one. A row with
// the cells May and 120 becomes "May | 120".
QString Prompter::Review::plainText() const {
    QStringList lines{text};
    for (const ReviewTable &t : tables) {
        lines << t.caption << t.headers.join(QStringLiteral(" | "));
        for (const QStringList &row : t.rows)
            lines << row.join(QStringLiteral(" | "));
    }
    lines << question;
    return lines.join(QLatin1Char('\n'));
}
