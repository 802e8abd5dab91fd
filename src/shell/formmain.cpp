/*
 * Builds the main window and steers the program's start, its page changes and its closing. The
 * constructor makes the database object first, then the maintenance commands, the widgets and the
 * three pages that share one context, and ends with FormCreate, which checks the data folder
 * before the data is opened. Leaving the day page, or closing the window from it, goes through
 * leaveDayPage, which can refuse while wages are unsaved; showPage then records the page and moves
 * the stack. Loading and saving run inside guarded, so a failed step leaves the earlier page in
 * place.
 */
#include "shell/formmain.h"
#include "version.h"

#include "changelog/changelogwindow.h"
#include "daily/daypage.h"
#include "data/database.h"
#include "data/datapaths.h"
#include "maint/jetimport.h"
#include "maint/maintenance.h"
#include "maint/stagedfile.h"
#include "settle/settlementpage.h"
#include "shell/helpwindow.h"
#include "shell/maintcommands.h"
#include "staff/staffpage.h"
#include "widgets/errorguard.h"
#include "widgets/icons.h"
#include "widgets/keyboardmenu.h"
#include "widgets/prompter.h"
#include "widgets/windowframe.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The navigation panel: white, framed by stretched edge strips.
class NavPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The strips are painted from the current size, 21 pixels at the top and bottom, 8 at the left
    // and 10 at the right. The inner white rectangle is what they leave: 18 is 8 + 10 and 42 is
    // twice 21, so a changed strip needs these sums changed too.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QColor edge(214, 226, 240);
        p.fillRect(QRect(0, 0, width(), 21), edge);
        p.fillRect(QRect(0, height() - 21, width(), 21), edge);
        p.fillRect(QRect(0, 0, 8, height()), edge);
        p.fillRect(QRect(width() - 10, 0, 10, height()), edge);
        p.fillRect(QRect(8, 21, width() - 18, height() - 42), Qt::white);
    }
};

const QString kSettlementStatus = QStringLiteral("进入结算打印界面，可以打印工资发放表、员工的个人明细表");

// The right end of the tool bar's last button.
constexpr int kToolBarEnd = 474 + 104;

// The title band: the left piece, the stretched filler and the picture at the right.
class TitleBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Drawn from back to front, the filler first and stretched to the right edge, the picture last
    // on top of it. At the starting width of 916 the picture would begin at 916 - 339 = 577; the
    // tool bar ends at 578, so it begins there and its last pixel column is cut off.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.drawPixmap(QRect(17, 0, width() - 17, 53), Icons::picture(QStringLiteral("title_fill"), QSize(32, 53)));
        p.drawPixmap(QRect(0, 0, 17, 53), Icons::picture(QStringLiteral("title_left"), QSize(17, 53)));
        // The picture yields to the tool bar in a narrow window rather than being drawn over it.
        p.drawPixmap(QRect(qMax(width() - 339, kToolBarEnd), 0, 339, 53),
                     Icons::picture(QStringLiteral("title_right"), QSize(339, 53)));
    }
};

// The main window is a window to a screen reader, not a filler pane.
QAccessibleInterface *mainWindowAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("TFormMain") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    // Null means "not mine": Qt goes on to its other factories, so other widgets keep their usual
    // accessible objects.
    return nullptr;
}

// A button at a fixed place in the band, which has no layout: left and width come from the caller,
// top 8 and height 37 are shared with the separators. The parent owns it.
QToolButton *toolBarButton(QWidget *parent, const char *name, int left, int width, const QString &caption,
                           const QString &tip, const QString &picture) {
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 8, width, 37);
    b->setText(caption);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIcon(Icons::pictureIcon(picture, QSize(30, 30)));
    b->setIconSize(QSize(30, 30));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; }"
                                    "QToolButton:hover { background: rgba(255,255,255,40); border-radius: 3px; }"
                                    "QToolButton:pressed { background: rgba(0,0,0,40); }"));
    return b;
}

QFrame *separator(QWidget *parent, const char *name, int left) {
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(left, 8, 19, 37);
    return line;
}

} // namespace

// The order matters: MaintenanceCommands takes the database and the progress bar, buildTitleBand
// connects to it, and the pages get the context when they are constructed. Each must exist before
// the step that uses it.
TFormMain::TFormMain(QWidget *parent) : QWidget(parent) {
    // The factory is registered with Qt for the whole process, so the static makes it happen once
    // however many main windows are constructed.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(mainWindowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        KeyboardMenu::install(app);
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Quillfen " QUILLFEN_VERSION));
    setWindowIcon(Icons::pictureIcon(QStringLiteral("app_icon"), QSize(64, 64)));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(12);
    setFont(f);

    // This only makes the object for the location; the data is opened later by openDatabase, after
    // checkDataFolder has had the chance to switch it to read-only.
    m_db = std::make_unique<Database>(DataPaths::databaseLocation());
    // With several desks on one server the title says which database this is.
    if (m_db->isServer())
        setWindowTitle(QStringLiteral("Quillfen " QUILLFEN_VERSION " - %1").arg(m_db->shownName()));

    m_pb1 = new QProgressBar(this);
    m_pb1->setObjectName(QStringLiteral("pb1"));
    m_pb1->setRange(0, 100);
    m_pb1->setTextVisible(false);
    m_pb1->hide();
    // The two callbacks let maintenance reopen the database and refresh the pages without knowing
    // this window's members. They capture this and use the pages, which do not exist yet here, so
    // they must not be called during construction.
    m_maint =
        new MaintenanceCommands(this, *m_db, m_pb1, {[this] { return openDatabase(); }, [this] { afterRestore(); }});

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *pnl12 = new TitleBand(this);
    pnl12->setObjectName(QStringLiteral("pnl12"));
    pnl12->setFixedHeight(53);
    buildTitleBand(pnl12);
    outer->addWidget(pnl12);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setHandleWidth(6);
    m_splitter->setOpaqueResize(false);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: white; border-left: 1px solid #a0a0a0;"
                                             " border-right: 1px solid #d0d0d0; }"));
    m_splitter->addWidget(buildNavigation());

    auto *panel2 = new QFrame(m_splitter);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *p2 = new QVBoxLayout(panel2);
    p2->setContentsMargins(1, 1, 1, 1);
    m_pages = new QStackedWidget(panel2);
    p2->addWidget(m_pages);
    m_splitter->addWidget(panel2);
    // Width gained by enlarging the window goes to the pages, while the navigation panel keeps the
    // width the user gave it.
    m_splitter->setStretchFactor(1, 1);
    outer->addWidget(m_splitter, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setFixedHeight(22);
    m_statusBar->setSizeGripEnabled(false);
    m_statusLabel = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_statusLabel, 1);
    outer->addWidget(m_statusBar);
    // The progress bar was created before its sibling widgets and would lie beneath the status bar
    // it is placed over; raising it puts it on top.
    m_pb1->raise();

    // Filled before the pages are made, since each receives the context in its constructor. The
    // pointer to the database is borrowed: the window stays the owner.
    m_ctx.db = m_db.get();
    m_ctx.mainWindow = this;
    m_ctx.progress = m_pb1;
    m_ctx.setStatus = [this](const QString &t) { setStatus(t); };

    m_staff = new StaffPage(m_ctx, m_pages);
    m_day = new DayPage(m_ctx, m_pages);
    m_settle = new SettlementPage(m_ctx, m_pages);
    m_pages->addWidget(m_staff);
    m_pages->addWidget(m_day);
    m_pages->addWidget(m_settle);
    m_pages->setCurrentWidget(m_staff);

    // Client area 916 x 604 at 177, 140.
    resize(916, 604);
    // The three widths make up the client area: 147 for the navigation, 6 for the handle and 763
    // for the pages.
    m_splitter->setSizes({147, 916 - 147 - 6});
    move(177, 140);
    setMinimumSize(kMinimumSize);

    // Last, because it may show messages over this window, loads the staff page and sets the date
    // fields of the other two.
    FormCreate();
}

// Defined here, where Database is a complete type and the unique_ptr can delete it. The members go
// before QWidget deletes the child widgets, so a child's destructor must not touch the database.
TFormMain::~TFormMain() = default;

// Sizes are of the client area, while frame is what the borders and title bar add. With 1366 x 728
// available at 0, 0 and a frame of 16 x 39, the room is 1350 x 689. A wanted 916 x 604 at 177, 140
// keeps its size, but would reach down to 140 + 643 = 783, so it is centred at 217, 42.
QRect TFormMain::fittedGeometry(const QRect &wanted, const QSize &frame, const QRect &available) {
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));
    // The wanted size is cut to the room, then raised to the minimum, which is itself cut to the
    // room. On a very small screen the room therefore wins over kMinimumSize.
    const QSize size = wanted.size().boundedTo(room).expandedTo(kMinimumSize.boundedTo(room));
    QRect r(wanted.topLeft(), size);
    const QRect framed(r.topLeft(), r.size() + frame);
    // A window that fits where it was wanted is not moved; centring is for one that would stick
    // out on some side.
    if (!available.contains(framed))
        r.moveTopLeft(available.topLeft() +
                      QPoint(qMax(0, (room.width() - size.width()) / 2), qMax(0, (room.height() - size.height()) / 2)));
    return r;
}

void TFormMain::fitIntoScreen() {
    const QScreen *s = screen();
    if (!s)
        return;
    // The frame is known only once the window shows: room for a usual title bar and borders.
    const QMargins frame = WindowFrame::margins(this);
    const QRect r = fittedGeometry(geometry(), QSize(frame.left() + frame.right(), frame.top() + frame.bottom()),
                                   s->availableGeometry());
    // The minimum is lowered before resizing, as Qt would otherwise refuse a size below it on a
    // small screen.
    setMinimumSize(kMinimumSize.boundedTo(r.size()));
    resize(r.size());
    move(r.topLeft());
}

// Needs m_maint, the receiver of three of the buttons, so it runs after the maintenance commands
// are made.
void TFormMain::buildTitleBand(QWidget *band) {
    auto *btn3 = toolBarButton(band, "btn3", 7, 83, QStringLiteral("帮助"), QStringLiteral("帮助及视频演示"),
                               QStringLiteral("tb_help"));
    auto *btnClose = toolBarButton(band, "btnClose", 89, 83, QStringLiteral("关闭"), QStringLiteral("退出工资系统"),
                                   QStringLiteral("tb_close"));
    separator(band, "bvl1", 174);
    auto *btnZip = toolBarButton(band, "btnZip", 204, 82, QStringLiteral("压缩"), QStringLiteral("压缩优化数据库"),
                                 QStringLiteral("tb_zip"));
    auto *btnBack = toolBarButton(band, "btnBack", 282, 84, QStringLiteral("备份"), QStringLiteral("备份数据库"),
                                  QStringLiteral("tb_backup"));
    auto *btnRe = toolBarButton(band, "btnRe", 362, 83, QStringLiteral("恢复"), QStringLiteral("恢复数据库"),
                                QStringLiteral("tb_restore"));
    separator(band, "bvl2", 444);
    // The last button: its left and width are repeated in kToolBarEnd, which keeps the title
    // picture clear of it. Change both together.
    auto *btnLog = toolBarButton(band, "btnLog", 474, 104, QStringLiteral("修改记录"), QStringLiteral("查看修改记录"),
                                 QStringLiteral("tb_log"));
    connect(btnLog, &QToolButton::clicked, this, [this] { ChangeLogWindow::showFor(m_ctx); });
    connect(btn3, &QToolButton::clicked, this, &TFormMain::btn3Click);
    connect(btnClose, &QToolButton::clicked, this, &TFormMain::btnCloseClick);
    connect(btnZip, &QToolButton::clicked, m_maint, &MaintenanceCommands::btnZipClick);
    connect(btnBack, &QToolButton::clicked, m_maint, &MaintenanceCommands::btnBackClick);
    connect(btnRe, &QToolButton::clicked, m_maint, &MaintenanceCommands::btnReClick);
}

QWidget *TFormMain::buildNavigation() {
    m_panel1 = new NavPanel(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setMinimumWidth(60);
    m_pageButtons = new QButtonGroup(this);
    // Exclusive means a click has already moved the check mark when the handler runs. A handler
    // that stays on the old page has to check the old button again.
    m_pageButtons->setExclusive(true);
    // The index in this table becomes the index in m_speed, and showPage looks there with the
    // number of the Page. The rows must keep the order of that enumeration.
    const struct {
        const char *name;
        int top;
        const char *picture;
        const char *tip;
    } buttons[3] = {{"SpeedButton1", 27, "page_staff", "员工管理"},
                    {"SpeedButton2", 99, "page_day", "日常录入"},
                    {"SpeedButton3", 173, "page_settle", "结算打印"}};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(m_panel1);
        b->setObjectName(QLatin1String(buttons[i].name));
        b->setGeometry(11, buttons[i].top, 120, 50);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setIcon(Icons::pictureIcon(QLatin1String(buttons[i].picture), QSize(113, 46)));
        b->setIconSize(QSize(113, 46));
        // The buttons show nothing but a picture, so this text is what a screen reader has to say.
        b->setAccessibleName(QString::fromUtf8(buttons[i].tip));
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 4px; }"
                                        "QToolButton:checked { background: #dbe7f5; border: 1px solid #7fa6d0; }"
                                        "QToolButton:hover { border: 1px solid #9ab8d8; }"));
        m_pageButtons->addButton(b, i);
        m_speed[i] = b;
    }
    m_speed[0]->setChecked(true);
    connect(m_speed[0], &QToolButton::clicked, this, &TFormMain::SpeedButton1Click);
    connect(m_speed[1], &QToolButton::clicked, this, &TFormMain::SpeedButton2Click);
    connect(m_speed[2], &QToolButton::clicked, this, &TFormMain::SpeedButton3Click);

    m_img18 = new QLabel(m_panel1);
    m_img18->setObjectName(QStringLiteral("img18"));
    m_img18->setPixmap(Icons::picture(QStringLiteral("help_people"), QSize(64, 64)));
    m_img18->setFixedSize(64, 64);
    m_img18->setCursor(Qt::PointingHandCursor);
    m_img18->move(40, 300);
    // Both filters are installed once m_img18 exists, because the panel's resize event moves it.
    // The position set above holds until the first such event.
    m_img18->installEventFilter(this);
    m_panel1->installEventFilter(this);
    return m_panel1;
}

// The checks run in order and a refusal by either one skips the opening, leaving the window up
// without data so that restoring remains possible. The dates are set in any case.
void TFormMain::FormCreate() {
    if (checkDataFolder() && m_maint->checkDatabaseAtStart())
        openDatabase();
    // Read once, so the day page and the settlement range agree even around midnight. Started on
    // 17 May, the settlement range runs from 1 May to 17 May.
    const QDateTime now = QDateTime::currentDateTime();
    m_day->dtp1()->setDateTime(now);
    const QDate first(now.date().year(), now.date().month(), 1);
    m_settle->dtp2()->setDateTime(QDateTime(first, QTime(0, 0)));
    m_settle->dtp3()->setDateTime(now);
}

// Returns whether the start may go on to the database. False means the user has been told why it
// stays closed, or has declined to create an empty one; true may come with the database switched
// to read-only.
bool TFormMain::checkDataFolder() {
    // A server database has no folder here to look after.
    if (m_db->isServer())
        return true;
    const QString db = m_db->filePath();
    const QString dir = QFileInfo(db).absolutePath();
    // The folder counts as well as the file: SQLite creates its journal beside the database, so a
    // writable file in a locked folder still cannot be changed.
    const bool folderLocked = !QFileInfo(dir).isWritable();
    // A missing file is also reported as not writable, so existence is tested first; otherwise the
    // first start in a good folder would look locked.
    const bool fileLocked = QFileInfo::exists(db) && !QFileInfo(db).isWritable();
    if (folderLocked || fileLocked) {
        // When both are locked the folder is named, and the message's path follows the same
        // choice.
        const QString what = folderLocked ? QStringLiteral("数据文件夹") : QStringLiteral("数据文件");
        const QString where = FileSteps::shown(folderLocked ? dir : db);
        const Database::FileKind kind = Database::inspect(db);
        // Conversion writes the new file beside the old one and puts it in its
        // place: said before it is offered. A file kept read-only is not replaced.
        if (kind == Database::FileKind::Jet && JetImport::available()) {
            const QString how = folderLocked ? QStringLiteral("转换要在数据文件夹中写入新的数据库文件")
                                             : QStringLiteral("转换后的数据库文件要替换这个文件");
            // The texts go in through one arg call, which replaces the markers in a single pass. A
            // path that itself contains something like %2 is therefore shown unchanged.
            Prompter::get().error(
                this, QStringLiteral("数据库文件 %1 是旧格式 (Jet/Access) 的工资数据库，要转换后才能使用。\n"
                                     "%2，但%3 %4 不能写入"
                                     "（没有写入权限，或者是只读的文件系统），所以现在不能转换，数据库没有打开。\n"
                                     "程序没有改动这个文件。请让%3可以写入，然后重新启动程序，"
                                     "程序会再询问是否转换。")
                          .arg(FileSteps::shown(db), how, what, where));
            return false;
        }
        // Reading the file needs the write cut short rolled back first, which
        // SQLite can only do where it may write: not damage, and nothing to restore.
        if (kind == Database::FileKind::Sqlite && Database::unfinishedWrite(db)) {
            Prompter::get().error(
                this, QStringLiteral("数据库文件 %1 有一次没有完成的写入（程序或电脑在保存的中途停止了），"
                                     "写入前的数据记在旁边的日志文件 %2 中。\n"
                                     "打开数据库之前要先用这个日志撤回那次写入，但%3 %4 不能写入"
                                     "（没有写入权限，或者是只读的文件系统），所以现在不能撤回，数据库没有打开。\n"
                                     "数据没有损坏，程序没有改动任何文件。请让%3可以写入，然后重新启动程序。"
                                     "不要删除日志文件；复制数据时要把它和 %5 一起复制。")
                          .arg(FileSteps::shown(db), FileSteps::shown(db + QStringLiteral("-journal")), what, where,
                               QFileInfo(db).fileName()));
            return false;
        }
        // Has to come before openDatabase, which FormCreate calls after this returns true.
        m_db->setReadOnly(true);
        Prompter::get().notice(this, QStringLiteral("%1 %2 不能写入（没有写入权限，或者是只读的文件系统）。\n"
                                                    "程序以只读方式打开数据库：可以查看和打印，不能保存任何修改。")
                                         .arg(what, where));
        return true;
    }
    // Reached only when folder and file can be written; the locked cases have returned above.
    Maintenance::sweepLeftovers(db);
    const Database::FileKind kind = Database::inspect(db);
    // A file with content needs no question here. A Jet file passes too, and openDatabase offers
    // its conversion.
    if (kind != Database::FileKind::Missing && kind != Database::FileKind::Empty)
        return true;
    // No database and no traces of one is a first start, so a new database is made without asking.
    // With traces, an empty database could hide the lost data, hence the question with No as its
    // default. Of seven traces, five are listed and an ellipsis stands for the rest.
    const QStringList traces = Maintenance::earlierTraces(db);
    if (traces.isEmpty())
        return true;
    const auto answer = Prompter::get().question(
        this,
        QStringLiteral("数据库文件 %1 %2，但数据文件夹中还有以前的数据：\n%3\n\n"
                       "是否新建一个空的数据库？选“否”则不打开数据库，可以用“恢复”找回以前的数据。")
            .arg(FileSteps::shown(db),
                 kind == Database::FileKind::Missing ? QStringLiteral("不存在") : QStringLiteral("是空的"),
                 traces.mid(0, 5).join(QLatin1Char('\n')) + (traces.size() > 5 ? QStringLiteral("\n……") : QString())),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

// Also called by the maintenance commands, so the kind of the file is looked at anew each time. A
// conversion that does not go through returns false before anything is opened.
bool TFormMain::openDatabase() {
    if (!m_db->isServer() && Database::inspect(m_db->filePath()) == Database::FileKind::Jet &&
        !m_maint->convertJetDatabase())
        return false;
    return guarded(this, [this] {
        m_db->open();
        m_staff->loadWorker();
        // The staff list's count is the staff page's word; after a backup or
        // compaction another page may be showing.
        showPageStatus();
    });
}

void TFormMain::showPageStatus() {
    switch (m_page) {
    case Page::Staff:
        setStatus(m_staff->statusText());
        break;
    case Page::Day:
        m_day->showStatusAgain();
        break;
    case Page::Settlement:
        setStatus(kSettlementStatus);
        break;
    }
}

void TFormMain::setStatus(const QString &text) {
    m_statusLabel->setText(text);
}

QString TFormMain::statusText() const {
    return m_statusLabel->text();
}

// Switches without loading or asking; callers do that first. Called with the current page, it puts
// the check mark back after a click that led nowhere.
void TFormMain::showPage(Page page) {
    m_page = page;
    switch (page) {
    case Page::Staff:
        m_pages->setCurrentWidget(m_staff);
        break;
    case Page::Day:
        m_pages->setCurrentWidget(m_day);
        break;
    case Page::Settlement:
        m_pages->setCurrentWidget(m_settle);
        break;
    }
    m_speed[static_cast<int>(page)]->setChecked(true);
}

// Returns whether the page may be left. On a refusal it checks the day button again itself, so
// callers just return. It may be called from any page and asks nothing unless the day page is
// showing.
bool TFormMain::leaveDayPage() {
    const bool onDay = m_page == Page::Day;
    // An edit still open in a cell is taken over first, or isUnsaved below would miss it.
    if (onDay)
        m_day->commitEditors();
    m_staff->clearCurrentItem();
    m_day->clearCurrentItem();
    m_settle->clearCurrentItem();
    if (onDay && m_day->isUnsaved()) {
        const auto answer = Prompter::get().question(this, QStringLiteral("当前日期工资未保存,是否保存?"),
                                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // NoButton, an answer without a choice, counts as Cancel, so nothing is lost by it.
        // Answering No lets the user leave but does not clear the edits here.
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton) {
            m_speed[1]->setChecked(true);
            return false;
        }
        if (answer == QMessageBox::Yes) {
            m_day->save();
            // A save that failed keeps the edits and the day page.
            if (m_day->isUnsaved()) {
                m_speed[1]->setChecked(true);
                return false;
            }
        }
    }
    return true;
}

// Runs after the data has been replaced by a backup. Unsaved edits belong to the old data, so the
// user either reloads the day or keeps them on screen for comparison; otherwise the staff page is
// shown.
void TFormMain::afterRestore() {
    if (m_page == Page::Day)
        m_day->commitEditors();
    // Tested whatever page is showing, because leaving the day page with No can leave edits behind
    // in it.
    if (m_day->isUnsaved()) {
        const QString why = QStringLiteral("数据已从备份恢复。日常录入中没有保存的修改是在恢复之前输入的，"
                                           "不能再保存到恢复后的数据中。");
        const auto answer = Prompter::get().question(
            this,
            why + QStringLiteral("\n是否重新载入这一天，显示恢复后的数据？（选“是”将放弃这些修改；"
                                 "选“否”保留在屏幕上供对照，不能保存）"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            // The page is told why its edits no longer fit the data. If it is showing, it stays,
            // since going on to the staff page would hide what the user chose to keep and ask
            // about saving it.
            m_day->dataReplaced(why);
            if (m_page == Page::Day)
                return;
        } else {
            guarded(this, [this] {
                m_day->clearCurrentItem();
                m_day->enterPage();
            });
        }
    }
    SpeedButton1Click();
}

// Unlike the other two it has no early return for its own page: afterRestore relies on it to show
// the staff page and its status afresh.
void TFormMain::SpeedButton1Click() {
    guarded(this, [this] {
        if (!leaveDayPage())
            return;
        showPage(Page::Staff);
        setStatus(m_staff->statusText());
    });
}

// A click on the button of the page already showing must not call enterPage again, which would
// load over edits in progress. From the other pages there is nothing to ask, so leaveDayPage is
// not needed.
void TFormMain::SpeedButton2Click() {
    if (m_page == Page::Day) {
        m_speed[1]->setChecked(true);
        return;
    }
    const bool entered = guarded(this, [this] {
        m_staff->clearCurrentItem();
        m_settle->clearCurrentItem();
        m_day->clearCurrentItem();
        // Loaded before it shows: a loader that fails leaves the page shown before.
        m_day->enterPage();
        showPage(Page::Day);
    });
    // The click has already checked the new button; m_page still holds the page shown before
    // unless showPage was reached, so this puts the check mark back.
    if (!entered)
        showPage(m_page);
}

void TFormMain::SpeedButton3Click() {
    if (m_page == Page::Settlement) {
        m_speed[2]->setChecked(true);
        return;
    }
    const bool entered = guarded(this, [this] {
        if (!leaveDayPage())
            return;
        // Entered after the day's wages are saved or declined, so the settlement is loaded from
        // data that includes a save just made, and before it shows, so a failure keeps the earlier
        // page.
        m_settle->enterPage();
        showPage(Page::Settlement);
        setStatus(kSettlementStatus);
    });
    if (!entered)
        showPage(m_page);
}

void TFormMain::btn3Click() {
    if (!HelpWindow::reopen(this))
        Prompter::get().notice(this, QStringLiteral(" help.chm 无法找到帮助"));
}

void TFormMain::btnCloseClick() {
    close();
}

void TFormMain::closeEvent(QCloseEvent *event) {
    // Closing must not drop a day's unsaved wages: ask as when leaving the page.
    if (m_page == Page::Day) {
        // Starts as false, so an error inside guarded keeps the window open just as Cancel or a
        // failed save does.
        bool leave = false;
        guarded(this, [&] { leave = leaveDayPage(); });
        if (!leave) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// The progress bar is in no layout and is placed by hand over the status bar. The pointers are
// tested because the window can get events before both are made.
void TFormMain::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_pb1 && m_statusBar)
        m_pb1->setGeometry(0, m_statusBar->geometry().top(), width() - 5, 22);
}

// Activating the window hides the staff page's worker dialog. Events arrive during construction as
// well, before m_staff is set, hence the test.
bool TFormMain::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate && m_staff)
        m_staff->hideWorkerDialog();
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        // The base class handles the event first; the bar is then placed where the status bar sits
        // by that time. A change of layout can move it without resizing the window, which
        // resizeEvent would not notice.
        const bool r = QWidget::event(event);
        if (m_pb1 && m_statusBar)
            m_pb1->setGeometry(0, m_statusBar->geometry().top(), width() - 5, 22);
        return r;
    }
    return QWidget::event(event);
}

// Keeps the help picture centred near the bottom of the panel: in a panel 147 wide the 64 pixel
// picture starts at 41, with 66 pixels free below it. The resize event is passed on, while a mouse
// release on the picture opens the help and ends here.
bool TFormMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_panel1 && event->type() == QEvent::Resize)
        m_img18->move((m_panel1->width() - m_img18->width()) / 2, m_panel1->height() - 130);
    if (watched == m_img18 && event->type() == QEvent::MouseButtonRelease) {
        btn3Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
