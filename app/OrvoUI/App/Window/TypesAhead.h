#pragma once
// QML files compiled ahead: from the moment an engine exists its loading
// thread compiles them and the modules they import, while the launch builds
// its model on the main thread, so that the later loads of the same files
// (the main window, its routes and menu bar, the first screen) find them
// ready instead of waiting for that thread. Main thread only.

#include <QList>
#include <QPointer>
#include <QUrl>

#include <vector>

class QQmlComponent;
class QQmlEngine;

namespace OrvoUI::App {

class TypesAhead {
  public:
    // Makes the Orvo modules importable on `engine` first: an import that
    // failed while loading ahead would stay failed for the later loads.
    TypesAhead(QQmlEngine& engine, const QList<QUrl>& files);
    ~TypesAhead();
    TypesAhead(const TypesAhead&) = delete;
    TypesAhead& operator=(const TypesAhead&) = delete;

    // Does on this thread what the loading thread has asked of it so far,
    // as the event loop or a load that waits for that thread would: each
    // imported module's set-up on the engine, which that thread waits for,
    // and the news of files it has compiled. For a launch that keeps the
    // main thread busy meanwhile; it delivers nothing else.
    void serve();

    // Lets the files go once the loads that needed them have taken them;
    // nothing is held after it. The engine may also go first: the files go
    // with it.
    void release();

  private:
    std::vector<QPointer<QQmlComponent>> components_;
};

}  // namespace OrvoUI::App
