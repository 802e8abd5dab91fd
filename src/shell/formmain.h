#pragma once

#include "widgets/appcontext.h"

#include <QWidget>
#include <memory>

class Database;
class QButtonGroup;
class QLabel;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QToolButton;
class StaffPage;
class DayPage;
class MaintenanceCommands;
class SettlementPage;

// The main window: title band with the tool bar, navigation panel with the three
// page buttons, the page area and the status bar. It composes the pages and
// switches between them; each page keeps its own handlers.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    enum class Page { Staff, Day, Settlement };

    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    Page currentPage() const { return m_page; }
    Database &database() { return *m_db; }
    StaffPage *staffPage() const { return m_staff; }
    DayPage *dayPage() const { return m_day; }
    SettlementPage *settlementPage() const { return m_settle; }
    QString statusText() const;
    QProgressBar *progressBar() const { return m_pb1; }
    MaintenanceCommands *maintenance() const { return m_maint; }

    // The least size at which the tool bar, the logo and the page buttons do not overlap.
    static constexpr QSize kMinimumSize{640, 440};
    // Where a window of `wanted` geometry goes on a screen whose free area is
    // `available`, its frame (title bar, borders) adding `frame`: as asked when it
    // fits, otherwise shrunk (never below the minimum, unless the screen is
    // smaller) and moved inside, centred.
    static QRect fittedGeometry(const QRect &wanted, const QSize &frame, const QRect &available);
    // Before the first showing: the window within its screen's free area, at any scale.
    void fitIntoScreen();

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void btn3Click();
    void btnCloseClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    // Opens the connection; on success the staff list is reloaded. Failures show
    // the error box and leave the window without data.
    bool openDatabase();
    // Before the first opening: sweeps what a killed step left, announces a
    // folder that cannot be written (the connection is then read-only), and
    // asks before a missing db.mdb is made anew beside traces of earlier data.
    // False when the database is to stay closed.
    bool checkDataFolder();
    // The steps shared by the staff and settlement buttons; false when cancelled.
    bool leaveDayPage();
    // After a restore: day edits typed against the replaced data are offered
    // for reloading (they can no longer be saved); then the staff page.
    void afterRestore();
    void showPage(Page page);
    void setStatus(const QString &text);
    // The status text of the page showing.
    void showPageStatus();
    void buildTitleBand(QWidget *band);
    QWidget *buildNavigation();

    std::unique_ptr<Database> m_db;
    AppContext m_ctx;
    Page m_page = Page::Staff;
    QLabel *m_statusLabel = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QProgressBar *m_pb1 = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_panel1 = nullptr;
    QLabel *m_img18 = nullptr;
    QButtonGroup *m_pageButtons = nullptr;
    QToolButton *m_speed[3] = {};
    QStackedWidget *m_pages = nullptr;
    StaffPage *m_staff = nullptr;
    DayPage *m_day = nullptr;
    SettlementPage *m_settle = nullptr;
    MaintenanceCommands *m_maint = nullptr;
};
