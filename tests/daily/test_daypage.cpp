#include <QtTest>
class TestDayPage : public QObject {
    Q_OBJECT
};
QTEST_MAIN(TestDayPage)
#include "test_daypage.moc"
