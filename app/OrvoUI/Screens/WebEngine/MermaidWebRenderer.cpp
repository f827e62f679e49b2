#include "OrvoUI/Screens/WebEngine/MermaidWebRenderer.h"
#include "OrvoUI/Model/QtText.h"

#include "Crypto/Crypto.h"
#include "OrvoUI/Model/MermaidDiagram.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "OrvoUI/Screens/WebEngine/MermaidBridge.h"
#include "OrvoUI/Screens/WebEngine/WebEngineParts.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPixmap>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace OrvoUI::Screens {

namespace {

QUrl libraryUrl() {
    return QUrl(qtText(MermaidWebRenderer::scheme) + u':' +
                qtText(MermaidWebRenderer::libraryPath));
}

QString freshNonce() {
    const std::vector<std::uint8_t> bytes = platform::crypto::randomBytes(16);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
            .toHex()
            .toUpper());
}

// The page's own error text as the user sees it: its first line, at most
// 200 characters, whatever the page sent.
QString firstLine(const QString& message) {
    const qsizetype end = message.indexOf(u'\n');
    return (end < 0 ? message : message.left(end)).left(200);
}

bool tooLong(const std::string& source) {
    // A character is at least one byte, so only long texts need counting.
    if (source.size() <= Model::MermaidDiagram::maximumSourceCharacters) return false;
    return Model::unicode::graphemes(source).size() >
           Model::MermaidDiagram::maximumSourceCharacters;
}

// Defines the "mermaid" message handler the page script posts to, over the
// web channel's client; messages posted before the channel is up wait.
QString bridgeScript() {
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString script;
    if (client.open(QIODevice::ReadOnly)) script = QString::fromUtf8(client.readAll());
    script += QStringLiteral(R"JS(
;(function () {
  var waiting = [];
  var bridge = null;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.bridge;
    waiting.splice(0).forEach(function (m) { bridge.post(m); });
  });
  var handler = Object.freeze({
    postMessage: function (m) {
      var text = JSON.stringify(m);
      if (bridge) bridge.post(text); else waiting.push(text);
    }
  });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({ messageHandlers: Object.freeze({ mermaid: handler }) })
  });
})();
)JS");
    return script;
}

}  // namespace

// Answers the library's one path from memory and nothing else.
class MermaidSchemeHandler final : public QWebEngineUrlSchemeHandler {
  public:
    MermaidSchemeHandler(std::optional<QByteArray> library, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), library_(std::move(library)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        if (!library_ || job->requestMethod() != "GET" || job->requestUrl() != libraryUrl()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(*library_);
        body->open(QIODevice::ReadOnly);
        job->reply("text/javascript", body);
    }

  private:
    std::optional<QByteArray> library_;
};

// Lets the page's own data: document and data: pictures through, and the
// library's URL; refuses every other request. Runs on the engine's I/O
// thread and keeps no state.
class MermaidRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
  public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const bool allowed = url.scheme() == QLatin1String("data") || url == libraryUrl();
        info.block(!allowed);
    }
};

// Accepts the one load the renderer starts and no other navigation; opens
// no windows, shows no dialogs and grants no permissions.
class MermaidPage final : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;

    void expectLoad() { expectingLoad_ = true; }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        const bool accepted =
            expectingLoad_ && isMainFrame && url.scheme() == QLatin1String("data");
        if (accepted) expectingLoad_ = false;
        return accepted;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }
    // The console would carry diagram text into the log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

  private:
    bool expectingLoad_ = false;
};

// Where no web view can be made: every request fails as a build without
// the library would.
class MermaidEngineMissing final : public MermaidRenderer {
  public:
    explicit MermaidEngineMissing(OrvoRuntime::MainExecutor& executor) : executor_(executor) {}

    void render(const std::string&, bool, Output output) override {
        executor_.post([output = std::move(output)] {
            output(MermaidRenderOutput::failure(qtText(MermaidWebRenderer::engineMissingText)));
        });
    }

  private:
    OrvoRuntime::MainExecutor& executor_;
};

void MermaidWebRenderer::registerScheme() {
    WebEngine::registerMermaidScheme();
}

std::optional<QByteArray> MermaidWebRenderer::bundledLibrary() {
    QFile file(QStringLiteral(":/Mermaid/mermaid.min.js"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

MermaidRendererFactory MermaidWebRenderer::factory(OrvoRuntime::MainExecutor& executor) {
    return [&executor]() -> std::shared_ptr<MermaidRenderer> {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return std::make_shared<MermaidEngineMissing>(executor);
        return std::make_shared<MermaidWebRenderer>(executor);
    };
}

MermaidWebRenderer::MermaidWebRenderer(OrvoRuntime::MainExecutor& executor,
                                       std::optional<QByteArray> library)
    : executor_(executor), library_(std::move(library)) {
    executor_.assertMainThread();
    // A profile without a storage name is off the record: nothing of a
    // drawing reaches the disk.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    schemeHandler_ = new MermaidSchemeHandler(library_, this);
    profile_->installUrlSchemeHandler(QByteArray(scheme.data(), qsizetype(scheme.size())),
                                      schemeHandler_);
    interceptor_ = std::make_unique<MermaidRequestInterceptor>();
    profile_->setUrlRequestInterceptor(interceptor_.get());
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });

    page_ = new MermaidPage(profile_, this);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    page_->setBackgroundColor(Qt::transparent);
    connect(page_, &QWebEnginePage::featurePermissionRequested, page_,
            [page = page_](const QUrl& origin, QWebEnginePage::Feature feature) {
                page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });

    bridge_ = new MermaidBridge(
        [self = QPointer<MermaidWebRenderer>(this)](const QString& message) {
            if (self) self->received(message);
        },
        this);
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("bridge"), bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);
    QWebEngineScript bridgeSetup;
    bridgeSetup.setName(QStringLiteral("orvo-mermaid-bridge"));
    bridgeSetup.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridgeSetup.setWorldId(QWebEngineScript::MainWorld);
    bridgeSetup.setRunsOnSubFrames(false);
    bridgeSetup.setSourceCode(bridgeScript());
    page_->scripts().insert(bridgeSetup);

    // Shown (in render()) without ever reaching the screen, so the engine
    // draws frames that can be grabbed.
    view_ = std::make_unique<QWebEngineView>();
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    // The page is transparent, and so is the grabbed picture.
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setPage(page_);
    view_->resize(960, 640);
}

MermaidWebRenderer::~MermaidWebRenderer() {
    timeoutStop_.request_stop();
    // The view goes before the page and the profile it shows.
    view_.reset();
    delete page_;
    page_ = nullptr;
    profile_->setUrlRequestInterceptor(nullptr);
}

QString MermaidWebRenderer::scriptLiteral(const std::string& source) {
    const QJsonDocument document(QJsonArray{qtText(source)});
    QString array = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    // "[" + literal + "]"
    QString literal = array.mid(1, array.size() - 2);
    literal.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    return literal;
}

QString MermaidWebRenderer::page(const std::string& source, bool dark, const QString& nonce,
                                 std::uint64_t request) {
    const QString csp = QStringLiteral(
                            "default-src 'none'; script-src 'nonce-%1' 'unsafe-eval' %2:; "
                            "style-src 'unsafe-inline'; img-src data:; font-src data:")
                            .arg(nonce, qtText(scheme));
    return QStringLiteral(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="%1">
<style>html,body{margin:0;background:transparent}#d{display:inline-block;padding:8px}</style>
<script src="%2"></script>
</head><body><div id="d"></div>
<script nonce="%3">
(function () {
  var request = %4;
  function post(m) {
    m.request = request;
    window.webkit.messageHandlers.mermaid.postMessage(m);
  }
  (async function () {
    try {
      mermaid.initialize({ startOnLoad: false, securityLevel: 'strict', theme: '%5',
                           fontFamily: 'Inter, sans-serif' });
      var result = await mermaid.render('orvoDiagram', %6);
      var box = document.getElementById('d');
      box.innerHTML = result.svg;
      var svg = box.querySelector('svg');
      var rect = svg.getBoundingClientRect();
      post({ ok: true, svg: new XMLSerializer().serializeToString(svg),
             width: Math.ceil(rect.width), height: Math.ceil(rect.height) });
    } catch (e) {
      var message = String(e && e.message ? e.message : e);
      post({ ok: false, error: message.split('\n')[0].slice(0, 200) });
    }
  })();
})();
</script>
</body></html>
)")
        .arg(csp, libraryUrl().toString(), nonce, QString::number(request),
             dark ? QStringLiteral("dark") : QStringLiteral("default"), scriptLiteral(source));
}

void MermaidWebRenderer::render(const std::string& source, bool dark, Output output) {
    executor_.assertMainThread();
    timeoutStop_.request_stop();
    timeoutStop_ = std::stop_source();
    onOutput_ = std::move(output);
    source_ = source;
    dark_ = dark;
    const std::uint64_t request = ++request_;
    awaitingFrame_ = false;
    if (tooLong(source)) {
        report(request, MermaidRenderOutput::failure(qtText(tooLongText)));
        return;
    }
    if (!library_) {
        report(request, MermaidRenderOutput::failure(qtText(engineMissingText)));
        return;
    }
    report(request, MermaidRenderOutput::rendering());
    finished_ = false;
    done_ = false;
    ++pageLoads_;
    page_->expectLoad();
    view_->resize(960, 640);
    page_->setHtml(page(source, dark, freshNonce(), request), QUrl());
    // Only now: the first load gives the page its engine, whose drawing
    // child needs a window of another kind. A window made before it would be
    // made anew for it, and Qt maps a remade window of a shown widget on
    // screen whatever WA_DontShowOnScreen says (an empty frame over the
    // app's). Shown after, the view's window is made once, already fit for
    // the child, and never mapped.
    view_->show();
    OrvoRuntime::spawn(
        timeout(QPointer<MermaidWebRenderer>(this), executor_, request, timeoutStop_.get_token()),
        "mermaid-timeout");
}

QCoro::Task<void> MermaidWebRenderer::timeout(QPointer<MermaidWebRenderer> self,
                                              OrvoRuntime::MainExecutor& executor,
                                              std::uint64_t request, std::stop_token stop) {
    try {
        co_await executor.sleep(timeoutSeconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    if (!self || self->request_ != request || self->done_) co_return;
    self->finished_ = true;
    self->finish(MermaidRenderOutput::failure(qtText(timedOutText)));
}

void MermaidWebRenderer::received(const QString& message) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return;
    const QJsonObject body = document.object();
    const QJsonValue request = body.value(QStringLiteral("request"));
    if (!request.isDouble() || request.toDouble() != double(request_)) return;
    if (body.contains(QStringLiteral("frame"))) {
        if (awaitingFrame_ && !done_) grabFrame();
        return;
    }
    answered(body);
}

void MermaidWebRenderer::answered(const QJsonObject& answer) {
    if (finished_) return;
    finished_ = true;
    const bool ok = answer.value(QStringLiteral("ok")).toBool(false);
    const QJsonValue svg = answer.value(QStringLiteral("svg"));
    const QJsonValue error = answer.value(QStringLiteral("error"));
    const double width = answer.value(QStringLiteral("width")).toDouble(0);
    const double height = answer.value(QStringLiteral("height")).toDouble(0);
    if (ok && svg.isString() && width > 0 && height > 0) {
        snapshot(width, height);
        return;
    }
    const QString message = error.isString() ? firstLine(error.toString()) : QString();
    finish(MermaidRenderOutput::failure(message.isEmpty() ? qtText(notDrawnText) : message));
}

void MermaidWebRenderer::snapshot(double width, double height) {
    // The 16 is the page's padding of 8 on both sides.
    picture_ = QSize(int(std::min(std::ceil(width) + 16, double(maximumSide))),
                     int(std::min(std::ceil(height) + 16, double(maximumSide))));
    // One column more than the picture holds the frame's marker: a pixel
    // in a colour of this request, drawn by the page at the new size.
    view_->resize(picture_.width() + 1, picture_.height());
    page_->runJavaScript(QStringLiteral("(function () {"
                                        " var m = document.createElement('div');"
                                        " m.style.cssText = 'position:fixed;top:0;left:%1px;"
                                        "width:1px;height:1px;background:%2';"
                                        " document.body.appendChild(m); })();")
                             .arg(picture_.width())
                             .arg(markerColor().name()),
                         QWebEngineScript::MainWorld);
    awaitFrame();
}

QColor MermaidWebRenderer::markerColor() const {
    // Steps of 16 stay apart whatever rounding the compositor does.
    return QColor(int(request_ % 15) * 16 + 8, int(request_ / 15 % 15) * 16 + 8, 0x5a);
}

void MermaidWebRenderer::awaitFrame() {
    awaitingFrame_ = true;
    // Two animation frames on, the engine has drawn the page as it is now.
    page_->runJavaScript(
        QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame(function () {"
                       " window.webkit.messageHandlers.mermaid.postMessage({ frame: true,"
                       " request: %1 }); }); });")
            .arg(request_),
        QWebEngineScript::MainWorld);
}

void MermaidWebRenderer::grabFrame() {
    awaitingFrame_ = false;
    const QImage frame = view_->grab().toImage();
    // The engine's frame reaches the widget some time after the page drew
    // it: until the grab shows this request's marker it is an older frame,
    // and the next is awaited (the time-out bounds the wait).
    const qreal ratio = frame.devicePixelRatio();
    const QPoint marker(int(picture_.width() * ratio), 0);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 4; };
    const QColor seen = frame.valid(marker) ? frame.pixelColor(marker) : QColor();
    const QColor wanted = markerColor();
    if (!seen.isValid() || seen.alpha() < 250 || !near(seen.red(), wanted.red()) ||
        !near(seen.green(), wanted.green()) || !near(seen.blue(), wanted.blue())) {
        awaitFrame();
        return;
    }
    QImage image = frame.copy(0, 0, int(picture_.width() * ratio), int(picture_.height() * ratio));
    image.setDevicePixelRatio(ratio);
    finish(MermaidRenderOutput::picture(std::move(image)));
}

void MermaidWebRenderer::finish(MermaidRenderOutput output) {
    done_ = true;
    timeoutStop_.request_stop();
    report(request_, std::move(output));
}

void MermaidWebRenderer::report(std::uint64_t request, MermaidRenderOutput output) {
    executor_.post(
        [self = QPointer<MermaidWebRenderer>(this), request, output = std::move(output)] {
            if (self && self->request_ == request) self->onOutput_(output);
        });
}

}  // namespace OrvoUI::Screens
