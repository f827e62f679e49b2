/*
 * Joins a QML web view to the coordinator that decides what the page holds. The page's content and
 * callbacks come through setContent() and the appearance through QML properties; both are kept
 * here and handed on by refresh(), which waits until there is content, a view and a lock object.
 * In the other direction the coordinator reaches the view through lambdas that invoke its methods
 * by name, and the page's messages come back through the bridge object. A view is given to the
 * engine module's lock-down before a page is loaded into it.
 */
#include "OrvoUI/Screens/WebSummary/WebSummaryHost.h"

#include "OrvoUI/Screens/WebSummary/WebSummaryBridge.h"

#include <QFile>

#include <utility>

namespace OrvoUI::Screens {
namespace {

// The web channel connects asynchronously, so messages posted before that wait in `queue` and are
// sent in order once `bridge` is set. A value JSON.stringify() throws on, such as a cyclic object,
// is dropped.
constexpr auto shim = R"JS(
(function () {
  'use strict';
  var queue = [], bridge = null;
  function send(text) { if (bridge) bridge.post(text); else queue.push(text); }
  var handler = Object.freeze({ postMessage: function (m) {
    try { send(JSON.stringify(m)); } catch (e) { }
  } });
  Object.defineProperty(window, 'webkit', { value: Object.freeze({
    messageHandlers: Object.freeze({ orvo: handler }) }) });
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.orvo;
    var waiting = queue.splice(0);
    for (var i = 0; i < waiting.length; i++) bridge.post(waiting[i]);
  });
})();
)JS";

}  // namespace

QString WebSummaryHost::bridgeScript() {
    static const QString text = [] {
        QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        const QString source =
            client.open(QIODevice::ReadOnly) ? QString::fromUtf8(client.readAll()) : QString();
        // The client library must come first, since the shim calls its QWebChannel constructor as
        // soon as it runs.
        return source + QString::fromUtf8(shim);
    }();
    return text;
}

WebSummaryHost::WebSummaryHost(QObject* parent) : QObject(parent), engine_(WebEngine::parts()) {
    if (!engine_) unavailable_ = WebEngine::failure();
    // The lambdas can outlive this host, so they hold it weakly and do nothing once it is gone.
    const QPointer<WebSummaryHost> self(this);
    coordinator_ = std::make_unique<WebSummaryCoordinator>(
        WebSummaryCoordinator::View{
            [self](const std::string& script) {
                if (self && self->view_)
                    QMetaObject::invokeMethod(self->view_, "runJavaScript",
                                              Q_ARG(QString, QString::fromStdString(script)));
            },
            [self](const std::string& document) {
                if (self && self->view_)
                    QMetaObject::invokeMethod(self->view_, "loadHtml",
                                              Q_ARG(QString, QString::fromStdString(document)),
                                              Q_ARG(QUrl, QUrl()));
            }},
        [self]() -> std::shared_ptr<MermaidRenderer> {
            // Reads the factory at the time of the call, so one set after construction is used
            // too.
            return self && self->factory_ ? self->factory_() : nullptr;
        });
    bridge_ = new WebSummaryBridge(
        [self](const QString& message) {
            if (self) self->coordinator_->received(message.toStdString());
        },
        this);
}

WebSummaryHost::~WebSummaryHost() {
    // Cuts the coordinator off from the view before the view is released, so nothing more is run
    // in it.
    coordinator_->detachView();
    if (view_ && lock_) engine_->release(view_);
}

void WebSummaryHost::setView(QObject* view) {
    if (view_ == view) return;
    if (view_ && lock_) engine_->release(view_);
    // Deleting the lock object clears the QPointer, so without a new lock-down refresh() returns
    // early.
    delete lock_;
    view_ = view;
    // Without the module's lock-down the view stays empty.
    if (view_ && engine_) {
        lock_ = new QObject(this);
        engine_->lockDown(view_, bridge_, bridgeScript(), lock_);
    }
    emit changed();
    refresh();
}

void WebSummaryHost::setContent(const WebSummaryCoordinator::Inputs& inputs,
                                WebSummaryCoordinator::Callbacks callbacks) {
    // The appearance belongs to the properties, so it survives the assignment: with dark set to
    // true, inputs that say false leave it true.
    const bool dark = inputs_.dark, contrast = inputs_.increasedContrast;
    const bool reduce = inputs_.reduceMotion, still = inputs_.staticMotion;
    inputs_ = inputs;
    inputs_.dark = dark;
    inputs_.increasedContrast = contrast;
    inputs_.reduceMotion = reduce;
    inputs_.staticMotion = still;
    callbacks_ = std::move(callbacks);
    hasContent_ = true;
    refresh();
}

void WebSummaryHost::setRendererFactory(MermaidRendererFactory factory) {
    factory_ = std::move(factory);
}

void WebSummaryHost::refresh() {
    if (!hasContent_ || !view_ || !lock_) return;
    // The coordinator has no signal for these two values, so they are compared before and after
    // the update.
    const bool citations = coordinator_->showCitations();
    const bool part = coordinator_->hasPartHandler();
    coordinator_->update(inputs_, callbacks_);
    if (citations != coordinator_->showCitations() || part != coordinator_->hasPartHandler())
        emit changed();
}

void WebSummaryHost::setFlag(bool WebSummaryCoordinator::Inputs::*field, bool value) {
    // An unchanged value stops here, with no signal and no update of the page.
    if (inputs_.*field == value) return;
    inputs_.*field = value;
    emit changed();
    refresh();
}

void WebSummaryHost::setDark(bool value) {
    setFlag(&WebSummaryCoordinator::Inputs::dark, value);
}

void WebSummaryHost::setIncreasedContrast(bool value) {
    setFlag(&WebSummaryCoordinator::Inputs::increasedContrast, value);
}

void WebSummaryHost::setReduceMotion(bool value) {
    setFlag(&WebSummaryCoordinator::Inputs::reduceMotion, value);
}

void WebSummaryHost::setStaticMotion(bool value) {
    setFlag(&WebSummaryCoordinator::Inputs::staticMotion, value);
}

bool WebSummaryHost::acceptNavigation(const QUrl& url, bool mainFrame) {
    return coordinator_->allowNavigation(url.scheme().toStdString(), mainFrame);
}

void WebSummaryHost::loadFinished() {
    coordinator_->navigationFinished();
}

void WebSummaryHost::toggleCitations() {
    coordinator_->toggleCitations();
}

void WebSummaryHost::editSelection() {
    coordinator_->editSelection();
}

}  // namespace OrvoUI::Screens
