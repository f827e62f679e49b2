#pragma once
// The OpenGL context that Qt Quick's windows and the web engine's views
// share. The first context a process makes loads the GL driver, a tenth of a
// second and more on a software one, so this one is made on a worker while
// the main thread builds the window, and is ready before any window is
// shown. Without it the application object would make it on the main
// thread inside its constructor, ahead of everything else; the web engine,
// loaded when a web summary is first shown, finds it made.

#include "Orvo/WindowDrawing.h"

#include <memory>

class QOpenGLContext;
class QThread;

namespace Orvo {

class SharedGLContext {
  public:
    // Before the application object: takes the shared context's place, so
    // that the application object (and the web engine's set-up, in a
    // program that links the engine) leave the making to this one.
    SharedGLContext();
    // Waits for the worker. A context started stays until the application
    // object ends; one never started is dropped here.
    ~SharedGLContext();
    SharedGLContext(const SharedGLContext&) = delete;
    SharedGLContext& operator=(const SharedGLContext&) = delete;

    // After the application object: starts making the context on a worker.
    void startMaking();
    // Waits for the context, which every context made afterwards shares
    // with: call before the first window is shown and before the first web
    // view. Main thread; once, after startMaking().
    void install();

  private:
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QThread> maker_;
};

// Before the application object, in place of the web engine's own set-up,
// which needs the engine loaded: what the engine asks of Qt Quick, besides
// the contexts shared (Qt::AA_ShareOpenGLContexts) and the shared context
// that a SharedGLContext makes. Windows that draw in software make no GL
// context: the SharedGLContext then only holds the shared one's place,
// never made, and the engine composites its pages in software.
void prepareDeferredWebEngine(WindowDrawing drawing);

}  // namespace Orvo
