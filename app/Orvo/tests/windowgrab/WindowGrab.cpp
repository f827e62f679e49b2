// The eye of the scenes window test: takes a window of the X server by its
// id into a PNG once it has stopped changing, and compares a picture with
// the scene drawn for the same state, as the whole-UI test compares scenes
// with their references (each channel within 2, at most 0.1 % of the
// pixels beyond), with rectangles that legitimately differ left out.
//
//   window-grab settle <window id> <out.png> [timeout seconds]
//     grabs every 200 ms until two grabs in a row are equal, then writes the
//     last; status 1 when the window never settles (the last grab is still
//     written) or cannot be grabbed.
//   window-grab compare <actual.png> <expected.png> <diff.png> [--top N]
//                       [x,y,w,h ...]
//     status 0 when they match; else 1, with the diff image written (pixels
//     beyond the tolerance red, masked ones blue, the rest the expected
//     picture dimmed) and named on standard error. With --top, the first N
//     rows of the actual picture (a strip the scene does not draw) are left
//     out; the rectangles are in the expected picture's pixels.
//
// settle runs on Qt's xcb platform (the window is another process's);
// compare needs no display.

#include "OrvoUI/Testing/SceneDifference.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int grabIntervalMS = 200;

int usage() {
    std::cerr << "usage: window-grab settle <window id> <out.png> [timeout seconds]\n"
                 "       window-grab compare <actual.png> <expected.png> <diff.png> "
                 "[--top N] [x,y,w,h ...]\n";
    return 2;
}

std::optional<QRect> rectangle(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || values[i] < 0) return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

QImage grab(QScreen& screen, WId window) {
    return screen.grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
}

int settle(int argc, char** argv) {
    if (argc < 4 || argc > 5) return usage();
    bool ok = false;
    const WId window = QString::fromLocal8Bit(argv[2]).toULongLong(&ok, 0);
    if (!ok) return usage();
    const QString out = QString::fromLocal8Bit(argv[3]);
    const double timeout = argc == 5 ? std::atof(argv[4]) : 60;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::cerr << "window-grab: no screen\n";
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    QImage last = grab(*screen, window);
    while (true) {
        QThread::msleep(grabIntervalMS);
        const QImage next = grab(*screen, window);
        if (next.isNull()) {
            std::cerr << "window-grab: window " << argv[2] << " cannot be grabbed\n";
            return 1;
        }
        const bool settled = next == last;
        last = next;
        if (settled) break;
        if (clock.elapsed() > timeout * 1000) {
            last.save(out);
            std::cerr << "window-grab: window " << argv[2] << " still changed after " << timeout
                      << " s; its last picture is " << argv[3] << '\n';
            return 1;
        }
    }
    if (!last.save(out)) {
        std::cerr << "window-grab: cannot write " << argv[3] << '\n';
        return 1;
    }
    return 0;
}

int compare(int argc, char** argv) {
    if (argc < 5) return usage();
    int top = 0;
    std::vector<QRect> masks;
    for (int i = 5; i < argc; ++i) {
        if (std::string(argv[i]) == "--top" && i + 1 < argc) {
            bool ok = false;
            top = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok || top < 0) return usage();
            continue;
        }
        const auto mask = rectangle(QString::fromLocal8Bit(argv[i]));
        if (!mask) return usage();
        masks.push_back(*mask);
    }
    const QImage whole = QImage(QString::fromLocal8Bit(argv[2]));
    const QImage expected =
        QImage(QString::fromLocal8Bit(argv[3])).convertToFormat(QImage::Format_RGB32);
    if (whole.isNull() || expected.isNull()) {
        std::cerr << "window-grab: cannot read " << (whole.isNull() ? argv[2] : argv[3]) << '\n';
        return 1;
    }
    if (whole.width() != expected.width() || whole.height() - top != expected.height()) {
        std::cerr << "window-grab: " << argv[2] << " is " << whole.width() << "x" << whole.height()
                  << " with " << top << " rows left out, " << argv[3] << " " << expected.width()
                  << "x" << expected.height() << '\n';
        return 1;
    }
    const QImage actual =
        whole.copy(0, top, whole.width(), expected.height()).convertToFormat(QImage::Format_RGB32);
    const OrvoUI::Testing::SceneDifference difference =
        OrvoUI::Testing::sceneDifference(actual, expected, masks);
    if (difference.matches()) return 0;
    difference.diff.save(QString::fromLocal8Bit(argv[4]));
    std::cerr << "window-grab: " << argv[2] << " differs from " << argv[3] << " in "
              << difference.share * 100 << " % of its pixels; see " << argv[4] << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode != "settle" && mode != "compare") return usage();
    if (mode == "compare") return compare(argc, argv);
    QGuiApplication app(argc, argv);
    return settle(argc, argv);
}
