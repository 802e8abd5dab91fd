#include "widgets/errorguard.h"

#include "data/dberror.h"
#include "widgets/prompter.h"

#include <QWidget>
#include <exception>

namespace {
// The server went away under an action: connect again at once, and while that
// fails, whenever the user says the server is back. Whatever the screen shows
// unsaved stays there to be saved again.
void reconnectAfter(QWidget *parent, const ConnectionLostError &e) {
    QString why;
    {
        WaitCursor wait;
        why = e.reconnect();
    }
    while (!why.isEmpty()) {
        const auto answer = Prompter::get().question(
            parent,
            QStringLiteral("%1\n\n重新连接服务器没有成功：%2\n\n服务器恢复后按“重试”再连接；"
                           "按“取消”则下一次操作时再连接。屏幕上没有保存的内容仍然保留。")
                .arg(e.message(), why),
            QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, QStringLiteral("Quillfen"));
        if (answer != QMessageBox::Retry)
            return;
        WaitCursor wait;
        why = e.reconnect();
    }
    Prompter::get().error(parent, QStringLiteral("%1\n\n已经重新连接到服务器。屏幕上没有保存的内容仍然保留，"
                                                 "可以再做一次（例如再按“保存”）。")
                                      .arg(e.message()));
}
} // namespace

bool guarded(QWidget *parent, const std::function<void()> &action) {
    try {
        action();
        return true;
    } catch (const ConnectionLostError &e) {
        reconnectAfter(parent, e);
    } catch (const DbError &e) {
        Prompter::get().error(parent, e.message());
    } catch (const std::exception &e) {
        Prompter::get().error(parent, QString::fromUtf8(e.what()));
    } catch (const ActionAbandoned &) {
    }
    return false;
}
