// Renders the program's SVG pictures as PNG files for a build without Qt SVG:
// each at its own size and at four times it, with the same renderer the Linux
// build draws them with; and the program's icon as an .ico file.
//   svgtopng RES_DIR OUT_DIR
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

static QImage render(QSvgRenderer &svg, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size.width(), size.height()));
    return img;
}

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: svgtopng RES_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const QDir res(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(QString::fromLocal8Bit(argv[2]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const QString &name : res.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        QSvgRenderer svg(res.filePath(name));
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s: not a picture\n", qPrintable(name));
            return 1;
        }
        const QString base = name.chopped(4);
        const QSize size = svg.defaultSize();
        if (!render(svg, size).save(out.filePath(base + QStringLiteral(".png"))) ||
            !render(svg, size * 4).save(out.filePath(base + QStringLiteral("@4x.png"))))
            return 1;
        if (base == QLatin1String("app_icon")) {
            QImageWriter ico(out.filePath(QStringLiteral("quillfen.ico")), "ico");
            if (!ico.write(render(svg, QSize(256, 256)))) {
                std::fprintf(stderr, "quillfen.ico: %s\n", qPrintable(ico.errorString()));
                return 1;
            }
        }
    }
    return 0;
}
