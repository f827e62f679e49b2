// The yardstick of the app's start-up: an empty Qt Quick window of the
// app's size, which says "first frame" on standard error once its first
// frame is on the screen.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(
        "import QtQuick\nWindow { visible: true; width: 1200; height: 780; color: \"white\" }");
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::fputs("first frame\n", stderr);
            std::fflush(stderr);
        },
        Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
