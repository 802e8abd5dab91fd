/*
 * Carries out the file work behind three buttons that save, bring back or shrink the database.
 * Each handler gathers what it needs first and hands the actual step to runFileStep, which closes
 * the database around it. The completion notice appears only when that step reports success.
 */
#include "app/errorguard.h"
#include "app/formmain.h"
#include "app/prompter.h"
#include "data/database.h"
#include "maint/maintenance.h"

#include <QFileInfo>

// Backup, restore and compaction of db.mdb from the tool bar.

namespace {
const QString kFilter = QStringLiteral("*.gzbk");
}

// The inner guard turns a failed step into false after showing its error, so control still reaches
// openDatabase and the program gets its database back either way.
bool TFormMain::runFileStep(const std::function<void()> &step) {
    m_db->close();
    bool done = false;
    {
        WaitCursor wait;
        done = guarded(this, step);
    }
    openDatabase();
    return done;
}

void TFormMain::btnBackClick() {
    guarded(this, [this] { backupToChosenFile(); });
}

void TFormMain::backupToChosenFile() {
    QString name = Prompter::get().saveFileName(this, QStringLiteral("备份数据库"), kFilter);
    if (name.isEmpty())
        return;
    // The final name is settled before the existence check, so the overwrite question concerns the
    // very file that backup receives.
    name = Maintenance::backupName(name);
    if (QFileInfo::exists(name) && Prompter::get().question(this, QStringLiteral("是否覆盖原有文件"),
                                                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString db = m_db->filePath();
    if (runFileStep([&] { Maintenance::backup(db, name); }))
        Prompter::get().notice(this, QStringLiteral("备份完成"));
}

void TFormMain::btnReClick() {
    guarded(this, [this] { restoreFromChosenFile(); });
}

void TFormMain::restoreFromChosenFile() {
    const QString name = Prompter::get().openFileName(this, QStringLiteral("恢复数据库"), kFilter);
    if (name.isEmpty())
        return;
    if (Prompter::get().question(this, QStringLiteral("确实要恢复回以往数据吗"), QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    // The path is read before runFileStep closes the database.
    const QString db = m_db->filePath();
    if (!runFileStep([&] { Maintenance::restore(db, name); }))
        return;
    SpeedButton1Click();
    Prompter::get().notice(this, QStringLiteral("恢复完成"));
}

void TFormMain::btnZipClick() {
    guarded(this, [this] {
        const QString db = m_db->filePath();
        if (runFileStep([&] { Maintenance::compact(db); }))
            Prompter::get().notice(this, QStringLiteral("数据压缩优化完成"));
    });
}
