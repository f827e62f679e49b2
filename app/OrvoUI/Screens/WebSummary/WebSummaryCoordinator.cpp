/*
 * Drives a web summary page from outside the view: update turns the inputs into an HTML document
 * and loads it only when it differs from the last one, and received handles the JSON messages the
 * page sends back. Messages are checked for size, type and permitted values before a callback sees
 * them. Diagram requests go to a renderer each, and the pictures return to the page as scripts.
 * Scroll position and citation display are kept here, so that they can be put back after a load.
 */
#include "OrvoUI/Screens/WebSummary/WebSummaryCoordinator.h"

#include "Log/Log.h"
#include "OrvoUI/DesignSystem/WebSummaryView.h"
#include "OrvoUI/Model/Utf16Text.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include <QBuffer>
#include <QByteArray>

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

namespace OrvoUI::Screens {
namespace {

const platform::Logger& logger() {
    static const platform::Logger& instance = platform::appLogger("webSummary");
    return instance;
}

// The first `units` UTF-16 units of the text, never half of a pair.
std::string firstUnits(const std::string& text, std::size_t units) {
    // For example, two letters and an emoji make four units; a limit of 3 would fall inside the
    // emoji's pair, so the cut moves back to 2.
    std::u16string wide = Model::utf16::fromUtf8(text);
    if (wide.size() <= units) return Model::utf16::toUtf8(wide);
    std::size_t end = units;
    if (!Model::utf16::isBoundary(wide, end)) --end;
    wide.resize(end);
    return Model::utf16::toUtf8(wide);
}

std::size_t utf16Length(const std::string& text) {
    return Model::utf16::fromUtf8(text).size();
}

}  // namespace

// `self_` is the lifetime token: diagram outputs hold it weakly, and it expires with the
// coordinator.
WebSummaryCoordinator::WebSummaryCoordinator(View view, MermaidRendererFactory renderers)
    : view_(std::move(view)),
      renderers_(std::move(renderers)),
      self_(std::make_shared<WebSummaryCoordinator*>(this)) {}

WebSummaryCoordinator::~WebSummaryCoordinator() = default;

std::string WebSummaryCoordinator::citesScript(bool show) {
    return std::string("document.body&&document.body.classList.toggle('cites',") +
           (show ? "true" : "false") + ")";
}

void WebSummaryCoordinator::run(const std::string& script) const {
    if (view_.runScript) view_.runScript(script);
}

// Clears every hook to the view, so scripts and loads asked for afterwards do nothing.
void WebSummaryCoordinator::detachView() {
    view_ = {};
}

void WebSummaryCoordinator::update(const Inputs& inputs, Callbacks callbacks) {
    // Worked out before `callbacks` is moved from, which would leave `onPart` unreliable to test.
    const bool partEdit = inputs.partEditing && !inputs.editing && callbacks.onPart;
    callbacks_ = std::move(callbacks);
    allowedLines_ = inputs.allowedLines;
    version_ = inputs.summary.version;
    showCitations_ = inputs.showCitations;
    // Citation display is a class on the body, not part of the page input, so toggling it needs no
    // reload.
    run(citesScript(showCitations_));
    dark_ = inputs.dark;

    DesignSystem::WebSummaryView::PageInput page;
    page.summary = inputs.summary;
    page.allowedLines = inputs.allowedLines;
    page.labels = inputs.citationLabels;
    page.dark = inputs.dark;
    page.increasedContrast = inputs.increasedContrast;
    page.editing = inputs.editing;
    page.quotes = inputs.quotes;
    page.facts = inputs.facts;
    page.animate = !(inputs.reduceMotion || inputs.staticMotion);
    page.partEdit = partEdit;
    std::string document = DesignSystem::WebSummaryView::page(page);
    // An unchanged document keeps the page as it stands, with its scroll position and drawn
    // diagrams.
    if (loaded_ == document) return;

    // Keeps the full document even if it proves too large below, so the same inputs return early
    // next time instead of reloading the emptied page.
    loaded_ = document;
    restoreScroll_ = scrollY_;
    // Diagram ids belong to one page; without this the new page's id 0 would be taken for one
    // already requested.
    diagrams_.clear();
    if (document.size() > maxDocumentBytes) {
        logger().error("web summary document of {} bytes is too large to show",
                       platform::pub(document.size()));
        page.summary.html.clear();
        document = DesignSystem::WebSummaryView::page(page);
    }
    if (view_.loadDocument) {
        // Set before the call, because the view may ask allowNavigation while still inside it.
        expectingLoad_ = true;
        view_.loadDocument(document);
    }
}

bool WebSummaryCoordinator::allowNavigation(std::string_view scheme, bool mainFrame) {
    // Each load pays for one main-frame data: navigation. The flag is then spent, so links and
    // redirects from the page are refused.
    if (!expectingLoad_ || !mainFrame || scheme != "data") return false;
    expectingLoad_ = false;
    return true;
}

void WebSummaryCoordinator::navigationFinished() {
    // A freshly loaded document lacks the class and the scroll position, so both are applied
    // again. The offset is cut to whole pixels: 120.7 becomes 120.
    run(citesScript(showCitations_));
    if (restoreScroll_ > 0)
        run("scrollTo(0," + std::to_string(static_cast<long long>(restoreScroll_)) + ")");
}

void WebSummaryCoordinator::toggleCitations() {
    if (callbacks_.onToggleCitations) callbacks_.onToggleCitations();
}

void WebSummaryCoordinator::editSelection() {
    run("window.orvoPart&&window.orvoPart()");
}

void WebSummaryCoordinator::received(std::string_view message) {
    if (message.size() > maxMessageBytes) return;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and is dropped on the next line.
    const nlohmann::json body = nlohmann::json::parse(message, nullptr, false);
    if (!body.is_object() || body.empty()) return;
    const auto kind = body.find("kind");
    if (kind == body.end() || !kind->is_string()) return;
    const auto field = [&body](const char* name) -> const nlohmann::json* {
        const auto it = body.find(name);
        return it == body.end() ? nullptr : &*it;
    };
    const std::string& name = kind->get_ref<const std::string&>();
    if (name == "cite") {
        const auto* line = field("line");
        if (!line || !line->is_string()) return;
        const std::string& id = line->get_ref<const std::string&>();
        // A citation is passed on only if its line id is among those of the latest update.
        if (allowedLines_.contains(id) && callbacks_.onCitation) callbacks_.onCitation(id);
    } else if (name == "edit") {
        const auto* html = field("html");
        if (!html || !html->is_string() || !callbacks_.onEdit) return;
        // Edited HTML comes from the page, so it is sanitized against the current lines and
        // version; if that yields nothing, the edit is dropped.
        const auto sanitized = Model::WebSummarySanitizer::sanitize(
            html->get_ref<const std::string&>(), allowedLines_, version_, true);
        if (sanitized) callbacks_.onEdit(sanitized->html);
    } else if (name == "scroll") {
        const auto* y = field("y");
        if (!y || !y->is_number()) return;
        const double value = y->get<double>();
        // Remembered for the next load; a negative offset, such as -12, counts as the top.
        if (std::isfinite(value)) scrollY_ = value < 0 ? 0 : value;
    } else if (name == "part") {
        const auto* html = field("html");
        const auto* text = field("text");
        const std::string partHTML = html && html->is_string() ? html->get<std::string>() : "";
        if (!callbacks_.onPart) return;
        // Missing, non-text, empty or oversized HTML is reported as no selection, so the receiver
        // hears of it rather than keeping an older part.
        if (partHTML.empty() || partHTML.size() > maxPartBytes) {
            callbacks_.onPart(std::nullopt);
            return;
        }
        const std::string preview = text && text->is_string() ? text->get<std::string>() : "";
        callbacks_.onPart(SelectedPart{partHTML, firstUnits(preview, maxPreviewUnits)});
    } else if (name == "diagram") {
        const auto* id = field("id");
        const auto* source = field("source");
        if (!id || !id->is_number_integer() || !source || !source->is_string()) return;
        const std::int64_t number = id->get<std::int64_t>();
        // Ids run from 0 to one below `diagramsPerPage`, which also bounds how many renderers a
        // page can start.
        if (number < 0 || number >= diagramsPerPage) return;
        diagram(number, source->get<std::string>());
    }
}

void WebSummaryCoordinator::diagram(std::int64_t id, const std::string& source) {
    // A repeated id is ignored, even after its diagram failed, until a new document clears the
    // map.
    if (diagrams_.contains(id) || utf16Length(source) > maxDiagramSource || !renderers_) return;
    std::shared_ptr<MermaidRenderer> renderer = renderers_();
    if (!renderer) return;
    // The map keeps the renderer alive after this function returns, since its output arrives
    // later.
    diagrams_[id] = renderer;
    const std::weak_ptr<WebSummaryCoordinator*> owner = self_;
    renderer->render(source, dark_, [owner, id](const MermaidRenderOutput& output) {
        // Holds the token only for the length of this call; once the coordinator is gone the
        // output is dropped.
        const auto alive = owner.lock();
        if (!alive) return;
        WebSummaryCoordinator& self = **alive;
        switch (output.kind) {
            case MermaidRenderOutput::Kind::image:
                self.deliver(id, output.image);
                break;
            case MermaidRenderOutput::Kind::failed:
                self.run("window.orvoDiagram&&window.orvoDiagram(" + std::to_string(id) +
                         ",null,0)");
                break;
            // Progress needs no answer; the page hears only of a picture or a failure.
            case MermaidRenderOutput::Kind::rendering:
                break;
        }
    });
}

void WebSummaryCoordinator::deliver(std::int64_t id, const QImage& image) const {
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
        png.isEmpty()) {
        // A picture that is empty or cannot be encoded is answered like a failed drawing, with
        // null and width 0.
        run("window.orvoDiagram&&window.orvoDiagram(" + std::to_string(id) + ",null,0)");
        return;
    }
    // The page gets the width in points, not pixels: an image 1600 pixels wide at ratio 2 is sent
    // as 800.
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
    const auto width = static_cast<long long>(image.width() / ratio);
    run("window.orvoDiagram&&window.orvoDiagram(" + std::to_string(id) +
        ",'data:image/png;base64," + png.toBase64().toStdString() + "'," + std::to_string(width) +
        ")");
}

}  // namespace OrvoUI::Screens
