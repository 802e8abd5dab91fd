// Runs one maintenance step over and over until it is killed: the other half
// of the killed-step test and of tools/attack-maintenance.sh. With --once it
// runs the step once and prints "ok" or the error message.
//   maint_worker backup|compact|restore DB OTHER [--once]
//   maint_worker restore-review DB OTHER --once: a Jet backup's review printed
//     (lines "month", "mismatch"), then restored as if the user said yes
//   maint_worker export-pdf|export-jpeg|export-xlsx|export-html - TARGET --once
#include "data/dberror.h"
#include "maint/jetimport.h"
#include "maint/maintenance.h"
#include "report/render.h"
#include "report/tableexport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

// Three pages of framed cells with text: enough for every format to write
// some kilobytes.
Report::Document sampleReport() {
    Report::Document doc;
    doc.name = QStringLiteral("工资发放表");
    for (int p = 0; p < 3; ++p) {
        Report::Page page;
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 4; ++c) {
                Report::Box b;
                b.rect = QRectF(c * 40, r * 8, 40, 8);
                b.text = c == 0 ? QStringLiteral("员工%1").arg(p * 30 + r) : QString::number(1000.5 + r * c, 'f', 2);
                b.frame = true;
                page.boxes << b;
            }
        doc.pages << page;
    }
    return doc;
}

void run(const QString &step, const QString &db, const QString &other) {
    if (step == QLatin1String("export-pdf"))
        Report::writePdf(sampleReport(), other);
    else if (step == QLatin1String("export-jpeg"))
        Report::writeJpeg(sampleReport(), other);
    else if (step == QLatin1String("export-xlsx"))
        Report::writeXlsx(sampleReport(), other);
    else if (step == QLatin1String("export-html"))
        Report::writeHtml(sampleReport(), other);
    else if (step == QLatin1String("backup"))
        Maintenance::backup(db, other);
    else if (step == QLatin1String("compact"))
        Maintenance::compact(db);
    else if (step == QLatin1String("restore-review"))
        Maintenance::restore(db, other, {}, [](const JetImport::Summary &s) {
            // What the review window shows, a line each, for the attack script to compare.
            for (const JetImport::MonthFigures &m : s.months)
                std::printf("month\t%s\t%d\t%d\t%s\t%s\t%s\n", qPrintable(m.month.toString(QStringLiteral("yyyy-MM"))),
                            m.days, m.employees, qPrintable(m.wages.fixed2()), qPrintable(m.rewards.fixed2()),
                            qPrintable(m.penalties.fixed2()));
            for (const JetImport::WageMismatch &m : s.mismatches)
                std::printf("mismatch\t%lld\t%d\t%s\t%s\t%s\t%s\n", m.row, m.id,
                            qPrintable(m.day.toString(QStringLiteral("yyyy-MM-dd"))), qPrintable(m.price.general()),
                            qPrintable(m.quantity.general()),
                            qPrintable(m.wage ? m.wage->general() : QStringLiteral("NULL")));
            return true;
        });
    else
        Maintenance::restore(db, other);
}
} // namespace

int main(int argc, char *argv[]) {
    // Reports need fonts, and so a GUI application (offscreen, no display).
    const bool exports = argc > 1 && qstrncmp(argv[1], "export-", 7) == 0;
    if (exports && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        exports ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool once = args.size() == 5 && args[4] == QLatin1String("--once");
    if (args.size() != 4 && !once)
        return 2;
    const QString step = args[1], db = args[2], other = args[3];
    if (once) {
        try {
            run(step, db, other);
            std::puts("ok");
            return 0;
        } catch (const DbError &e) {
            std::puts(e.message().toUtf8().constData());
            return 1;
        } catch (const std::exception &e) { // the report writers' failures
            std::puts(e.what());
            return 1;
        }
    }
    for (;;) {
        try {
            run(step, db, other);
            std::fputc('.', stdout);
            std::fflush(stdout);
        } catch (const DbError &) {
            // Refused while the other connection writes: try again.
        }
    }
}
