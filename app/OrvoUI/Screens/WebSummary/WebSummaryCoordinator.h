#pragma once
// The logic behind a web summary page's view: builds the page's document,
// loads it only when it changed, restores the scroll position after a reload,
// turns the page script's messages into the caller's callbacks within their
// limits, renders the page's diagrams and answers with pictures, and decides
// which navigations may happen (only the load of the document it set).

#include "OrvoUI/Model/MeetingFacts.h"
#include "OrvoUI/Model/WebSummary.h"
#include "OrvoUI/Screens/Mermaid/MermaidRenderer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace OrvoUI::Screens {

struct SelectedPart {
    std::string html;
    std::string preview;  // at most 600 UTF-16 units

    bool operator==(const SelectedPart&) const = default;
};

class WebSummaryCoordinator {
  public:
    static constexpr std::size_t maxMessageBytes = 256 * 1024;
    static constexpr std::size_t maxPartBytes = 60000;
    static constexpr std::size_t maxPreviewUnits = 600;
    static constexpr std::size_t maxDiagramSource = 20000;
    static constexpr std::int64_t diagramsPerPage = 6;
    // A document loaded as HTML text travels as a data URL, which the engine
    // refuses beyond about 2 MB.
    static constexpr std::size_t maxDocumentBytes = 1900000;

    struct Inputs {
        Model::WebSummary summary{};
        std::unordered_set<std::string> allowedLines{};
        std::map<std::string, std::string> citationLabels{};
        bool editing = false;
        std::map<std::string, std::string> quotes{};
        std::optional<Model::MeetingFacts> facts{};
        bool showCitations = false;
        bool partEditing = false;
        bool dark = false;
        bool increasedContrast = false;
        bool reduceMotion = false;
        bool staticMotion = false;
    };

    struct Callbacks {
        std::function<void()> onToggleCitations = [] {};
        std::function<void(const std::optional<SelectedPart>&)> onPart{};  // optional
        std::function<void(const std::string& line)> onCitation = [](const std::string&) {};
        std::function<void(const std::string& html)> onEdit{};  // optional
    };

    // How the coordinator reaches its web view; unset members mean the view
    // is gone, and whatever needed it does not happen.
    struct View {
        std::function<void(const std::string& script)> runScript{};
        std::function<void(const std::string& document)> loadDocument{};
    };

    WebSummaryCoordinator(View view, MermaidRendererFactory renderers);
    ~WebSummaryCoordinator();
    WebSummaryCoordinator(const WebSummaryCoordinator&) = delete;
    WebSummaryCoordinator& operator=(const WebSummaryCoordinator&) = delete;

    void update(const Inputs& inputs, Callbacks callbacks);
    // One message of the page as the bridge hands it over: JSON text.
    void received(std::string_view message);
    void navigationFinished();
    // Whether a navigation may go ahead: only the main frame's load of the
    // document just set, once.
    bool allowNavigation(std::string_view scheme, bool mainFrame);
    void toggleCitations();
    void editSelection();
    void detachView();

    const std::optional<std::string>& loaded() const { return loaded_; }
    double scrollY() const { return scrollY_; }
    double restoreScroll() const { return restoreScroll_; }
    bool showCitations() const { return showCitations_; }
    bool hasPartHandler() const { return static_cast<bool>(callbacks_.onPart); }
    std::size_t diagramCount() const { return diagrams_.size(); }

    static std::string citesScript(bool show);

  private:
    void run(const std::string& script) const;
    void diagram(std::int64_t id, const std::string& source);
    void deliver(std::int64_t id, const QImage& image) const;

    View view_;
    MermaidRendererFactory renderers_;
    Callbacks callbacks_;
    std::optional<std::string> loaded_;
    std::unordered_set<std::string> allowedLines_;
    std::int64_t version_ = 1;
    bool showCitations_ = false;
    double scrollY_ = 0;
    double restoreScroll_ = 0;
    bool dark_ = false;
    bool expectingLoad_ = false;
    std::map<std::int64_t, std::shared_ptr<MermaidRenderer>> diagrams_;
    // Renderer outputs hold this weakly: once the coordinator is gone they
    // do nothing.
    std::shared_ptr<WebSummaryCoordinator*> self_;
};

}  // namespace OrvoUI::Screens
