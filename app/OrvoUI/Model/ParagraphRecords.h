#pragma once
// What passes between a transcript paragraph and the text item that draws
// its lines: the callbacks through which every effect reaches the app, what
// the text item shows, and the line it reports hovered. An empty callback is
// absent: that is what makes a paragraph tappable or a menu entry present.
// Plain values, made anew on every evaluation; main thread only.

#include "OrvoUI/Model/LineState.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptMetrics.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct ParagraphActions {
    struct Translation {
        bool liveTranslation = false;
        // Carried for the hosts; the paragraph draws by its own mode.
        TranslationDisplayMode displayMode = defaultTranslationDisplayMode;
        std::function<void()> onTranslateParagraph{};
        std::function<void()> onTranslateAll{};
        std::function<void(const std::string& selection)> onTranslateSelection{};
        std::function<void()> onRetry{};
        std::function<void()> onRetranslate{};
        std::function<void()> onHide{};
        std::function<void()> onClearSelection{};
        std::function<void(bool on)> onLiveTranslationChanged{};
        std::function<void(TranslationDisplayMode mode)> onDisplayModeChanged{};
    };

    // Present: a click on a line plays from it, and the menu offers "Play
    // from Here".
    std::function<void(const std::string& lineID)> onTap{};
    std::function<void(const std::string& lineID)> onBookmark = [](const std::string&) {};
    std::function<void(const std::string& lineID)> onHighlight = [](const std::string&) {};
    std::function<void(const std::string& lineID)> onAsk{};
    std::optional<Translation> translation{};
    // Asked each time a line's menu is built, and only with `onMoveLines`.
    std::function<std::vector<SpeakerChoice>()> speakers{};
    std::function<void(const std::vector<std::string>& lineIDs, const std::string& speakerID)>
        onMoveLines{};
    std::function<void(const std::vector<std::string>& lineIDs)> onNewSpeaker{};
};

// One match of a find in a paragraph: its line's index and which of that
// line's matches it is, counted from 0.
struct FindMatch {
    std::size_t line = 0;
    std::size_t occurrence = 0;

    bool operator==(const FindMatch&) const = default;
};

struct ParagraphRender {
    enum class Scheme { light, dark };

    // Not empty; `states` and `tips` hold one entry per line.
    std::vector<TranscriptLine> lines{};
    std::vector<LineState> states{};
    // By line index, a translation shown in place of the line; may be
    // shorter than `lines`.
    std::vector<std::optional<std::string>> translatedLines{};
    std::optional<std::string> translatedParagraph{};
    // By line, the glossary tips of its tooltip; empty for none.
    std::vector<std::string> tips{};
    TranscriptMetrics metrics = TranscriptMetrics::standard;
    bool showFiller = false;
    std::optional<std::string> languageTag{};
    // The recogniser's words in progress, after the paragraph with a caret.
    std::optional<std::string> partial{};
    bool tappable = false;
    Scheme scheme = Scheme::light;
    // The caret does not blink.
    bool reduceMotion = false;
    // What a find looks for, marked wherever a line shows it as spoken
    // (not in a translation shown in its place); empty for no find. The
    // current match, when in this paragraph, stands out from the others.
    std::string find{};
    std::optional<FindMatch> currentFind{};

    bool operator==(const ParagraphRender&) const = default;
};

struct ParagraphHover {
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        bool operator==(const Rect&) const = default;
    };

    std::string lineID{};
    // The line's first line fragment, from the text item's top left.
    Rect rect{};
    // The text item's width.
    double width = 0;

    bool operator==(const ParagraphHover&) const = default;
};

}  // namespace OrvoUI::Model
