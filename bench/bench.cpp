// quillfen-bench [--employees 500] [--days 1095] [--rewards 50000] [--log-days 313] [--seed 1] [--runs 7]
// Generates a workshop in a temporary directory, then times each operation and
// prints "name ours_ms literal_ms ratio" (medians; literal_ms is the same result
// computed with the plain statement-per-step plan where there is one).
#include "benchops.h"
#include "data/database.h"
#include "data/fonts.h"
#include "generator.h"
#include "maint/storecopy.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double medianMs(const std::function<void()> &fn, int runs, const std::function<void()> &beforeEach = {}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (beforeEach)
            beforeEach();
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long peakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    auto intOption = [&parser](const char *name, const char *def) {
        QCommandLineOption o{QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("N"),
                             QString::fromLatin1(def)};
        parser.addOption(o);
        return o;
    };
    const auto employees = intOption("employees", "500");
    const auto days = intOption("days", "1095");
    const auto rewards = intOption("rewards", "50000");
    const auto logDays = intOption("log-days", "313");
    const auto seed = intOption("seed", "1");
    const auto runs = intOption("runs", "7");
    // Work lines per employee and day (every day, every employee present); 0: none.
    const auto lines = intOption("lines", "0");
    // The same operations on a PostgreSQL server: the workshop is generated into
    // db.mdb and copied into the (empty) server database first.
    const QCommandLineOption server{
        QStringLiteral("database"),
        QStringLiteral("An empty server database: postgresql://user:password@host:port/dbname."),
        QStringLiteral("URL")};
    parser.addOption(server);
    parser.addHelpOption();
    parser.process(app);
    Fonts::install();

    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("db.mdb"));
    WorkshopSpec spec;
    spec.employees = parser.value(employees).toInt();
    spec.days = parser.value(days).toInt();
    spec.rewards = parser.value(rewards).toInt();
    spec.logDays = parser.value(logDays).toInt();
    spec.seed = parser.value(seed).toUInt();
    spec.lastDay = QDate(2026, 6, 30);
    spec.linesPerDay = parser.value(lines).toInt();
    spec.linesForAll = true;
    const int n = std::max(1, parser.value(runs).toInt());

    WorkshopSize size;
    {
        Database db(file);
        db.open();
        QElapsedTimer t;
        t.start();
        size = generateWorkshop(db, spec);
        std::printf("# data: %d employees, %d salary rows, %d JK rows, %d work lines, %d change log rows, %s..%s,"
                    " %.1f MB, generated in %.1f s\n",
                    size.employees, size.salaryRows, size.jkRows, size.lineRows, size.logRows,
                    qPrintable(size.firstDay.toString(Qt::ISODate)), qPrintable(size.lastDay.toString(Qt::ISODate)),
                    QFileInfo(file).size() / 1048576.0, t.elapsed() / 1000.0);
    }

    QString location = file;
    if (parser.isSet(server)) {
        QElapsedTimer t;
        t.start();
        try {
            StoreCopy::copyTo(file, parser.value(server));
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        location = parser.value(server);
        std::printf("# store: server, copied from db.mdb in %.1f s\n", t.elapsed() / 1000.0);
    }
    std::printf("# name ours_ms literal_ms ratio\n");
    std::fflush(stdout);
    BenchContext ctx{dir.path(), location, size};
    for (const BenchOp &op : benchOps(ctx)) {
        if (op.setup)
            op.setup();
        const double ours = medianMs(op.ours, n, op.beforeEach);
        if (op.literal) {
            const double literal = medianMs(op.literal, op.literalRuns > 0 ? op.literalRuns : n);
            std::printf("%s %.2f %.2f %.1f\n", op.name.c_str(), ours, literal, literal / std::max(ours, 1e-6));
        } else {
            std::printf("%s %.2f - -\n", op.name.c_str(), ours);
        }
        if (op.teardown)
            op.teardown();
        std::fflush(stdout);
    }
    std::printf("peak_rss_mb %ld\n", (peakRssKb() + 512) / 1024);
    return 0;
}
