#pragma once
// The rules of a stored meeting's transcript tab as plain functions: the
// speaker filter's choices and labels and how the selection follows them,
// what a speaker turn draws (language tags, dimming, line states), the
// translation menu's face, and the stretch of the recording the visible
// turns cover. No Qt; main thread or any, they keep nothing.

#include "OrvoUI/Model/ClosedRange.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/LineState.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptParagraph.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Screens::DetailTranscriptRules {

inline constexpr const char* allSpeakers = "all";

// "all", the meeting's speakers that spoke (in the meeting's order), then
// the other speakers of the lines in ascending order. `meetingSpeakers` is
// none for a meeting the store does not know.
std::vector<std::string> filterIDs(const std::vector<Model::TranscriptLine>& lines,
                                   const std::optional<std::vector<std::string>>& meetingSpeakers);

// "All" for "all"; "Speaker 2" and "Room 1" whole; else the name's first word.
std::string filterLabel(const std::string& filterID, const std::string& personName);

// The id at `index`, "all" for an index outside the list.
std::string filterID(const std::vector<std::string>& ids, int index);

// The index that keeps the selected speaker when the ids change; 0 (all)
// once that speaker is gone.
int keptSelection(const std::vector<std::string>& oldIDs, int index,
                  const std::vector<std::string>& newIDs);
// The same, knowing the lines before and after: a speaker whose id went
// away while every line of theirs went to one new id (a rename that gave
// them another person) stays selected; one whose lines went to a speaker
// already listed was merged away, and the selection returns to all.
// Who spoke each line, by line id: all a kept selection needs to remember
// of the lines.
using LineSpeakers = std::unordered_map<std::string, std::string>;
LineSpeakers lineSpeakers(const std::vector<Model::TranscriptLine>& lines);
int keptSelection(const std::vector<std::string>& oldIDs, int index,
                  const std::vector<std::string>& newIDs, const LineSpeakers& oldLines,
                  const std::vector<Model::TranscriptLine>& newLines);

// Whether a drop on the segment at `index` may reach the speaker edits.
bool segmentTakesDrop(const std::vector<std::string>& ids, int index);

// "me", "pending" and "unknown" cannot be renamed from a header.
bool editableSpeaker(const std::string& speakerID);

// The paragraph's language shown beside it, none where it is the dominant.
std::optional<std::string> languageTag(Model::LineLanguage paragraph,
                                       const std::optional<Model::LineLanguage>& dominant);

bool dimmed(const std::string& filterID, const std::string& turnSpeakerID);

// Marks and playing only: dimming and editing reach the paragraph whole.
Model::LineState lineState(const std::string& lineID, const std::set<std::string>& bookmarks,
                           const std::set<std::string>& highlights,
                           const std::optional<std::string>& playingLineID);

// The rename popover after a click on a turn's name: closed on its own
// turn, else moved there.
std::optional<std::string> toggledPopover(const std::optional<std::string>& open,
                                          const std::string& turnID);

// The citation time of a tapped line: its time without the hours of the
// first hour ("00:12:34" → "12:34"), whole from the second hour on.
std::string citationTime(const Model::TranscriptLine& line);

// The lines of `lines` whose id is bookmarked, in order.
std::vector<Model::TranscriptLine> bookmarkedLines(const std::vector<Model::TranscriptLine>& lines,
                                                   const std::set<std::string>& bookmarks);

struct TranslateFace {
    bool running = false;
    std::string label{};  // "Translate" or "Translating 3/10"
    std::string value{};  // "Translating 3 of 10" or the display mode's name

    bool operator==(const TranslateFace&) const = default;
};
TranslateFace translateFace(const Model::TranslationProgress& progress,
                            Model::TranslationDisplayMode mode);

struct Viewport {
    enum class Kind { clear, keep, set };
    Kind kind = Kind::keep;
    Model::ClosedRange range{};

    bool operator==(const Viewport&) const = default;
};
// What the visible turns (by id) make of the viewport, over all lines'
// turns. The lower bound never passes the upper one.
Viewport viewport(const std::vector<std::string>& visibleTurnIDs,
                  const std::vector<Model::TranscriptTurn>& turns,
                  const std::vector<Model::TranscriptLine>& lines, double duration);

}  // namespace OrvoUI::Screens::DetailTranscriptRules
