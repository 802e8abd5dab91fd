// quillfen-shots DATADIR OUTDIR [--strict]: opens the main window on the
// workshop in DATADIR and, clicking through it as a person would, saves the
// pictures of the documentation into OUTDIR: the three pages, the three dialogs
// and the first page of both reports. A control that is not there (a page not
// built yet) skips its pictures; --strict makes that an error.
#include "changelog/changelogwindow.h"
#include "data/database.h"
#include "data/datapaths.h"
#include "data/fonts.h"
#include "report/render.h"
#include "report/reportpresenter.h"
#include "shell/formmain.h"
#include "widgets/prompter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

namespace {

void say(const QString &text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// The offscreen platform warns about window features it does not have; the
// rest of Qt's messages still show.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &msg) {
    if (msg.contains(QLatin1String("does not support")) || msg.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(msg));
}

// Answers every box without a person: No where offered (nothing is changed),
// otherwise the default; file dialogs are cancelled.
class AutoPrompter : public Prompter {
public:
    QMessageBox::StandardButton question(QWidget *, const QString &text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton, const QString &) override {
        say(QStringLiteral("  question answered: %1").arg(text));
        if (buttons.testFlag(QMessageBox::No))
            return QMessageBox::No;
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    }
    void notice(QWidget *, const QString &text) override { say(QStringLiteral("  notice: %1").arg(text)); }
    void error(QWidget *, const QString &text) override {
        say(QStringLiteral("  error box: %1").arg(text));
        ++errors;
    }
    void validation(QWidget *, const QString &text) override { say(QStringLiteral("  validation: %1").arg(text)); }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    QString openFileName(QWidget *, const QString &, const QString &) override { return QString(); }
    QDate pickDate(QWidget *, const QString &, const QString &, const QDate &) override { return QDate(); }
    QMessageBox::StandardButton review(QWidget *, const Review &review) override {
        say(QStringLiteral("  review answered: %1").arg(review.text));
        return review.escapeButton;
    }
    std::optional<QString> askText(QWidget *, const QString &, const QString &) override { return std::nullopt; }
    int errors = 0;
};

// Keeps the report the print button prepared instead of opening the preview.
class KeepingPresenter : public ReportPresenter {
public:
    void present(QWidget *, const PreparedReport &report) override { reports << report; }
    QList<PreparedReport> reports;
};

class Shots {
public:
    Shots(TFormMain &w, const QString &outDir) : m_w(w), m_out(outDir) {}

    // Every picture the documentation shows, in the order they are made.
    static inline const QStringList all = {
        QStringLiteral("staff.png"),           QStringLiteral("dialog-worker.png"),
        QStringLiteral("dialog-jobtypes.png"), QStringLiteral("day.png"),
        QStringLiteral("dialog-reward.png"),   QStringLiteral("settlement.png"),
        QStringLiteral("report-payroll.png"),  QStringLiteral("report-statement.png"),
        QStringLiteral("changelog.png")};
    QStringList written;
    QStringList missing() const {
        QStringList m;
        for (const QString &f : all)
            if (!written.contains(f))
                m << f;
        return m;
    }

    void save(const QString &file, const QImage &image) {
        const QString path = QDir(m_out).filePath(file);
        if (image.isNull() || !image.save(path)) {
            skip(file, QStringLiteral("the picture could not be written"));
            return;
        }
        written << file;
        say(QStringLiteral("wrote %1 (%2 x %3)").arg(path).arg(image.width()).arg(image.height()));
    }
    void skip(const QString &file, const QString &why) { say(QStringLiteral("skipped %1: %2").arg(file, why)); }
    void settle(int ms = 150) { QTest::qWait(ms); }
    void window(const QString &file) {
        settle();
        save(file, m_w.grab().toImage());
    }

    template <typename T = QWidget> T *find(const char *name) const { return m_w.findChild<T *>(QLatin1String(name)); }

    bool click(const char *name, const QString &file) {
        auto *b = find<QAbstractButton>(name);
        if (!b || !b->isVisible() || !b->isEnabled()) {
            skip(file, QStringLiteral("no usable button %1").arg(QLatin1String(name)));
            return false;
        }
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
        return true;
    }

    // Clicks the button, waits for the window of that class (or object name) to
    // show, saves its picture and closes it. Works whether the window is shown
    // modeless or run modally: the grab happens from the event loop either way.
    void dialog(const char *button, const char *windowClass, const QString &file) {
        bool done = false;
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done)
                return;
            QWidget *found = nullptr;
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->isVisible() && (t->inherits(windowClass) || t->objectName() == QLatin1String(windowClass)))
                    found = t;
            if (found && clock.elapsed() > 300) {
                done = true;
                save(file, found->grab().toImage());
                found->close();
            } else if (!found && clock.elapsed() > 5000) {
                done = true;
                skip(file, QStringLiteral("no %1 window appeared").arg(QLatin1String(windowClass)));
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
            }
        });
        poll.start();
        if (!click(button, file))
            return;
        while (!done)
            QTest::qWait(50);
        settle();
        if (!m_w.isEnabled())
            say(QStringLiteral("  note: the main window stays disabled after %1 closed")
                    .arg(QLatin1String(windowClass)));
    }

    // The view's row whose column holds the text; -1 if none.
    static int rowOf(QAbstractItemView *view, int column, const QString &text) {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, column).data().toString() == text)
                return r;
        return -1;
    }
    static QString cell(QAbstractItemView *view, int row, int column) {
        return view->model()->index(row, column).data().toString();
    }
    // How many rows from the top the view shows whole.
    static int rowsInSight(QAbstractItemView *view) {
        const int rowHeight = qMax(1, view->visualRect(view->model()->index(0, 0)).height());
        return qMin(view->model()->rowCount(), view->viewport()->height() / rowHeight);
    }
    // A click on the middle of the row's cell in the given column.
    void clickRow(QAbstractItemView *view, int row, int column, Qt::KeyboardModifiers mods = {}) {
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(index).center());
        settle(50);
    }

    QDate lastWageDay() {
        const QVariant day = m_w.database().scalar(QStringLiteral("select max(day) from salary"));
        return QDate::fromString(day.toString().left(10), Qt::ISODate);
    }

    void staffPage() {
        window(QStringLiteral("staff.png"));
        dialog("btnAddWorker", "TFmWorker", QStringLiteral("dialog-worker.png"));
        dialog("BtnSetClass", "TFmSetClass", QStringLiteral("dialog-jobtypes.png"));
    }

    void dayPage() {
        if (!click("SpeedButton2", QStringLiteral("day.png")))
            return;
        const QDate day = lastWageDay();
        if (auto *dtp1 = find<QDateTimeEdit>("dtp1"); dtp1 && day.isValid())
            dtp1->setDateTime(QDateTime(day, QTime(9, 0)));
        settle();
        auto *lv2 = find<QAbstractItemView>("lv2");
        if (!lv2 || lv2->model()->rowCount() == 0) {
            skip(QStringLiteral("day.png"), QStringLiteral("the day grid lv2 is not there or empty"));
            return;
        }
        // A few employees in sight who have rewards or penalties, so that their
        // list below the grid fills.
        const int inSight = rowsInSight(lv2);
        QList<int> rows;
        QSqlQuery q = m_w.database().exec(QStringLiteral("select worker.name_worker from JK join worker"
                                                         " on JK.id=worker.id order by JK.rowid"));
        while (q.next() && rows.size() < 3) {
            const int r = rowOf(lv2, 1, q.value(0).toString());
            if (r >= 0 && r < inSight && !rows.contains(r))
                rows << r;
        }
        for (int r = 0; rows.size() < 3 && r < inSight; ++r)
            if (!rows.contains(r))
                rows << r;
        std::sort(rows.begin(), rows.end());
        for (int i = 0; i < rows.size(); ++i)
            clickRow(lv2, rows[i], 1, i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        window(QStringLiteral("day.png"));
        dialog("btnAddJ", "TFormJK", QStringLiteral("dialog-reward.png"));
    }

    void settlementPage(KeepingPresenter &presenter) {
        if (!click("SpeedButton3", QStringLiteral("settlement.png")))
            return;
        // The month of the last wages entered, from its first day to that day.
        const QDate last = lastWageDay();
        auto *dtp2 = find<QDateTimeEdit>("dtp2");
        auto *dtp3 = find<QDateTimeEdit>("dtp3");
        if (dtp2 && dtp3 && last.isValid()) {
            dtp3->setDateTime(QDateTime(last, QTime(9, 0)));
            dtp2->setDateTime(QDateTime(QDate(last.year(), last.month(), 1), QTime(0, 0)));
        }
        settle();
        auto *lv3 = find<QAbstractItemView>("lv3");
        if (lv3 && lv3->model()->rowCount() == 0)
            if (auto *tv2 = find<QTreeWidget>("tv2"); tv2 && tv2->topLevelItemCount() > 0) {
                QTest::mouseClick(tv2->viewport(), Qt::LeftButton, {},
                                  tv2->visualItemRect(tv2->topLevelItem(0)).center());
                settle();
            }
        if (!lv3 || lv3->model()->rowCount() == 0) {
            skip(QStringLiteral("settlement.png"), QStringLiteral("the summary lv3 is not there or empty"));
            return;
        }
        // An employee in sight with rewards and penalties (or at least one of
        // them), for a full detail.
        int row = 0;
        int best = 0;
        for (int r = 0; r < rowsInSight(lv3); ++r) {
            const int score = int(!cell(lv3, r, 4).isEmpty()) + int(!cell(lv3, r, 5).isEmpty());
            if (score > best) {
                row = r;
                best = score;
            }
        }
        clickRow(lv3, row, 1);
        window(QStringLiteral("settlement.png"));

        report(presenter, "btnPr1", QStringLiteral("report-payroll.png"));
        report(presenter, "btnPr2", QStringLiteral("report-statement.png"));
    }

    void report(KeepingPresenter &presenter, const char *button, const QString &file) {
        const qsizetype before = presenter.reports.size();
        if (!click(button, file))
            return;
        if (presenter.reports.size() == before) {
            skip(file, QStringLiteral("%1 prepared no report").arg(QLatin1String(button)));
            return;
        }
        const PreparedReport &r = presenter.reports.last();
        const Report::Document doc = r.build(r.spec);
        if (doc.pages.isEmpty()) {
            skip(file, QStringLiteral("the report has no page"));
            return;
        }
        save(file, Report::pageImage(doc, 0, 96)); // the size the layout is drawn for: one-pixel lines
    }

    // The change log window on the demo's log, its newest entry opened.
    void changeLog() {
        const QString file = QStringLiteral("changelog.png");
        if (!click("btnLog", file))
            return;
        ChangeLogWindow *log = m_w.findChild<ChangeLogWindow *>();
        if (!log || !log->isVisible() || log->list()->model()->rowCount() == 0) {
            skip(file, QStringLiteral("the change log window did not show entries"));
            return;
        }
        QTreeView *list = log->list();
        // A day's wages corrected (one value changed), opened to its values; else the newest entry.
        int row = 0;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (cell(list, r, 3) == QStringLiteral("保存日工资") && !cell(list, r, 8).isEmpty()) {
                row = r;
                break;
            }
        const QModelIndex entry = list->model()->index(row, 0);
        list->setCurrentIndex(entry);
        list->expand(entry);
        list->scrollTo(entry, QAbstractItemView::PositionAtCenter);
        settle();
        save(file, log->grab().toImage());
        log->close();
    }

private:
    TFormMain &m_w;
    QString m_out;
};

} // namespace

int main(int argc, char *argv[]) {
    qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillfen"));
    QApplication::setApplicationDisplayName(QString());
    QStringList args = app.arguments();
    const bool strict = args.removeAll(QStringLiteral("--strict")) > 0;
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: quillfen-shots DATADIR OUTDIR [--strict]\n");
        return 2;
    }
    if (!QDir().mkpath(args[2])) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(args[2]));
        return 1;
    }
    DataPaths::setDataDir(args[1]);
    Fonts::install();
    AutoPrompter prompter;
    Prompter::install(&prompter);
    KeepingPresenter presenter;
    ReportPresenter::install(&presenter);

    int rc = 0;
    {
        TFormMain w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) {
            std::fprintf(stderr, "the main window did not show\n");
            return 1;
        }
        Shots shots(w, args[2]);
        shots.staffPage();
        shots.dayPage();
        shots.settlementPage(presenter);
        shots.changeLog();
        const QStringList missing = shots.missing();
        say(QStringLiteral("%1 pictures written, %2 not made%3")
                .arg(shots.written.size())
                .arg(missing.size())
                .arg(missing.isEmpty() ? QString() : QStringLiteral(": ") + missing.join(QStringLiteral(", "))));
        if (prompter.errors > 0 || (strict && !missing.isEmpty()))
            rc = 1;
        w.close();
    }
    ReportPresenter::install(nullptr);
    Prompter::install(nullptr);
    return rc;
}
