#include "Orvo/SharedGLContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QThread>

#include <cassert>

// Qt Gui's own, exported for the web engine and Qt Quick, which read it when
// they make their contexts; not in Qt's public headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();

namespace Orvo {
namespace {

// The shared context lives until the application object ends, after the web
// engine's own teardown, a post routine added later and so run earlier; a
// launch that ends early may end it while its worker still runs.
QOpenGLContext* startedContext = nullptr;
QThread* startedMaker = nullptr;

void dropStartedContext() {
    if (startedMaker) startedMaker->wait();
    startedMaker = nullptr;
    qt_gl_set_global_share_context(nullptr);
    delete startedContext;
    startedContext = nullptr;
}

}  // namespace

SharedGLContext::SharedGLContext() : context_(std::make_unique<QOpenGLContext>()) {
    assert(!QCoreApplication::instance() && !qt_gl_global_share_context());
    // The application object (told to share contexts) and the web engine's
    // set-up each make one only where none is shared yet.
    qt_gl_set_global_share_context(context_.get());
}

SharedGLContext::~SharedGLContext() {
    if (maker_) maker_->wait();
    startedMaker = nullptr;
    if (context_) qt_gl_set_global_share_context(nullptr);
}

void SharedGLContext::startMaking() {
    assert(QCoreApplication::instance() && context_ && !maker_);
    // From here the application object owns it, made or not, whether or not
    // install() is reached.
    startedContext = context_.release();
    qAddPostRoutine(dropStartedContext);
    QOpenGLContext* const context = startedContext;
    context->setScreen(QGuiApplication::primaryScreen());
    context->setFormat(QSurfaceFormat::defaultFormat());
    QThread* const mainThread = QThread::currentThread();
    maker_.reset(QThread::create([context, mainThread] {
        // A context that cannot be made stays invalid; the web engine then
        // says so and draws without its GPU path, as it would have.
        context->create();
        context->doneCurrent();
        context->moveToThread(mainThread);
    }));
    context->moveToThread(maker_.get());
    startedMaker = maker_.get();
    maker_->start();
}

void SharedGLContext::install() {
    assert(maker_);
    maker_->wait();
    startedMaker = nullptr;
    maker_.reset();
    // A platform that makes no contexts off its main thread gets it here, as
    // it would have had it without the worker.
    if (startedContext && !startedContext->isValid()) startedContext->create();
}

void prepareDeferredWebEngine(WindowDrawing drawing) {
    QQuickWindow::setGraphicsApi(drawing == WindowDrawing::software
                                     ? QSGRendererInterface::Software
                                     : QSGRendererInterface::OpenGLRhi);
}

}  // namespace Orvo
