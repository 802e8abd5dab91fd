/*
 * Turns picture names and indexes into pixmaps and icons from the compiled-in resources. The list
 * and menu functions build a name and go through pictureIcon to picture, which renders each name
 * and size once and then answers from its cache. A list index out of range, or a menu index
 * without a file, gives a null icon.
 */
#include "widgets/icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#ifndef QUILLFEN_PNG_PICTURES
#include <QSvgRenderer>
#endif

// The pictures are compiled into the static UI library; register them once.
static void initResources() {
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stands before Icons.
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Icons {

// A cache key looks like il2_1@16x20. A name without a file gives a transparent pixmap of the
// asked size, and that is cached too.
QPixmap picture(const QString &name, QSize size) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(size.width()).arg(size.height());
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    initResources();
#ifdef QUILLFEN_PNG_PICTURES
    // Rendered from the SVG at build time: its own size as it is, any other
    // from the one four times as large.
    QPixmap pm(QStringLiteral(":/res/%1.png").arg(name));
    // A missing file loads as a null pixmap, whose size differs, so it also tries the large one.
    if (pm.size() != size) {
        const QPixmap large(QStringLiteral(":/res/%1@4x.png").arg(name));
        pm = large.isNull() ? QPixmap(size) : large.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (large.isNull())
            pm.fill(Qt::transparent);
    }
#else
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/res/%1.svg").arg(name));
    if (renderer.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, size.width(), size.height()));
    }
#endif
    cache.insert(key, pm);
    return pm;
}

QIcon pictureIcon(const QString &name, QSize size) {
    QIcon icon;
    const QPixmap pm = picture(name, size);
    // Selected and Active get the same pixmap; otherwise the style may tint the icon on a
    // highlighted row.
    icon.addPixmap(pm, QIcon::Normal);
    icon.addPixmap(pm, QIcon::Selected);
    icon.addPixmap(pm, QIcon::Active);
    return icon;
}

static QIcon listed(const char *prefix, int index, int count, QSize size) {
    if (index < 0 || index >= count)
        return QIcon();
    return pictureIcon(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(index), size);
}

QIcon il1(int index) {
    return listed("il1", index, 3, QSize(16, 24));
}
QIcon il2(int index) {
    return listed("il2", index, 3, QSize(16, 20));
}
QIcon il3(int index) {
    return listed("il3", index, 3, QSize(45, 45));
}

QIcon menu(int index) {
    initResources();
    const QString name = QStringLiteral("menu_%1").arg(index);
#ifdef QUILLFEN_PNG_PICTURES
    // Checked here because picture would return a transparent pixmap, giving a blank icon instead
    // of none.
    if (!QFile::exists(QStringLiteral(":/res/%1.png").arg(name)))
#else
    if (!QFile::exists(QStringLiteral(":/res/%1.svg").arg(name)))
#endif
        return QIcon();
    return pictureIcon(name, QSize(16, 16));
}

} // namespace Icons
