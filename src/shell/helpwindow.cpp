/*
 * Finds the manual on disk and shows it in a window of its own with contents, back and forward
 * buttons. reopen closes a help window still showing, looks the manual up again and returns null
 * if there is none.
 */
#include "shell/helpwindow.h"

#include "data/datapaths.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kFirstPage = QStringLiteral("index.html");
}

QString HelpWindow::title() {
    return QStringLiteral("Quillfen帮助及视频");
}

QString HelpWindow::manualDir() {
    // The folder beside the program wins over the shared one. A folder counts only if it holds the
    // first page, so an empty one is passed over.
    const QDir prog(DataPaths::programDir());
    for (const QString &dir :
         {prog.filePath(QStringLiteral("help")), prog.filePath(QStringLiteral("../share/quillfen/help"))}) {
        if (QFileInfo(QDir(dir).filePath(kFirstPage)).isFile())
            return QDir(dir).absolutePath();
    }
    return QString();
}

QString HelpWindow::firstPage() {
    const QString dir = manualDir();
    // Without the test an empty folder name would stand for the current directory.
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kFirstPage);
}

HelpWindow *HelpWindow::reopen(QWidget *owner) {
    // An open help window is known by its title alone, so the constructor must set exactly
    // title(). The list is a copy, which closing does not disturb.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title() && w->isVisible())
            w->close();
    const QString page = firstPage();
    if (page.isEmpty())
        return nullptr;
    auto *help = new HelpWindow(page, owner);
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

HelpWindow::HelpWindow(const QString &page, QWidget *owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    // The pointer reopen returns is valid only until the window is closed or its owner destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title());
    setWindowIcon(Icons::pictureIcon(QStringLiteral("tb_help"), QSize(32, 32)));
    resize(900, 680);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *bar = new QHBoxLayout;
    auto *home = new QPushButton(QStringLiteral("目录"), this);
    auto *back = new QPushButton(QStringLiteral("后退"), this);
    auto *forward = new QPushButton(QStringLiteral("前进"), this);
    home->setObjectName(QStringLiteral("helpHome"));
    back->setObjectName(QStringLiteral("helpBack"));
    forward->setObjectName(QStringLiteral("helpForward"));
    bar->addWidget(home);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    layout->addWidget(m_browser, 1);

    // There is no history yet; the browser's signals enable the buttons later.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(home, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    // Set after the connections, so the buttons hear of the first page too. This first source is
    // also where home() returns.
    m_browser->setSource(QUrl::fromLocalFile(page));
}
