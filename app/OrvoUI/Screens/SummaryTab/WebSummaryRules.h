#pragma once
// What a meeting's web-page summary and its style bar show, as pure rules
// over the transcript, the store's pages and the model's state: the chip
// text, quotation and figures of the page's citations, the layout menu's
// entries, and when each piece shows or each control is enabled.

#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFacts.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/WebSummary.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Screens::WebSummaryRules {

// A quotation's text is at most this many characters, the last of a cut
// one being "…".
inline constexpr std::size_t quoteLimit = 220;

// Each cited id to its line's short time, or to the id itself when the
// transcript has no such line. Of two lines with one id the first counts.
std::map<std::string, std::string> labels(const Model::WebSummary& page,
                                          const std::vector<Model::TranscriptLine>& lines);

// A line's words without its fillers, trimmed, cut to the limit.
std::string quoteText(const Model::TranscriptLine& line);

using SpeakerName = std::function<std::string(const std::string& speakerID)>;
// Pages of version 2 and later: each cited id with a line to "Name, 12:41",
// a newline and its words. Earlier pages and missing lines get none.
std::map<std::string, std::string> quotes(const Model::WebSummary& page,
                                          const std::vector<Model::TranscriptLine>& lines,
                                          const SpeakerName& name);

// Pages of version 2 and later: the figures of the recording, its length
// from the meeting when the library still has it.
std::optional<Model::MeetingFacts> facts(const Model::WebSummary& page,
                                         const std::vector<Model::TranscriptLine>& lines,
                                         const std::optional<Model::Meeting>& meeting,
                                         const Model::MeetingFacts::PersonLookup& person);

// The first line with the id, if any.
const Model::TranscriptLine* findLine(const std::vector<Model::TranscriptLine>& lines,
                                      std::string_view id);

// One item of the layout menu.
struct LayoutEntry {
    Model::WebSummaryLayout layout = Model::WebSummaryLayout::brief;
    std::string title{};
    // An Icon case's glyph name: the current layout, a made one, else one to make.
    std::string icon{};
    bool made = false;

    bool operator==(const LayoutEntry&) const = default;
};

// The four layouts in their order.
std::vector<LayoutEntry> layoutEntries(Model::WebSummaryLayout current,
                                       const std::vector<Model::WebSummaryLayout>& made);

bool isMade(Model::WebSummaryLayout layout, const std::vector<Model::WebSummaryLayout>& made);

// Choosing a layout makes its page only when it has none yet, AI is on and
// no job is generating; otherwise the layout only switches.
bool choosingMakes(Model::WebSummaryLayout layout, const std::vector<Model::WebSummaryLayout>& made,
                   bool aiAllowed, bool generating);

// The facts the web form's pieces follow.
struct Facts {
    bool hasPage = false;
    bool hasJob = false;  // generating or failed
    bool generating = false;
    bool aiAllowed = false;
    // The page's rewrite composer is open for this meeting.
    bool rewriteHere = false;
    bool hasPart = false;
};

struct Pieces {
    bool job = false;
    bool pageComposer = false;
    bool partComposer = false;
    bool page = false;
    bool empty = false;
    // The page lets the user pick a part to rewrite.
    bool partEditing = false;

    bool operator==(const Pieces&) const = default;
};

Pieces pieces(const Facts& facts);

// The style bar's controls.
struct Bar {
    // 0 for Web, 1 for Text.
    int segment = 1;
    bool web = false;
    bool menuEnabled = false;
    // Edit and Rewrite show only when the current layout has a page.
    bool pageButtons = false;
    bool rewriteEnabled = false;

    bool operator==(const Bar&) const = default;
};

Bar bar(Model::SummaryStyle style, bool currentMade, bool aiAllowed, bool generating);

}  // namespace OrvoUI::Screens::WebSummaryRules
