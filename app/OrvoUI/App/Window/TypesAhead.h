#pragma once
// QML files compiled ahead: from the moment an engine exists its loading
// thread compiles them and the modules they import, while the launch builds
// its model on the main thread, so that the later loads of the same files
// (the main window, its routes and menu bar, the first screen) find them
// ready instead of waiting for that thread. Main thread only.
//
// The loading thread asks the main thread to set each module up on the
// engine as it first imports it, and waits for the answer; a main thread
// busy building the model answers late, a dozen times over. So the modules
// the files import are imported first, at once, while the main thread waits
// for them and answers at once; the files then compile without it.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

class QQmlComponent;
class QQmlEngine;

namespace OrvoUI::App {

class TypesAhead {
  public:
    // Makes the Orvo modules importable on `engine` first: an import that
    // failed while loading ahead would stay failed for the later loads.
    // Then imports `modules` (QML module names), waiting for them, and
    // begins compiling `files`.
    TypesAhead(QQmlEngine& engine, const QStringList& modules, const QList<QUrl>& files);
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

    // Why importing the modules ahead failed (a module not installed, or
    // misnamed); empty when it did not. The files' own loads then import
    // what they can, as without it.
    const QString& importError() const { return importError_; }

  private:
    QString importError_;
    std::vector<QPointer<QQmlComponent>> components_;
};

}  // namespace OrvoUI::App
