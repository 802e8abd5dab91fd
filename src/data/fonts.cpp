#include "data/fonts.h"

#include <QFont>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#endif

namespace Fonts {

#ifdef Q_OS_WIN

namespace {

QString firstPresent(const QStringList &families, const QStringList &wanted) {
    for (const QString &f : wanted)
        if (families.contains(f, Qt::CaseInsensitive))
            return f;
    return QString();
}

} // namespace

// Windows in Chinese has 微软雅黑 (Microsoft YaHei) and 黑体 for the sans faces
// and 宋体 (SimSun) for the serif one. A Windows without them (another
// language's) gets the WenQuanYi Micro Hei shipped beside the program; the
// free faces the Linux build uses are taken where present (Wine shows the
// host's), so that a page lays out as it does there.
void install() {
    const QStringList families = QFontDatabase::families();
    QString sans =
        firstPresent(families, {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), QStringLiteral("SimHei"),
                                QStringLiteral("黑体"), QStringLiteral("WenQuanYi Micro Hei")});
    if (sans.isEmpty()) {
        const QString shipped =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts/wqy-microhei.ttc"));
        const int id = QFontDatabase::addApplicationFont(shipped);
        const QStringList added = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!added.isEmpty())
            sans = added.first();
    }
    QString serif = firstPresent(families, {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                                            QStringLiteral("AR PL UMing CN")});
    if (serif.isEmpty())
        serif = sans;
    if (sans.isEmpty())
        sans = serif;
    if (sans.isEmpty())
        return;
    for (const char *face : {"MS Sans Serif", "MS Shell Dlg 2", "Tahoma", "Segoe UI", "黑体", "SimHei"})
        QFont::insertSubstitutions(QString::fromUtf8(face), {sans});
    QFont::insertSubstitutions(QStringLiteral("宋体"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), sans});
}

#else

void install() {
    const QString sans = QStringLiteral("WenQuanYi Micro Hei");
    const QString serif = QStringLiteral("AR PL UMing CN");
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {sans});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {sans});
    QFont::insertSubstitutions(QStringLiteral("黑体"), {sans});
    QFont::insertSubstitutions(QStringLiteral("SimHei"), {sans});
    QFont::insertSubstitutions(QStringLiteral("宋体"), {serif, QStringLiteral("AR PL UMing TW"), sans});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {serif, sans});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), sans});
}

#endif

} // namespace Fonts
