/*
 * Drives one real web view for the tests. Each document is loaded into the same page, where a
 * script registered beforehand collects what the page posts and holds back its timers; the test
 * then reads or fires those through further scripts. Loading and scripting are asynchronous in the
 * engine, so both run the event loop until a callback sets a flag, and throw if it never does. A
 * test must load its document first, because the record starts afresh with each one.
 */
#include "WebPageHarness.h"

#include "OrvoUI/Testing/EventLoopWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>

#include <stdexcept>

namespace OrvoUI::DesignSystem::testing {
namespace {

// Messages are copied through JSON, so a later change to the posted object can't alter the record.
// Ids start at 1, so no timer has a falsy id. __fire walks a copy of the list: a timer set by a
// callback waits for the next __fire even if its delay matches, while one cleared by an earlier
// callback is skipped.
constexpr auto recorder = R"JS(
(function () {
  const posted = [];
  window.__posted = posted;
  window.webkit = { messageHandlers: { orvo: { postMessage: function (m) {
    posted.push(JSON.parse(JSON.stringify(m)));
  } } } };
  const timers = [];
  let next = 1;
  window.setTimeout = function (fn, ms) {
    const t = { id: next++, fn: fn, ms: Number(ms) || 0, done: false };
    timers.push(t);
    return t.id;
  };
  window.clearTimeout = function (id) {
    for (const t of timers) if (t.id === id) t.done = true;
  };
  window.__fire = function (ms) {
    let n = 0;
    for (const t of timers.slice()) {
      if (!t.done && t.ms === ms) { t.done = true; n++; t.fn(); }
    }
    return n;
  };
  window.__pending = function () {
    return timers.filter(function (t) { return !t.done; }).map(function (t) { return t.ms; });
  };
})();
)JS";

}  // namespace

namespace {
std::unique_ptr<WebPageHarness>& sharedHarness() {
    static std::unique_ptr<WebPageHarness> harness;
    return harness;
}
}  // namespace

WebPageHarness& WebPageHarness::shared() {
    auto& harness = sharedHarness();
    if (!harness) harness.reset(new WebPageHarness());
    return *harness;
}

void WebPageHarness::shutdown() {
    sharedHarness().reset();
}

WebPageHarness::WebPageHarness()
    : profile_(std::make_unique<QWebEngineProfile>()),
      page_(std::make_unique<QWebEnginePage>(profile_.get())),
      view_(std::make_unique<QWebEngineView>()) {
    QWebEngineScript script;
    script.setName(QStringLiteral("recorder"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own scripts run in the main world, so only there do they meet this window.webkit
    // and setTimeout. js() uses the same world to reach __posted.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(QString::fromUtf8(recorder));
    page_->scripts().insert(script);
    view_->setPage(page_.get());
    view_->resize(900, 700);
    view_->show();
    waitFor([this] { return view_->windowHandle() && view_->windowHandle()->isExposed(); }, 5000);
    // Editing tests need focus and blur, which only a focused window gets.
    view_->activateWindow();
    view_->setFocus();
    waitFor([this] { return view_->isActiveWindow(); }, 5000);
}

WebPageHarness::~WebPageHarness() {
    // The page must go before its profile, which it uses until it is destroyed.
    view_.reset();
    page_.reset();
    profile_.reset();
}

bool WebPageHarness::waitFor(const std::function<bool()>& done, int guardMilliseconds) {
    return Testing::processEventsUntil(done, guardMilliseconds);
}

void WebPageHarness::load(const std::string& document) {
    bool finished = false;
    bool ok = false;
    const auto connection =
        QObject::connect(page_.get(), &QWebEnginePage::loadFinished, [&](bool success) {
            finished = true;
            ok = success;
        });
    page_->setHtml(QString::fromStdString(document));
    const bool loaded = waitFor([&] { return finished; }, 30000);
    // The handler writes to locals of this call, so it is removed before they go out of scope, on
    // a timeout too.
    QObject::disconnect(connection);
    if (!loaded || !ok) throw std::runtime_error("the document did not load");
}

QVariant WebPageHarness::js(const QString& script) {
    bool done = false;
    QVariant result;
    page_->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!waitFor([&] { return done; }, 30000))
        throw std::runtime_error("the page did not answer a script");
    return result;
}

QJsonArray WebPageHarness::messages() {
    const QString text = js(QStringLiteral("JSON.stringify(window.__posted || [])")).toString();
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

int WebPageHarness::fireTimers(int delay) {
    return js(QStringLiteral("window.__fire(%1)").arg(delay)).toInt();
}

}  // namespace OrvoUI::DesignSystem::testing
