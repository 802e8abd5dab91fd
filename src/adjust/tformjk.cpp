/*
 * Collects an amount and a note and writes them through JkStore, either as new entries or as a
 * change to one. openAdd or openModify loads the members and widgets for one opening, then
 * showOverMainWindow disables the main window and returns without waiting. btnOkClick checks the
 * input, stores it and reports through stored(). Part of the state lives in the widgets: the
 * window title selects the kind of write, and in add mode the type label decides the sign.
 */
#include "adjust/tformjk.h"

#include "adjust/jkstore.h"
#include "daily/numfilter.h"
#include "data/database.h"
#include "data/datetext.h"
#include "staff/staffstore.h"
#include "ui_tformjk.h"
#include "widgets/errorguard.h"
#include "widgets/numberedit.h"
#include "widgets/prompter.h"

namespace {
const QString kModify = QStringLiteral("修改");
const QString kNameLead = QStringLiteral("姓名:");
} // namespace

TFormJK::TFormJK(AppContext &ctx, QWidget *mainWindow)
    : QDialog(mainWindow), m_ctx(ctx), m_main(mainWindow), m_ui(std::make_unique<Ui::TFormJK>()) {
    // Window flags, fixed size and font come from the .ui file.
    m_ui->setupUi(this);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormJK::btnOkClick);
    connect(m_ui->btn2, &QPushButton::clicked, this, &TFormJK::btn2Click);
}

// Defined here because the unique_ptr needs the complete Ui::TFormJK to delete it, and the header
// only declares that type.
TFormJK::~TFormJK() = default;

bool TFormJK::isModifyMode() const {
    // The titles openAdd sets start with "添加", so they cannot equal this word. Rewording a title
    // can change which write OK performs.
    return windowTitle() == kModify;
}

NumberEdit *TFormJK::edtMoney() const {
    return m_ui->edtMoney;
}
QLineEdit *TFormJK::edtExpn() const {
    return m_ui->edtExpn;
}
QLabel *TFormJK::lblName() const {
    return m_ui->lblName;
}
QLabel *TFormJK::lblType() const {
    return m_ui->lblType;
}
QLabel *TFormJK::lblDate() const {
    return m_ui->lblDate;
}
QPushButton *TFormJK::btnOk() const {
    return m_ui->btnOk;
}
QPushButton *TFormJK::btn2() const {
    return m_ui->btn2;
}

void TFormJK::openAdd(bool penalty, const QList<int> &workerIds, const QStringList &names, const QString &dayText) {
    m_workerIds = workerIds;
    m_names = names;
    m_dayText = dayText;
    m_jkid = 0;
    const QString word = penalty ? JkRules::PenaltyText : JkRules::RewardText;
    setWindowTitle(QStringLiteral("添加") + word);
    QString name = kNameLead + names.value(0);
    // With three ids the label reads as the first name followed by "...等3人".
    if (workerIds.size() > 1)
        name += QStringLiteral("...等%1人").arg(workerIds.size());
    m_ui->lblName->setText(name);
    // The entries are booked on the day page's date, which may not be today.
    const QDate day = DateText::fromDayText(dayText);
    // Only the label gets the short form; m_dayText keeps the original text, and that is what
    // addBatch stores.
    m_ui->lblDate->setText(QStringLiteral("日期:") + (day.isValid() ? DateText::shortText(day) : dayText));
    // The bare word: OK reads it to decide the sign.
    m_ui->lblType->setText(word);
    m_ui->edtMoney->clear();
    m_ui->edtExpn->clear();
    showOverMainWindow();
}

void TFormJK::openModify(int jkid, const QString &name, const QString &kind, const QString &amountText,
                         const QString &expn, const QString &dateText, const std::optional<JkEntry> &shown) {
    m_workerIds.clear();
    m_dayText.clear();
    m_jkid = jkid;
    // JkStore::modify compares the employee and day of this copy with the stored row under the
    // table lock. Without a copy that comparison is skipped.
    m_shown = shown;
    setWindowTitle(kModify);
    m_ui->lblName->setText(kNameLead + name);
    m_ui->lblType->setText(QStringLiteral("类型:") + kind);
    m_ui->lblDate->setText(dateText.isEmpty() ? QString() : QStringLiteral("日期:") + dateText);
    m_ui->edtMoney->setText(amountText);
    m_ui->edtExpn->setText(expn);
    showOverMainWindow();
}

void TFormJK::showOverMainWindow() {
    // m_main is a QPointer and turns null if the main window is destroyed first.
    if (m_main) {
        const QWidget *top = m_main->window();
        // Centres on the outer frame of the top-level window: a frame centred at (960, 540) puts a
        // 300 by 200 dialog at (810, 440).
        move(top->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        m_main->setEnabled(false);
    }
    // A window keeps its own enabled state: switch it back on in case the
    // disabled owner took it along.
    setEnabled(true);
    show();
    raise();
    activateWindow();
    m_ui->edtMoney->setFocus();
}

void TFormJK::btnOkClick() {
    guarded(this, [this] {
        // A zero amount passes this check; text that is empty, a lone point or no finite number
        // does not.
        const std::optional<double> amount = JkRules::parseAmount(m_ui->edtMoney->text());
        if (!amount) {
            Prompter::get().validation(this, amountMissingText());
            m_ui->edtMoney->setFocus();
            return;
        }
        // Stored, it would make every settlement of the day fail.
        const QString beyond = NumFilter::rangeRefusal(QStringLiteral("金额"), m_ui->edtMoney->text().trimmed());
        if (!beyond.isEmpty()) {
            Prompter::get().validation(this, beyond);
            m_ui->edtMoney->setFocus();
            return;
        }
        if (!m_ctx.db)
            throw DbError(QStringLiteral("数据库没有打开。"));
        JkStore store(*m_ctx.db);
        if (isModifyMode()) {
            // The sign is kept as the edit shows it.
            store.modify(m_jkid, *amount, m_ui->edtExpn->text(), m_shown);
        } else {
            // Ids and names are paired by position, stopping at the shorter list. This runs before
            // addBatch, so if it throws, no entry has been added.
            for (qsizetype i = 0; i < m_workerIds.size() && i < m_names.size(); ++i)
                StaffStore(*m_ctx.db).ensureShown(m_workerIds[i], m_names[i]);
            // In penalty mode a typed 50 is stored as -50, and a typed -50 stays -50.
            const bool penalty = m_ui->lblType->text() == JkRules::PenaltyText;
            store.addBatch(m_workerIds, JkRules::newEntryAmount(*amount, penalty), m_dayText, m_ui->edtExpn->text());
        }
        // Reached only when nothing above threw, so a failed write leaves the dialog open with the
        // typed text. accept() goes through done(), which enables the main window again before
        // stored() is emitted.
        accept();
        emit stored();
    });
}

void TFormJK::btn2Click() {
    reject();
}

// accept() and reject() both end here, as do Escape and the window's close button, which QDialog
// turns into reject(). That makes this the one place that has to undo the disabling done in
// showOverMainWindow.
void TFormJK::done(int result) {
    QDialog::done(result);
    if (m_main)
        m_main->setEnabled(true);
}
