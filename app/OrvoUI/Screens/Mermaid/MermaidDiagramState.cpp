/*
 * Draws a diagram's source after a pause in its changes and keeps the latest output for QML. The
 * setters and `componentComplete` lead to `schedule`, which cancels the waiting task and spawns
 * `drawLater`; that one calls the renderer, whose reports come back through `show`. `AppDiagrams`
 * carries the renderers from C++ to QML in a property of the engine, so `install` has to run
 * before `create` reads it.
 */
#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"

#include "Error/Error.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace OrvoUI::Screens {

namespace {

constexpr double debounceSeconds = 0.4;

// The engine property that holds the installed renderers.
constexpr const char* installedRenderers = "orvoDiagramRenderers";

}  // namespace

void AppDiagrams::install(QQmlEngine& engine, MermaidRenderers& renderers) {
    // Keeps the QML engine's garbage collector from deleting an object that C++ owns.
    QJSEngine::setObjectOwnership(&renderers, QJSEngine::CppOwnership);
    engine.setProperty(installedRenderers, QVariant::fromValue(static_cast<QObject*>(&renderers)));
}

// With no renderers installed the property is an invalid variant, the cast yields null, and QML
// reads null.
AppDiagrams* AppDiagrams::create(QQmlEngine* engine, QJSEngine*) {
    // The engine owns the singleton; the renderers stay the installer's.
    return new AppDiagrams(
        qobject_cast<MermaidRenderers*>(engine->property(installedRenderers).value<QObject*>()));
}

MermaidDiagramState::MermaidDiagramState(QObject* parent) : QObject(parent) {}

MermaidDiagramState::~MermaidDiagramState() {
    pending_.request_stop();
}

void MermaidDiagramState::setRenderers(MermaidRenderers* renderers) {
    if (renderers_ == renderers) return;
    renderers_ = renderers;
    emit inputChanged();
    // The key does not cover the renderers; left in place, it would make `schedule` skip an
    // unchanged source.
    key_.clear();
    schedule();
}

void MermaidDiagramState::setSource(const QString& source) {
    if (source_ == source) return;
    source_ = source;
    emit inputChanged();
    schedule();
}

void MermaidDiagramState::setDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    emit inputChanged();
    schedule();
}

MermaidDiagramState::Status MermaidDiagramState::status() const {
    switch (output_.kind) {
        case MermaidRenderOutput::Kind::image:
            return Image;
        case MermaidRenderOutput::Kind::failed:
            return Failed;
        case MermaidRenderOutput::Kind::rendering:
            break;
    }
    return Rendering;
}

// QML sets the initial properties one by one. `schedule` ignores them until now, so they lead to
// one drawing.
void MermaidDiagramState::componentComplete() {
    complete_ = true;
    schedule();
}

void MermaidDiagramState::schedule() {
    if (!complete_ || !renderers_) return;
    // Source "graph TD" in dark gives "graph TD|true". An equal key means that drawing is already
    // scheduled or done.
    const QString key = source_ + (dark_ ? QStringLiteral("|true") : QStringLiteral("|false"));
    if (key == key_) return;
    key_ = key;
    pending_.request_stop();
    // A stopped source cannot be reset, so each task gets a new one.
    pending_ = std::stop_source();
    emit restarted();
    OrvoRuntime::spawn(drawLater(QPointer<MermaidDiagramState>(this), renderers_->executor(),
                                 pending_.get_token()),
                       "mermaid-diagram-debounce");
}

// Static, with a guarded pointer, because the wait can outlast the object.
QCoro::Task<void> MermaidDiagramState::drawLater(QPointer<MermaidDiagramState> self,
                                                 OrvoRuntime::MainExecutor& executor,
                                                 std::stop_token stop) {
    try {
        co_await executor.sleep(debounceSeconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    if (!self || stop.stop_requested() || !self->renderers_) co_return;
    if (!self->renderer_) self->renderer_ = self->renderers_->make();
    // Source and appearance are read after the wait, not captured before it.
    self->renderer_->render(self->source_.toStdString(), self->dark_,
                            [self](const MermaidRenderOutput& output) {
                                if (self) self->show(output);
                            });
}

void MermaidDiagramState::show(const MermaidRenderOutput& output) {
    if (output == output_) return;
    output_ = output;
    emit outputChanged();
}

}  // namespace OrvoUI::Screens
