#include "shell/maintcommands.h"

#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datapaths.h"
#include "maint/jetimport.h"
#include "maint/maintenance.h"
#include "maint/stagedfile.h"
#include "maint/storecopy.h"
#include "widgets/errorguard.h"
#include "widgets/progress.h"
#include "widgets/prompter.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QProgressBar>
#include <optional>

namespace {

const QString kFilter = QStringLiteral("*.gzbk");

// The restore question; it names the closed periods the backup would take away.
QString restoreQuestion(Database &db, const QString &backup) {
    QString text = QStringLiteral("确实要恢复回以往数据吗");
    if (!db.isOpen())
        return text;
    const QList<ClosedPeriods::Period> kept = ClosedPeriods::inFile(backup);
    QStringList lost;
    for (const ClosedPeriods::Period &p : ClosedPeriods::all(db))
        if (std::none_of(kept.cbegin(), kept.cend(),
                         [&p](const ClosedPeriods::Period &k) { return k.from == p.from && k.to == p.to; }))
            lost << ClosedPeriods::name(p);
    if (!lost.isEmpty())
        text += QStringLiteral("\n备份文件中没有%1的结账记录，恢复后这些已结账的工资可以再修改。")
                    .arg(lost.join(QStringLiteral("、")));
    return text;
}

// pb1 while a conversion runs: shown at its first step, the window repainted
// between steps, hidden when this goes out of scope.
class ConversionProgress {
public:
    explicit ConversionProgress(QProgressBar *bar) : m_bar(bar) {}
    Maintenance::ProgressStep step() {
        return [this] {
            if (!m_run) {
                m_bar->window()->show(); // the bar needs its window, at start-up too
                m_run.emplace(m_bar);
            }
            m_run->step();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    QProgressBar *m_bar;
    std::optional<ProgressRun> m_run;
};

QString convertedText(const QString &lead, const Maintenance::RowCounts &counts, const QStringList &notes) {
    QString text = QStringLiteral("%1\n%2").arg(lead, JetImport::countLines(counts));
    for (const QString &n : notes)
        text += QLatin1Char('\n') + n;
    return text;
}

} // namespace

MaintenanceCommands::MaintenanceCommands(QWidget *window, Database &db, QProgressBar *progress, Hooks hooks)
    : QObject(window), m_window(window), m_db(db), m_pb1(progress), m_hooks(std::move(hooks)) {}

bool MaintenanceCommands::runFileStep(const std::function<void()> &step) {
    m_db.close();
    bool done = false;
    {
        WaitCursor wait;
        done = guarded(m_window, step);
    }
    m_hooks.reopen();
    return done;
}

bool MaintenanceCommands::convertJetDatabase() {
    const QString db = m_db.filePath();
    const QString kept = QFileInfo(JetImport::keptName(db)).fileName();
    const auto answer = Prompter::get().question(
        m_window,
        QStringLiteral("数据库文件 %1 是旧格式 (Jet/Access) 的工资数据库。\n是否把它转换为本程序的数据库？"
                       "原来的文件将改名为 %2 保留，不会被改动。")
            .arg(QFileInfo(db).fileName(), kept),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    m_window->show(); // the progress bar needs the window
    Maintenance::RowCounts counts;
    QStringList notes;
    bool done = false;
    {
        ConversionProgress progress(m_pb1);
        WaitCursor wait;
        done = guarded(m_window, [&] { counts = JetImport::convertInPlace(db, progress.step(), &notes); });
    }
    if (done)
        Prompter::get().notice(m_window,
                               convertedText(QStringLiteral("旧格式的数据库已转换，转换的记录："), counts, notes) +
                                   QStringLiteral("\n原来的文件已改名保留为 %1。").arg(kept));
    return done;
}

bool MaintenanceCommands::checkDatabaseAtStart() {
    const QString db = m_db.filePath();
    if (m_db.isServer() || Database::inspect(db) != Database::FileKind::Sqlite)
        return true;
    QString verdict;
    {
        ConversionProgress progress(m_pb1);
        WaitCursor wait;
        verdict = Database::integrityProblem(db, progress.step());
    }
    if (verdict.isEmpty())
        return true;
    // Nothing is written into a damaged file: tables or rows added now would
    // land on pages that still hold data a recovery could bring back.
    const QString text = QStringLiteral("数据库文件 %1 已损坏（%2），不能使用。\n程序没有改动它，文件保持原样。")
                             .arg(FileSteps::shown(db), verdict);
    if (m_db.isReadOnly()) {
        Prompter::get().error(m_window, text);
        return false;
    }
    if (Prompter::get().question(m_window, text + QStringLiteral("\n\n是否用备份文件恢复数据？"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        btnReClick();
    return false;
}

void MaintenanceCommands::btnBackClick() {
    guarded(m_window, [this] { backupToChosenFile(); });
}

void MaintenanceCommands::backupToChosenFile() {
    // A dated name tells the backups apart on the stick they are carried on.
    QString name = Prompter::get().saveFileName(
        m_window, QStringLiteral("备份数据库"), kFilter,
        QStringLiteral("工资备份%1.gzbk").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    if (name.isEmpty())
        return;
    name = Maintenance::backupName(name);
    if (QFileInfo::exists(name) && Prompter::get().question(m_window, QStringLiteral("是否覆盖原有文件"),
                                                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    bool done = false;
    if (m_db.isServer()) {
        // The server's data as the same file a single desk writes.
        ConversionProgress progress(m_pb1);
        WaitCursor wait;
        done = guarded(m_window, [&] { StoreCopy::backupServer(m_db, name, DataPaths::dataDir(), progress.step()); });
    } else {
        const QString db = m_db.filePath();
        done = runFileStep([&] { Maintenance::backup(db, name); });
    }
    if (done)
        Prompter::get().notice(m_window, QStringLiteral("备份完成\n备份文件：%1").arg(FileSteps::shown(name)));
}

void MaintenanceCommands::btnReClick() {
    guarded(m_window, [this] { restoreFromChosenFile(); });
}

bool MaintenanceCommands::refusedReadOnly(const QString &command) {
    if (!m_db.isReadOnly())
        return false;
    // Replacing the file would take it from its owner, or write where nothing may be saved.
    Prompter::get().error(m_window, QStringLiteral("数据库 %1 是以只读方式打开的（数据库文件或数据文件夹不能写入），"
                                                   "不能%2。")
                                        .arg(FileSteps::shown(m_db.filePath()), command));
    return true;
}

void MaintenanceCommands::restoreFromChosenFile() {
    if (refusedReadOnly(QStringLiteral("恢复数据")))
        return;
    const QString name = Prompter::get().openFileName(m_window, QStringLiteral("恢复数据库"), kFilter);
    if (name.isEmpty())
        return;
    if (Prompter::get().question(m_window, restoreQuestion(m_db, name), QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    const QString db = m_db.filePath();
    Maintenance::Restored restored;
    bool done = false;
    {
        ConversionProgress progress(m_pb1);
        if (m_db.isServer()) {
            // One transaction on the server; the other desks see the old data
            // or the restored, never a part.
            WaitCursor wait;
            done = guarded(m_window, [&] {
                restored = StoreCopy::restoreServer(m_db, name, DataPaths::dataDir(), progress.step());
            });
            if (done)
                m_hooks.reopen(); // the pages show the restored data
        } else {
            done = runFileStep([&] { restored = Maintenance::restore(db, name, progress.step()); });
        }
    }
    if (!done)
        return;
    if (restored.converted)
        Prompter::get().notice(m_window, convertedText(QStringLiteral("旧格式的备份已转换，转换的记录："),
                                                       *restored.converted, restored.notes));
    m_hooks.restored();
    QString text = QStringLiteral("恢复完成");
    if (!restored.kept.isEmpty())
        text += QStringLiteral("\n恢复前的数据保留在文件 %1 中。").arg(FileSteps::shown(restored.kept));
    Prompter::get().notice(m_window, text);
}

void MaintenanceCommands::btnZipClick() {
    guarded(m_window, [this] {
        // On a server the compaction is the server's own: free space back and
        // fresh statistics for the planner. Other desks keep working meanwhile.
        if (m_db.isServer()) {
            {
                WaitCursor wait;
                StoreCopy::compactServer(m_db);
            }
            Prompter::get().notice(m_window, QStringLiteral("数据压缩优化完成"));
            return;
        }
        if (refusedReadOnly(QStringLiteral("压缩")))
            return;
        const QString db = m_db.filePath();
        if (runFileStep([&] { Maintenance::compact(db); }))
            Prompter::get().notice(m_window, QStringLiteral("数据压缩优化完成"));
    });
}
