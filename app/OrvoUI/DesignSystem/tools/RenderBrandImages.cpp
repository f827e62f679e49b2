// render-brand-images <Brand folder>: draws every SVG of the folder as the
// PNGs the app ships, at 1x, 2x and 3x ("<name>.png", "<name>-2x.png",
// "<name>-3x.png"), each at the SVG's own size times the density. Run it
// after changing a drawing and commit the PNGs with it.
//
// render-brand-images --icon <SVG> <theme folder> <name> <size>...: draws one
// SVG as the icon theme's square "<size>x<size>/apps/<name>.png" images; the
// build draws the application icons this way.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

QImage drawn(QSvgRenderer& svg, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), image.size()));
    painter.end();
    return image;
}

int drawIcons(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: render-brand-images --icon <SVG> <theme folder> <name> <size>...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s is no SVG drawing\n", argv[2]);
        return 1;
    }
    const QDir theme(QString::fromLocal8Bit(argv[3]));
    const QString name = QString::fromLocal8Bit(argv[4]);
    for (int at = 5; at < argc; ++at) {
        bool number = false;
        const int size = QString::fromLatin1(argv[at]).toInt(&number);
        if (!number || size <= 0) {
            std::fprintf(stderr, "%s is no icon size\n", argv[at]);
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString out = theme.filePath(folder + QLatin1Char('/') + name + ".png");
        if (!theme.mkpath(folder) || !drawn(svg, QSize(size, size)).save(out, "PNG")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--icon") == 0) return drawIcons(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-brand-images <folder of SVG drawings>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QStringList drawings = folder.entryList({QStringLiteral("*.svg")}, QDir::Files);
    if (drawings.isEmpty()) {
        std::fprintf(stderr, "no SVG drawings in %s\n", argv[1]);
        return 1;
    }
    for (const QString& file : drawings) {
        QSvgRenderer svg(folder.filePath(file));
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s is no SVG drawing\n", qPrintable(file));
            return 1;
        }
        const QString name = file.chopped(4);
        const struct {
            int scale;
            const char* suffix;
        } densities[] = {{1, ""}, {2, "-2x"}, {3, "-3x"}};
        for (const auto& density : densities) {
            const QImage image = drawn(svg, svg.defaultSize() * density.scale);
            const QString out = folder.filePath(name + QLatin1String(density.suffix) + ".png");
            if (!image.save(out, "PNG")) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(out));
                return 1;
            }
            std::printf("%s\n", qPrintable(out));
        }
    }
    return 0;
}
