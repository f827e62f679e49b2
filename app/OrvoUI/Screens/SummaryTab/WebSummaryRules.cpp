/*
 * Computes what the web summary and its style bar show from the arguments alone, keeping nothing
 * between calls. The page's cited ids are resolved against the transcript through `findLine`,
 * which feeds both the chip labels and the quotations. `isMade` plays the same part for the layout
 * menu and for deciding whether a choice makes a page. The remaining functions turn a few flags
 * into what is visible and enabled.
 */
#include "OrvoUI/Screens/SummaryTab/WebSummaryRules.h"

#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <algorithm>
#include <array>

namespace OrvoUI::Screens::WebSummaryRules {

using Model::LineSegment;
using Model::TranscriptLine;
using Model::WebSummary;
using Model::WebSummaryLayout;

namespace {

// Pages of this version on carry quotations and figures.
constexpr std::int64_t richVersion = 2;

// The menu is built by walking this array, so a layout left out of it gets no entry even when its
// page is made.
constexpr std::array<WebSummaryLayout, 4> allLayouts{
    WebSummaryLayout::brief, WebSummaryLayout::report, WebSummaryLayout::dashboard,
    WebSummaryLayout::free};

}  // namespace

// The pointer leads into `lines` and holds only while that vector is alive and unchanged.
const TranscriptLine* findLine(const std::vector<TranscriptLine>& lines, std::string_view id) {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const TranscriptLine& l) { return l.id == id; });
    return found == lines.end() ? nullptr : &*found;
}

// Works for pages of any version. An id cited twice gives one entry, as `emplace` keeps the first.
std::map<std::string, std::string> labels(const WebSummary& page,
                                          const std::vector<TranscriptLine>& lines) {
    std::map<std::string, std::string> out;
    for (const std::string& id : page.citations) {
        const TranscriptLine* line = findLine(lines, id);
        out.emplace(id, line ? line->shortTime() : id);
    }
    return out;
}

// Segments are joined without a separator, so any spacing has to come from their own text.
std::string quoteText(const TranscriptLine& line) {
    std::string words;
    for (const LineSegment& segment : line.segments()) {
        if (segment.kind != LineSegment::Kind::filler) words += segment.text;
    }
    const std::string trimmed(platform::text::trimmedWhiteSpace(words));
    // Counted in graphemes, so the cut cannot split an emoji or an accented letter. The views
    // point into `trimmed`, which must stay unchanged while they are used.
    const std::vector<std::string_view> characters = Model::unicode::graphemes(trimmed);
    if (characters.size() <= quoteLimit) return trimmed;
    // Index 218 is the 219th character; with the ellipsis the result has exactly 220. A text of
    // 220 characters was already returned whole above.
    const std::string_view last = characters[quoteLimit - 2];
    // The distance from the start of `trimmed` to the end of the last kept character, in bytes, as
    // `substr` needs it.
    const auto kept = static_cast<std::size_t>(last.data() + last.size() - trimmed.data());
    return trimmed.substr(0, kept) + "\u2026";
}

// `name` is called for each cited id that has a line, so it must hold a function by then.
std::map<std::string, std::string> quotes(const WebSummary& page,
                                          const std::vector<TranscriptLine>& lines,
                                          const SpeakerName& name) {
    std::map<std::string, std::string> out;
    if (page.version < richVersion) return out;
    for (const std::string& id : page.citations) {
        const TranscriptLine* line = findLine(lines, id);
        if (!line) continue;
        out.emplace(id, name(line->speakerID) + ", " + line->shortTime() + "\n" + quoteText(*line));
    }
    return out;
}

std::optional<Model::MeetingFacts> facts(const WebSummary& page,
                                         const std::vector<TranscriptLine>& lines,
                                         const std::optional<Model::Meeting>& meeting,
                                         const Model::MeetingFacts::PersonLookup& person) {
    if (page.version < richVersion) return std::nullopt;
    // Stays empty without a meeting, so that an unknown length is not passed on as 0 seconds.
    std::optional<double> recording;
    if (meeting) recording = static_cast<double>(meeting->durationSeconds);
    return Model::MeetingFacts::measure(lines, recording, page.citations, person);
}

bool isMade(WebSummaryLayout layout, const std::vector<WebSummaryLayout>& made) {
    return std::find(made.begin(), made.end(), layout) != made.end();
}

std::vector<LayoutEntry> layoutEntries(WebSummaryLayout current,
                                       const std::vector<WebSummaryLayout>& made) {
    std::vector<LayoutEntry> out;
    for (const WebSummaryLayout layout : allLayouts) {
        LayoutEntry entry;
        entry.layout = layout;
        entry.made = isMade(layout, made);
        entry.title = std::string(Model::label(layout)) + (entry.made ? "" : " \u00b7 make it") +
                      " \u2014 " + std::string(Model::detailText(layout));
        // The current layout gets the check even when it has no page yet; its title then still
        // says "make it".
        entry.icon = layout == current ? "check" : entry.made ? "article" : "add";
        out.push_back(std::move(entry));
    }
    return out;
}

bool choosingMakes(WebSummaryLayout layout, const std::vector<WebSummaryLayout>& made,
                   bool aiAllowed, bool generating) {
    return !isMade(layout, made) && aiAllowed && !generating;
}

// A failed job without a page shows the job and not the empty state. The page composer hides while
// generating, but the part composer stays as long as there is a page.
Pieces pieces(const Facts& facts) {
    Pieces out;
    out.job = facts.hasJob;
    out.pageComposer = facts.rewriteHere && !facts.generating;
    out.partComposer = facts.hasPart && facts.hasPage;
    out.page = facts.hasPage;
    out.empty = !facts.hasPage && !facts.hasJob;
    out.partEditing = facts.aiAllowed && !facts.generating;
    return out;
}

// The menu does not depend on AI, so made layouts can still be switched with AI off.
// `rewriteEnabled` ignores the style and may be true while `pageButtons` hides the button.
Bar bar(Model::SummaryStyle style, bool currentMade, bool aiAllowed, bool generating) {
    Bar out;
    out.web = style == Model::SummaryStyle::web;
    out.segment = out.web ? 0 : 1;
    out.menuEnabled = !generating;
    out.pageButtons = out.web && currentMade;
    out.rewriteEnabled = !generating && aiAllowed;
    return out;
}

}  // namespace OrvoUI::Screens::WebSummaryRules
