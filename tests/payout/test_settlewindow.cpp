// The settlement page with net pay widens the main window so that 实发 and the
// detail show side by side: on the screen it runs on, whatever its size, the
// window's frame stays whole on the screen. ctest runs this on offscreen
// screens of 1280×1024 and 1024×768 whose frames are known at once, and on one
// that reports no frame, as X11 does until the window manager has framed a
// window just shown.
#include "data/database.h"
#include "data/fonts.h"
#include "scriptedprompter.h"
#include "settle/netpaystore.h"
#include "settle/settlementpage.h"
#include "shell/formmain.h"
#include "tempdb.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

QString shown(const QRect &r) {
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The frame the platform reports around the window (none: not known yet).
QMargins reportedFrame(const QWidget &w) {
    const QRect f = w.frameGeometry(), g = w.geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

} // namespace

class TestSettleWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void windowGrowsWithinTheScreen() {
        TempDb t;
        for (int id = 1; id <= 3; ++id)
            t.addWorker(id, QStringLiteral("员工%1").arg(id));
        for (int day = 2; day <= 27; ++day)
            for (int id = 1; id <= 3; ++id)
                t.addSalary(id, QDate(2026, 11, day).toString(Qt::ISODate), QStringLiteral("件"), 1.25, 100 * id,
                            125 * id);
        Advance a;
        a.workerId = 1;
        a.day = QDate(2026, 11, 5);
        a.amount = *Money::parse(u"500");
        a.method = QStringLiteral("现金");
        NetPayStore(t.db()).addAdvance(a);
        t.closeDb();

        ScriptedPrompter p;
        TFormMain w;
        w.fitIntoScreen(); // as the program starts
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = w.screen()->availableGeometry();
        const QRect before = w.geometry();
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        SettlementPage *page = w.settlementPage();
        page->dtp2()->setDate(QDate(2026, 11, 1));
        page->dtp3()->setDate(QDate(2026, 11, 30));
        auto *lv3 = page->findChild<QTableView *>(QStringLiteral("lv3"));
        QCOMPARE(lv3->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("实发"));
        // The growth waits for the page to show.
        QTRY_VERIFY2(w.width() > before.width(), qPrintable(shown(w.geometry())));

        // Settled again (another range): still on the screen, never wider than it.
        page->dtp2()->setDate(QDate(2026, 11, 2));
        QTest::qWait(50);
        const QMargins frame = reportedFrame(w);
        const QString where = QStringLiteral("window %1, frame %2 on %3")
                                  .arg(shown(w.geometry()), shown(w.frameGeometry()), shown(screen));
        if (frame.isNull()) {
            // Room is left for the frame still to come: a border and a title bar.
            QVERIFY2(screen.contains(w.geometry().marginsAdded(QMargins(4, 24, 4, 4))), qPrintable(where));
        } else {
            QVERIFY2(screen.contains(w.frameGeometry()), qPrintable(where));
        }
        // The room went to the summary: 实发 shows whole where the screen allows it.
        if (w.width() < screen.width() - 16)
            QVERIFY(lv3->horizontalHeader()->sectionViewportPosition(10) + lv3->columnWidth(10) <=
                    lv3->viewport()->width());
    }
};

QTEST_MAIN(TestSettleWindow)
#include "test_settlewindow.moc"
