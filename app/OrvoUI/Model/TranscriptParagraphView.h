#pragma once
// One paragraph of a transcript as the paragraph view draws it: the inputs a
// host hands over, what the text item is given (the render, the menu's
// paragraph facts, the translation a copy takes) and where the translation
// block goes. Two views are equal when they draw the same; callbacks count
// only by what the menu shows of them. Plain values; main thread only.

#include "OrvoUI/Model/LineState.h"
#include "OrvoUI/Model/ParagraphRecords.h"
#include "OrvoUI/Model/TranscriptMenu.h"
#include "OrvoUI/Model/TranscriptMetrics.h"
#include "OrvoUI/Model/TranscriptParagraph.h"
#include "OrvoUI/Model/TranslationBlock.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

class TranscriptParagraphView {
  public:
    // Below this content width two columns do not fit, and side by side
    // draws the block under the text.
    static constexpr double sideBySideMinWidth = 760;

    struct Inputs {
        TranscriptMetrics metrics = TranscriptMetrics::standard;
        bool showFiller = false;
        std::optional<std::string> languageTag{};
        std::optional<std::string> partial{};
        bool showsActions = false;
        bool dimmed = false;
        bool editing = false;
        TranslationDisplayMode translationDisplayMode = defaultTranslationDisplayMode;
        // Kept only with content: one without is no translation.
        std::optional<ParagraphTranslationState> translation{};
        std::optional<TranslationSelection> selectionTranslation{};
        std::string find{};
        std::optional<FindMatch> currentFind{};
        ParagraphActions actions{};
    };

    // The facts the line menu takes from the callbacks; compared, so a
    // paragraph's check marks follow a change of live translation.
    struct MenuFacts {
        bool canAsk = false;
        bool translation = false;
        bool liveTranslation = false;
        bool canAddSpeaker = false;

        bool operator==(const MenuFacts&) const = default;
    };

    using GlossaryTips = std::map<std::string, std::string, std::less<>>;

    // `state` is asked once per line, in order, and not kept.
    TranscriptParagraphView(TranscriptParagraph paragraph,
                            const std::function<LineState(const TranscriptLine&)>& state,
                            Inputs inputs);

    const TranscriptParagraph& paragraph() const { return paragraph_; }
    const std::vector<LineState>& states() const { return states_; }
    const Inputs& inputs() const { return inputs_; }
    const ParagraphActions& actions() const { return inputs_.actions; }
    const std::optional<ParagraphTranslationState>& translation() const {
        return inputs_.translation;
    }
    bool tappable() const { return tappable_; }
    const MenuFacts& menuFacts() const { return menuFacts_; }
    const std::string& firstLineID() const { return paragraph_.lines.front().id; }

    // The mode drawn in a content column this wide.
    TranslationDisplayMode effectiveMode(double contentWidth) const;
    bool replacesOriginal() const;
    // Where the translation block stands; none for no block.
    std::optional<TranslationBlock::Placement> blockPlacement(double contentWidth) const;

    ParagraphRender render(const GlossaryTips& glossaryTips, ParagraphRender::Scheme scheme,
                           bool reduceMotion) const;
    TranscriptMenu::Context menuContext() const;
    // What "Copy Translation" takes; none without a translation.
    std::optional<std::string> translationText() const;

    // By line, "term: tip" for each glossary run with a tip, joined by line
    // feeds; empty for a line without.
    static std::vector<std::string> tips(const std::vector<TranscriptLine>& lines,
                                         const GlossaryTips& glossaryTips);

    std::string accessibilityIdentifier() const;
    std::string accessibilityLabel() const;

    bool operator==(const TranscriptParagraphView& other) const;

  private:
    TranscriptParagraph paragraph_;
    std::vector<LineState> states_;
    Inputs inputs_;
    bool tappable_ = false;
    MenuFacts menuFacts_;
};

// The hover toolbar of a paragraph, kept steady while the pointer travels
// from a line up to it: hover reported gone waits `clearDelay` before it
// clears, unless the toolbar took the pointer meanwhile or the line came
// back. The wait runs on an injected scheduler; a cancelled wait only marks
// its flag, and a wait that fires after being marked changes nothing.
class ParagraphHoverTracker {
  public:
    static constexpr double clearDelay = 0.35;
    static constexpr double toolbarWidth = 170;

    using Scheduler = std::function<void(double seconds, std::function<void()> fire)>;

    struct Offset {
        double x = 0;
        double y = 0;

        bool operator==(const Offset&) const = default;
    };

    // `changed` is called after each change of `hover`.
    ParagraphHoverTracker(Scheduler scheduler, std::function<void()> changed);

    void setShowsActions(bool shows) { showsActions_ = shows; }
    // The text reports a line, or none once the pointer left the lines.
    void hover(std::optional<ParagraphHover> hover);
    // Another paragraph took the hover, or the transcript scrolled.
    void hoverCleared();
    // The pointer entered or left the toolbar; leaving it clears at once.
    void setToolbarHovered(bool hovered);

    const std::optional<ParagraphHover>& current() const { return hover_; }
    bool toolbarHovered() const { return toolbarHovered_; }
    bool clearPending() const { return pending_ && !*pending_; }
    // The index of the hovered line among `lineIDs`; none when it is not
    // there or actions are not offered.
    std::optional<std::size_t> toolbarLine(const std::vector<std::string>& lineIDs) const;

    // Where the toolbar stands for a hovered line, in the text's coordinates.
    static Offset toolbarOffset(const ParagraphHover& hover);

  private:
    void cancelPending();
    void set(std::optional<ParagraphHover> hover);

    Scheduler scheduler_;
    std::function<void()> changed_;
    bool showsActions_ = false;
    std::optional<ParagraphHover> hover_;
    bool toolbarHovered_ = false;
    std::shared_ptr<bool> pending_;
};

}  // namespace OrvoUI::Model
