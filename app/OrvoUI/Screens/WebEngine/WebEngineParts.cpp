/*
 * Builds the table through which the app reaches the web engine. lockDown ties a view to one
 * bridge object and one injected script and cuts its profile off from everything but data: URLs;
 * release undoes the profile part. The view is handled as a plain QObject through its named
 * properties. Scheme registration has to come before the engine's first profile, while the
 * lock-down works on a view that already has one.
 */
#include "OrvoUI/Screens/WebEngine/WebEngineParts.h"

#include "OrvoUI/Screens/WebEngine/MermaidWebRenderer.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QQmlWebChannel>
#include <QQuickWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlScheme>

namespace OrvoUI::Screens::WebEngine {
namespace {

// Every request but the page's own data: document and images is refused.
class DataOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (info.requestUrl().scheme() != QStringLiteral("data")) info.block(true);
    }
};

// Null when the view has no such property or no profile yet; both callers then skip the
// interceptor.
QQuickWebEngineProfile* profileOf(QObject* view) {
    return view->property("profile").value<QQuickWebEngineProfile*>();
}

void lockDown(QObject* view, QObject* bridge, const QString& script, QObject* owner) {
    if (auto* profile = profileOf(view))
        profile->setUrlRequestInterceptor(new DataOnlyInterceptor(owner));
    auto* channel = new QQmlWebChannel(owner);
    channel->registerObject(QStringLiteral("orvo"), bridge);
    // World 0 is the main world, the same one the script below is injected into, so the script can
    // reach the channel's transport.
    view->setProperty("webChannelWorld", QVariant::fromValue(0u));
    view->setProperty("webChannel", QVariant::fromValue(channel));
    if (QObject* scripts = view->property("userScripts").value<QObject*>()) {
        QWebEngineScript injected;
        injected.setName(QStringLiteral("orvo-bridge"));
        injected.setInjectionPoint(QWebEngineScript::DocumentCreation);
        injected.setWorldId(QWebEngineScript::MainWorld);
        injected.setRunsOnSubFrames(false);
        injected.setSourceCode(script);
        // Called by name through the meta-object, since the collection is only known here as a
        // QObject.
        QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, injected));
    }
}

void release(QObject* view) {
    // Must run while `owner` still lives: its end deletes the interceptor, and the profile would
    // keep a dangling pointer.
    if (auto* profile = profileOf(view)) profile->setUrlRequestInterceptor(nullptr);
}

std::shared_ptr<MermaidRenderer> makeMermaidRenderer(OrvoRuntime::MainExecutor& executor) {
    return MermaidWebRenderer::factory(executor)();
}

}  // namespace

void registerMermaidScheme() {
    QWebEngineUrlScheme mermaid(QByteArray(mermaidScheme.data(), qsizetype(mermaidScheme.size())));
    // Path syntax means the scheme's URLs carry no host or port, just a path after the colon.
    mermaid.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    mermaid.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(mermaid);
}

const Entry& linkedParts() {
    // The values follow the field order of Entry, so a change there has to be repeated here.
    static const Entry entry{interfaceVersion,
                             [] { QtWebEngineQuick::initialize(); },
                             registerMermaidScheme,
                             lockDown,
                             release,
                             makeMermaidRenderer};
    return entry;
}

}  // namespace OrvoUI::Screens::WebEngine
