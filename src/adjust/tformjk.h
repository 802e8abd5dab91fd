#pragma once

#include "adjust/jkstore.h"
#include "widgets/appcontext.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class NumberEdit;
namespace Ui {
class TFormJK;
}

// The small window that takes the amount and description of a reward or penalty.
// Its caption is its mode: "修改" changes one entry, "添加奖励"/"添加扣罚" add one
// entry per employee. It is shown without being modal and disables the main
// window until it closes, however it closes.
class TFormJK : public QDialog {
    Q_OBJECT
public:
    TFormJK(AppContext &ctx, QWidget *mainWindow);
    ~TFormJK() override;

    // Add mode for the employees selected in the grid (ids and names in grid
    // row order), dated with the day sheet's date.
    void openAdd(bool penalty, const QList<int> &workerIds, const QStringList &names, const QString &dayText);
    // Modify mode for one entry as the list shows it (dateText: its date as listed).
    // shown: the entry as the list showed it, so that one another desk removed
    // (or whose number it gave again) is not changed in its place.
    void openModify(int jkid, const QString &name, const QString &kind, const QString &amountText, const QString &expn,
                    const QString &dateText = QString(), const std::optional<JkEntry> &shown = std::nullopt);

    bool isModifyMode() const;
    NumberEdit *edtMoney() const;
    QLineEdit *edtExpn() const;
    QLabel *lblName() const;
    QLabel *lblType() const;
    QLabel *lblDate() const;
    QPushButton *btnOk() const;
    QPushButton *btn2() const;

    static QString amountMissingText() { return QStringLiteral("请输入金额"); }

signals:
    // Entries were written; the list shows them after a rebuild.
    void stored();

public slots:
    void btnOkClick();
    void btn2Click();

protected:
    void done(int result) override;

private:
    void showOverMainWindow();

    AppContext &m_ctx;
    QPointer<QWidget> m_main;
    std::unique_ptr<Ui::TFormJK> m_ui;
    // The state of one opening.
    QList<int> m_workerIds;
    QString m_dayText;
    int m_jkid = 0;
    std::optional<JkEntry> m_shown;
    QStringList m_names; // of m_workerIds, as the page showed them
};
