#include "shell/maintcommands.h"

#include "data/closedperiods.h"
#include "data/database.h"
#include "data/datapaths.h"
#include "data/datetext.h"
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
    // The bar goes while the user is asked something; the next step shows it again.
    void pause() { m_run.reset(); }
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

QString countsInOneLine(const Maintenance::RowCounts &counts) {
    QStringList parts;
    for (const auto &c : counts)
        parts << QStringLiteral("%1 %2 条").arg(c.first).arg(c.second);
    return parts.join(QStringLiteral("、"));
}

// What a converted Jet file holds, for the user to check against the paper
// before it becomes the data: its month totals, and the piece-rate rows whose
// wage is not price x quantity, where a damaged number most often shows.
Prompter::Review conversionReview(const JetImport::Summary &s, const QString &file, bool restoring) {
    Prompter::Review r;
    r.title = QStringLiteral("核对转换的数据");
    QStringList text;
    text << (restoring ? QStringLiteral("旧格式的备份文件 %1 已经读出并检查过，现在的数据还没有被替换。")
                       : QStringLiteral("旧格式数据库文件 %1 已经读出并检查过，还没有替换任何文件。"))
                .arg(FileSteps::shown(file))
         << QStringLiteral("旧格式的文件没有校验：文件损坏时，个别金额可能读成另一个看似正常的数字。"
                           "请把下面每个月的数字与您的工资表（纸面记录）核对。")
         << QStringLiteral("读出的记录：%1。").arg(countsInOneLine(s.counts));
    text << s.notes;
    r.text = text.join(QLatin1Char('\n'));

    Prompter::ReviewTable months;
    months.caption =
        QStringLiteral("每月合计（工资、奖励、扣罚按每人每月四舍五入到分后相加，与这个月的工资发放表相同）：");
    months.name = QStringLiteral("每月合计");
    months.headers = {QStringLiteral("月份"),     QStringLiteral("天数"),     QStringLiteral("人数"),
                      QStringLiteral("工资合计"), QStringLiteral("奖励合计"), QStringLiteral("扣罚合计")};
    months.figureColumns = {1, 2, 3, 4, 5};
    months.totalRow = true;
    int days = 0;
    Money wages, rewards, penalties;
    for (const JetImport::MonthFigures &m : s.months) {
        months.rows << QStringList{QStringLiteral("%1年%2月").arg(m.month.year()).arg(m.month.month()),
                                   QString::number(m.days),
                                   QString::number(m.employees),
                                   m.wages.fixed2(),
                                   m.rewards.fixed2(),
                                   m.penalties.fixed2()};
        days += m.days;
        wages += m.wages;
        rewards += m.rewards;
        penalties += m.penalties;
    }
    months.rows << QStringList{QStringLiteral("合计"), QString::number(days), QString(),
                               wages.fixed2(),         rewards.fixed2(),      penalties.fixed2()};
    r.tables << months;

    if (!s.mismatches.isEmpty()) {
        Prompter::ReviewTable odd;
        odd.caption = QStringLiteral("以下 %1 行计件工资的今日工资不等于单价×工作量。文件损坏常常会这样改变一个数字，"
                                     "请与纸面记录核对：")
                          .arg(s.mismatches.size());
        odd.name = QStringLiteral("今日工资不等于单价×工作量的行");
        odd.headers = {QStringLiteral("员工"),    QStringLiteral("日期"),   QStringLiteral("计费方式"),
                       QStringLiteral("单价"),    QStringLiteral("工作量"), QStringLiteral("单价×工作量"),
                       QStringLiteral("今日工资")};
        odd.figureColumns = {3, 4, 5, 6};
        for (const JetImport::WageMismatch &m : s.mismatches)
            odd.rows << QStringList{m.name.isEmpty() ? QStringLiteral("编号 %1（员工表中没有）").arg(m.id) : m.name,
                                    DateText::shortText(m.day),
                                    m.unt,
                                    m.price.general(),
                                    m.quantity.general(),
                                    m.product ? m.product->general() : QStringLiteral("超出范围"),
                                    m.wage ? m.wage->general() : QStringLiteral("（空）")};
        r.tables << odd;
    }
    const QString no = restoring ? QStringLiteral("否：不恢复，现在的数据保持原样。")
                                 : QStringLiteral("否：不转换，文件保持原样，下次启动时会再询问。");
    if (s.mismatches.isEmpty()) {
        r.question =
            QStringLiteral("这些数字与纸面记录相符吗？\n是：%1\n%2")
                .arg(restoring ? QStringLiteral("用读出的数据恢复") : QStringLiteral("转换，以后使用转换后的数据"), no);
        r.defaultButton = QMessageBox::Yes;
    } else {
        // Named rows are the likeliest damage: going on is a choice, not the default.
        r.question = QStringLiteral("这些数字与纸面记录相符吗？\n是：照读出的数据%1（上面所列的行照原样保留）\n%2")
                         .arg(restoring ? QStringLiteral("恢复") : QStringLiteral("转换"), no);
        r.defaultButton = QMessageBox::No;
    }
    return r;
}

// The review as the conversion calls it: the progress bar and the hourglass
// make way for the question.
Maintenance::ConversionReview reviewIn(QWidget *window, ConversionProgress &progress, const QString &file,
                                       bool restoring) {
    return [window, &progress, file, restoring](const JetImport::Summary &s) {
        progress.pause();
        const ScopedCursor arrow(Qt::ArrowCursor);
        return Prompter::get().review(window, conversionReview(s, file, restoring)) == QMessageBox::Yes;
    };
}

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
    std::optional<Maintenance::RowCounts> counts;
    QStringList notes;
    bool done = false;
    {
        ConversionProgress progress(m_pb1);
        WaitCursor wait;
        done = guarded(m_window, [&] {
            counts = JetImport::convertInPlace(db, progress.step(), &notes, reviewIn(m_window, progress, db, false));
        });
    }
    // Declined after the review: db.mdb is as it was, and the next start offers again.
    if (done && !counts)
        return false;
    if (done)
        Prompter::get().notice(m_window,
                               convertedText(QStringLiteral("旧格式的数据库已转换，转换的记录："), *counts, notes) +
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
                restored = StoreCopy::restoreServer(m_db, name, DataPaths::dataDir(), progress.step(),
                                                    reviewIn(m_window, progress, name, true));
            });
            if (done && !restored.declined)
                m_hooks.reopen(); // the pages show the restored data
        } else {
            done = runFileStep([&] {
                restored = Maintenance::restore(db, name, progress.step(), reviewIn(m_window, progress, name, true));
            });
        }
    }
    if (!done || restored.declined)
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
