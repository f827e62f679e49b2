#pragma once
// Draws one Mermaid diagram source into a picture: a hidden web view on an
// off-the-record profile of its own loads a generated page that runs the
// embedded Mermaid library, learns the drawing's size from the page, shrinks
// to it and grabs the next frame. Outputs are posted on the executor, never
// delivered inside render(), and each request's are dropped once a newer
// request starts.

#include "OrvoRuntime/MainExecutor.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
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

// What a renderer reports for a request, in order: `rendering` (unless the
// request fails at once), then `image` or `failed`.
struct MermaidOutput {
    enum class Kind { rendering, image, failed };
    Kind kind = Kind::rendering;
    // The drawing; its device pixel ratio makes its size in points.
    QImage image;
    QString message;  // for `failed`: a text for the user

    static MermaidOutput rendering() { return {}; }
    static MermaidOutput picture(QImage image) { return {Kind::image, std::move(image), {}}; }
    static MermaidOutput failure(QString message) { return {Kind::failed, {}, std::move(message)}; }

    // Pictures are equal when they are the same image, not equal pixels.
    bool operator==(const MermaidOutput& other) const {
        if (kind != other.kind) return false;
        if (kind == Kind::image) return image.cacheKey() == other.image.cacheKey();
        return kind != Kind::failed || message == other.message;
    }
};

// What a diagram's owner asks of a renderer; the diagram view and the web
// summary page take renderers from a factory, so tests can hand them fakes.
class MermaidRendering {
  public:
    using OutputHandler = std::function<void(const MermaidOutput&)>;
    virtual ~MermaidRendering() = default;
    // Starts drawing `source`; every output of this request goes to
    // `onOutput`, which replaces the handler of the request before.
    virtual void render(const std::string& source, bool dark, OutputHandler onOutput) = 0;
};

using MermaidRendererFactory = std::function<std::unique_ptr<MermaidRendering>()>;

class MermaidRenderer final : public QObject, public MermaidRendering {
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
    static constexpr std::string_view scheme = "orvo-mermaid";
    static constexpr std::string_view libraryPath = "mermaid.min.js";

    // Registers the library's URL scheme with the web engine; must run once
    // before the application object exists.
    static void registerScheme();
    // The embedded library ("Mermaid/mermaid.min.js"), none when the build
    // has none.
    static std::optional<QByteArray> bundledLibrary();
    // Renderers on `executor` with the embedded library. Needs a widget
    // application (QApplication), as the hidden web view is a widget.
    static MermaidRendererFactory factory(OrvoRuntime::MainExecutor& executor);

    // `library` is the script served as the library; none means the build
    // has no diagram engine. Main thread only.
    explicit MermaidRenderer(OrvoRuntime::MainExecutor& executor,
                             std::optional<QByteArray> library = bundledLibrary());
    ~MermaidRenderer() override;

    void render(const std::string& source, bool dark, OutputHandler onOutput) override;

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
    void awaitFrame();
    void grabFrame();
    void report(std::uint64_t request, MermaidOutput output);
    void finish(MermaidOutput output);
    static QCoro::Task<void> timeout(QPointer<MermaidRenderer> self,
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

    OutputHandler onOutput_ = [](const MermaidOutput&) {};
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
    static constexpr int maximumFrameTries = 5;
    int frameTries_ = 0;
    std::stop_source timeoutStop_;
    int pageLoads_ = 0;
};

}  // namespace OrvoUI::Screens
