/*
 * Works out what the transcript tab shows purely from the values passed in: filter choices, the
 * kept selection, line marks, the translation menu's text and the visible share of the recording.
 * The filter functions build on one another: filterIDs makes the list, filterID turns an index
 * into an id, and both keptSelection overloads look for that id in the next list. filterIDs puts
 * "all" at position 0, which is why 0 is also the fallback index. Nothing is remembered between
 * calls, so a caller that wants its selection kept must hand in the old ids and old lines.
 */
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptRules.h"

#include "OrvoUI/Model/RawValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace OrvoUI::Screens::DetailTranscriptRules {

using Model::TranscriptLine;

std::vector<std::string> filterIDs(const std::vector<TranscriptLine>& lines,
                                   const std::optional<std::vector<std::string>>& meetingSpeakers) {
    std::set<std::string> spoken;
    for (const TranscriptLine& line : lines) spoken.insert(line.speakerID);
    std::vector<std::string> ids{allSpeakers};
    std::set<std::string> kept;
    if (meetingSpeakers) {
        for (const std::string& id : *meetingSpeakers) {
            // Only speakers with a line get in, and insert(...).second drops an id listed twice.
            // Meeting speakers b, a, b with lines by a, b and c give all, b, a, c: c comes from
            // the loop below.
            if (spoken.count(id) > 0 && kept.insert(id).second) ids.push_back(id);
        }
    }
    // A set is already in ascending order.
    for (const std::string& id : spoken) {
        if (kept.count(id) == 0) ids.push_back(id);
    }
    return ids;
}

namespace {

// Splits at spaces only, and a run of spaces gives no empty word. The views point into `name`, so
// they must not outlive it.
std::vector<std::string_view> words(std::string_view name) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= name.size()) {
        // Without a further space, find gives npos and min turns that into the size; start then
        // becomes size + 1, which ends the loop.
        const std::size_t end = std::min(name.find(' ', start), name.size());
        if (end > start) out.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool isDecimal(std::string_view text) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not accept a plus sign, so a leading sign is stepped over first. A sign with
    // nothing after it leaves begin == end and is refused below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) ++begin;
    const auto [last, error] = std::from_chars(begin, end, value);
    // The number must reach the end of the text: "2" passes, "2a" stops early, and a value too
    // large for long long comes back as an error.
    return begin != end && error == std::errc() && last == end;
}

}  // namespace

std::string filterLabel(const std::string& filterID, const std::string& personName) {
    if (filterID == allSpeakers) return "All";
    const auto parts = words(personName);
    // Numbered names would all read the same if cut to one word. "Speaker 2" stays whole, while
    // "Speaker Two" becomes "Speaker" and "Anna Berg" becomes "Anna".
    if (parts.size() == 2 && (parts[0] == "Speaker" || parts[0] == "Room") && isDecimal(parts[1]))
        return personName;
    if (!parts.empty()) return std::string(parts.front());
    return personName;
}

std::string filterID(const std::vector<std::string>& ids, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return allSpeakers;
    return ids[static_cast<std::size_t>(index)];
}

int keptSelection(const std::vector<std::string>& oldIDs, int index,
                  const std::vector<std::string>& newIDs) {
    // An old index outside the list counts as "all", so it lands on that entry of the new list.
    const std::string selected = filterID(oldIDs, index);
    const auto found = std::find(newIDs.begin(), newIDs.end(), selected);
    return found == newIDs.end() ? 0 : static_cast<int>(found - newIDs.begin());
}

LineSpeakers lineSpeakers(const std::vector<Model::TranscriptLine>& lines) {
    LineSpeakers speakers;
    speakers.reserve(lines.size());
    for (const Model::TranscriptLine& line : lines) speakers.emplace(line.id, line.speakerID);
    return speakers;
}

int keptSelection(const std::vector<std::string>& oldIDs, int index,
                  const std::vector<std::string>& newIDs, const LineSpeakers& oldLines,
                  const std::vector<Model::TranscriptLine>& newLines) {
    const std::string selected = filterID(oldIDs, index);
    // The plain search settles every case where the id still exists; only a vanished speaker needs
    // the comparison of lines below.
    if (selected == allSpeakers ||
        std::find(newIDs.begin(), newIDs.end(), selected) != newIDs.end())
        return keptSelection(oldIDs, index, newIDs);
    std::set<std::string> nowSpokenBy;
    for (const Model::TranscriptLine& line : newLines) {
        const auto before = oldLines.find(line.id);
        // Only a line id present both before and after tells where the speaker went; newly added
        // lines are left out of the evidence.
        if (before != oldLines.end() && before->second == selected)
            nowSpokenBy.insert(line.speakerID);
    }
    // An empty set means that none of the speaker's lines are left, and two or more ids mean they
    // were split. With s2 selected in all, s1, s2 and all its lines now under p7, the list all,
    // s1, p7 gives 2.
    if (nowSpokenBy.size() != 1) return 0;
    const std::string& renamed = *nowSpokenBy.begin();
    if (std::find(oldIDs.begin(), oldIDs.end(), renamed) != oldIDs.end()) return 0;
    const auto found = std::find(newIDs.begin(), newIDs.end(), renamed);
    return found == newIDs.end() ? 0 : static_cast<int>(found - newIDs.begin());
}

bool segmentTakesDrop(const std::vector<std::string>& ids, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return false;
    return ids[static_cast<std::size_t>(index)] != allSpeakers;
}

bool editableSpeaker(const std::string& speakerID) {
    return speakerID != "pending" && speakerID != "unknown" && speakerID != "me";
}

std::optional<std::string> languageTag(Model::LineLanguage paragraph,
                                       const std::optional<Model::LineLanguage>& dominant) {
    // Without a dominant language every paragraph gets its tag.
    if (dominant && *dominant == paragraph) return std::nullopt;
    return std::string(Model::rawValue(paragraph));
}

bool dimmed(const std::string& filterID, const std::string& turnSpeakerID) {
    return filterID != allSpeakers && filterID != turnSpeakerID;
}

Model::LineState lineState(const std::string& lineID, const std::set<std::string>& bookmarks,
                           const std::set<std::string>& highlights,
                           const std::optional<std::string>& playingLineID) {
    Model::LineState state;
    state.bookmarked = bookmarks.count(lineID) > 0;
    state.highlighted = highlights.count(lineID) > 0;
    state.playing = playingLineID && *playingLineID == lineID;
    return state;
}

std::optional<std::string> toggledPopover(const std::optional<std::string>& open,
                                          const std::string& turnID) {
    if (open && *open == turnID) return std::nullopt;
    return turnID;
}

std::string citationTime(const TranscriptLine& line) {
    // Cutting the hours off a later line would cite the wrong minute.
    if (line.time.rfind("00:", 0) == 0) return line.shortTime();
    return line.time;
}

std::vector<TranscriptLine> bookmarkedLines(const std::vector<TranscriptLine>& lines,
                                            const std::set<std::string>& bookmarks) {
    std::vector<TranscriptLine> shown;
    for (const TranscriptLine& line : lines) {
        if (bookmarks.count(line.id) > 0) shown.push_back(line);
    }
    return shown;
}

TranslateFace translateFace(const Model::TranslationProgress& progress,
                            Model::TranslationDisplayMode mode) {
    TranslateFace face;
    face.running = progress.isActive();
    if (face.running) {
        const std::string done = std::to_string(progress.completed);
        const std::string total = std::to_string(progress.total);
        face.label = "Translating " + done + "/" + total;
        face.value = "Translating " + done + " of " + total;
    } else {
        face.label = "Translate";
        face.value = std::string(Model::label(mode));
    }
    return face;
}

namespace {

const TranscriptLine* lineWithID(const std::vector<TranscriptLine>& lines, const std::string& id) {
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const TranscriptLine& line) { return line.id == id; });
    return found == lines.end() ? nullptr : &*found;
}

}  // namespace

Viewport viewport(const std::vector<std::string>& visibleTurnIDs,
                  const std::vector<Model::TranscriptTurn>& turns,
                  const std::vector<TranscriptLine>& lines, double duration) {
    // Written as !(duration > 0) so that NaN is refused along with zero and negative lengths,
    // before anything is divided by it.
    if (!(duration > 0) || visibleTurnIDs.empty() || lines.empty()) return {Viewport::Kind::clear};
    const std::set<std::string> visible(visibleTurnIDs.begin(), visibleTurnIDs.end());
    std::optional<std::size_t> first;
    std::size_t last = 0;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        if (visible.count(turns[i].id()) == 0) continue;
        if (!first) first = i;
        last = i;
    }
    // None of the visible ids is among the turns. The default kind is keep, so the viewport shown
    // before stays as it is.
    if (!first) return {};
    const TranscriptLine* start =
        lineWithID(lines, turns[*first].paragraphs.front().lines.front().id);
    if (!start) return {};
    const double startSeconds = static_cast<double>(start->seconds());
    // The stretch ends where the turn after the last visible one starts, or at the recording's end
    // when there is none.
    double end = duration;
    if (last + 1 < turns.size()) {
        const TranscriptLine* next =
            lineWithID(lines, turns[last + 1].paragraphs.front().lines.front().id);
        if (next) end = static_cast<double>(next->seconds());
    }
    double lower = startSeconds / duration;
    if (std::isnan(lower) || lower < 0) lower = 0;
    // The stretch is at least one second long, even when the next turn starts in the same second,
    // and stops at 1. In a 600 s recording, one visible turn from 60 s with the next at 90 s gives
    // 0.1 to 0.15.
    const double upper = std::min(std::max(end, startSeconds + 1) / duration, 1.0);
    // A first line past the recording's end would put the bounds the wrong
    // way round.
    lower = std::min(lower, upper);
    return {Viewport::Kind::set, {lower, upper}};
}

}  // namespace OrvoUI::Screens::DetailTranscriptRules
