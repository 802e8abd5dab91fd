/*
 * Runs an action, shows the message of an error it throws, and returns true only if it ran to its
 * end.
 */
#include "app/errorguard.h"

#include "app/prompter.h"
#include "data/dberror.h"

#include <QWidget>
#include <exception>

bool guarded(QWidget *parent, const std::function<void()> &action) {
    try {
        action();
        return true;
    } catch (const DbError &e) {
        Prompter::get().error(parent, e.message());
    } catch (const std::exception &e) {
        Prompter::get().error(parent, QString::fromUtf8(e.what()));
    } catch (const ActionAbandoned &) {
    }
    return false;
}
