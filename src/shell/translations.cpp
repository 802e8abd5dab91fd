/*
 * Installs Qt's Chinese texts once per process; later calls find the translator in a static and
 * return at once.
 */
#include "shell/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Translations {

bool install() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static QTranslator *qtbase = nullptr;
    if (qtbase)
        return true;
    auto *t = new QTranslator(QCoreApplication::instance());
    // A failed load leaves qtbase null, so a later call tries again.
    if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qtbase = t;
    return true;
}

} // namespace Translations
