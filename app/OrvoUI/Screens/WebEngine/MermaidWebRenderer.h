#pragma once
// The renderer on the web engine: draws one Mermaid diagram source into a
// picture. A hidden web view on an
// off-the-record profile of its own loads a generated page that runs the
// embedded Mermaid library, learns the drawing's size from the page, shrinks
// to it and grabs the next frame. Outputs are posted on the executor, never
// delivered inside render(), and each request's are dropped once a newer
// request starts.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Screens/Mermaid/MermaidRenderer.h"
#include "OrvoUI/Screens/WebSummary/WebEngineModule.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

class QWebEngineProfile;
class QWebEngineView;
class QWebChannel;

namespace OrvoUI::Screens {

class MermaidBridge;
class MermaidPage;
class MermaidSchemeHandler;
class MermaidRequestInterceptor;

class MermaidWebRenderer final : public QObject, public MermaidRenderer {
    Q_OBJECT

  public:
    // The user-facing texts of the failures.
    static constexpr std::string_view tooLongText = "This diagram is too long to draw.";
    static constexpr std::string_view engineMissingText =
        "The diagram engine is missing from this build.";
    static constexpr std::string_view notDrawnText = "This diagram couldn\u2019t be drawn.";
    static constexpr std::string_view timedOutText = "The diagram took too long to draw.";
    static constexpr double timeoutSeconds = 12;
    static constexpr int maximumSide = 2400;
    // The URL scheme the page's library is served from and the one path
    // it answers.
    static constexpr std::string_view scheme = WebEngine::mermaidScheme;
    static constexpr std::string_view libraryPath = "mermaid.min.js";

    // Registers the library's URL scheme with the web engine; must run once
    // before the engine's first profile.
    static void registerScheme();
    // The embedded library ("Mermaid/mermaid.min.js"), none when the build
    // has none.
    static std::optional<QByteArray> bundledLibrary();
    // Renderers on `executor` with the embedded library. The hidden web
    // view is a widget: without a widget application (QApplication) the
    // renderers it makes report the engine missing.
    static MermaidRendererFactory factory(OrvoRuntime::MainExecutor& executor);

    // `library` is the script served as the library; none means the build
    // has no diagram engine. Main thread only.
    explicit MermaidWebRenderer(OrvoRuntime::MainExecutor& executor,
                                std::optional<QByteArray> library = bundledLibrary());
    ~MermaidWebRenderer() override;

    void render(const std::string& source, bool dark, Output output) override;

    // The generated page for a source, with the nonce its start-up script
    // carries.
    static QString page(const std::string& source, bool dark, const QString& nonce,
                        std::uint64_t request);
    // The source as a JSON string literal that cannot end a script element.
    static QString scriptLiteral(const std::string& source);

    // For tests: the hidden view and how many pages were loaded so far.
    QWebEngineView& view() { return *view_; }
    int pageLoads() const { return pageLoads_; }

  private:
    void received(const QString& message);
    void answered(const QJsonObject& answer);
    void snapshot(double width, double height);
    QColor markerColor() const;
    void awaitFrame();
    void grabFrame();
    void report(std::uint64_t request, MermaidRenderOutput output);
    void finish(MermaidRenderOutput output);
    static QCoro::Task<void> timeout(QPointer<MermaidWebRenderer> self,
                                     OrvoRuntime::MainExecutor& executor, std::uint64_t request,
                                     std::stop_token stop);

    OrvoRuntime::MainExecutor& executor_;
    std::optional<QByteArray> library_;
    QWebEngineProfile* profile_ = nullptr;
    MermaidSchemeHandler* schemeHandler_ = nullptr;
    std::unique_ptr<MermaidRequestInterceptor> interceptor_;
    MermaidPage* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    MermaidBridge* bridge_ = nullptr;
    std::unique_ptr<QWebEngineView> view_;

    Output onOutput_ = [](const MermaidRenderOutput&) {};
    std::string source_;
    bool dark_ = true;
    // The page answered (or the time-out struck); later answers are ignored.
    bool finished_ = false;
    // The request's last output is reported.
    bool done_ = false;
    // Tags every request: outputs, answers, frames and time-outs of an
    // earlier one are dropped.
    std::uint64_t request_ = 0;
    bool awaitingFrame_ = false;
    // The picture's size in points while its frame is awaited.
    QSize picture_;
    std::stop_source timeoutStop_;
    int pageLoads_ = 0;
};

}  // namespace OrvoUI::Screens
