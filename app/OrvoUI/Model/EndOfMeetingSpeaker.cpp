/*
 * Groups transcript lines by speaker key into one row per speaker, then works out what name each
 * row gets and which rows would fold together. from() builds the rows, its callbacks supplying
 * names, unnamed flags and presence. plannedMerges() passes each row and its typed text through
 * effectiveName() and compares the resulting name keys. Row order matters there: the earlier row
 * claims a name, so the user's row, which from() puts first, is joined and never joins another.
 */
#include "OrvoUI/Model/EndOfMeetingSpeaker.h"

#include "OrvoUI/Model/Initials.h"
#include "OrvoUI/Model/RoomSpeaker.h"
#include "OrvoUI/Model/SpeakerKeys.h"
#include "OrvoUI/Model/SpeakerName.h"
#include "OrvoUI/Model/TextNumbers.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <unordered_map>

namespace OrvoUI::Model {
namespace {

// The speaker number a caption shows: "speaker-4" and "s4" give 4. Numbers
// below 1 are not speaker numbers, as for the key scheme.
std::optional<std::int64_t> captionNumber(const std::string& key) {
    if (key.starts_with("speaker-")) return positiveNumberAfter(key, "speaker-");
    return SpeakerKeys::speakerNumber(key);
}

// The first match wins, and presence is appended only to numbered and unnamed speakers: key "s4"
// without presence gives "Speaker 4". A named speaker whose key holds no room or speaker number
// ends at "System audio".
std::string captionOf(const std::string& key, bool unnamed, const std::string& displayName,
                      const std::optional<SpeakerPresence>& presence) {
    const std::string suffix = presence ? " · " + std::string(label(*presence)) : "";
    if (key == SpeakerKeys::me) return "You";
    if (const auto room = RoomSpeaker::number(key))
        return "Room " + std::to_string(*room) + " · mic";
    if (const auto n = captionNumber(key)) return "Speaker " + std::to_string(*n) + suffix;
    if (key == SpeakerKeys::unknown) return "No speaker found";
    if (unnamed) return displayName + suffix;
    return "System audio";
}

// Works on whole scalars, so white space of several bytes is removed in one piece. Text of white
// space alone leaves begin equal to end and gives an empty string.
std::string trimmed(std::string_view text) {
    const std::u32string scalars = unicode::scalars(text);
    std::size_t begin = 0;
    std::size_t end = scalars.size();
    while (begin < end && unicode::isWhiteSpace(scalars[begin])) ++begin;
    while (end > begin && unicode::isWhiteSpace(scalars[end - 1])) --end;
    return unicode::utf8(std::u32string_view(scalars).substr(begin, end - begin));
}

}  // namespace

std::vector<EndOfMeetingSpeaker> EndOfMeetingSpeaker::from(
    const std::vector<TranscriptLine>& lines,
    const std::function<std::string(const std::string&)>& displayName,
    const std::function<bool(const std::string&)>& isUnnamed,
    const std::function<std::optional<SpeakerPresence>(const std::string&)>& presence) {
    struct Seen {
        std::int64_t count = 0;
        std::string sample;
        std::size_t sampleLength = 0;
        bool hasSample = false;
    };
    std::vector<std::string> order;
    std::unordered_map<std::string, Seen> seen;
    for (const TranscriptLine& line : lines) {
        if (line.speakerID == SpeakerKeys::pending) continue;
        auto [it, isNew] = seen.try_emplace(line.speakerID);
        if (isNew) order.push_back(line.speakerID);
        Seen& entry = it->second;
        ++entry.count;
        std::string text = line.plainText(false);
        const std::size_t length = platform::text::graphemeCount(text);
        // The strict comparison keeps the earliest of equally long lines. Length counts graphemes,
        // so an accented letter or emoji weighs as one character whatever its byte count.
        if (!entry.hasSample || length > entry.sampleLength) {
            entry.sample = std::move(text);
            entry.sampleLength = length;
            entry.hasSample = true;
        }
    }

    std::vector<std::string> keys;
    if (seen.count(std::string(SpeakerKeys::me))) keys.emplace_back(SpeakerKeys::me);
    for (const std::string& key : order) {
        if (key != SpeakerKeys::me) keys.push_back(key);
    }

    std::vector<EndOfMeetingSpeaker> rows;
    for (const std::string& key : keys) {
        const bool me = key == SpeakerKeys::me;
        const bool unnamed = !me && key != SpeakerKeys::unknown && isUnnamed(key);
        std::string name = displayName(key);
        // The caption has to be built before the row, because the push below moves the name away.
        std::string caption = captionOf(key, unnamed, name, presence(key));
        const Seen& entry = seen.at(key);
        rows.push_back(
            {key, std::move(caption), entry.count, entry.sample, std::move(name), me, unnamed});
    }
    return rows;
}

std::optional<std::string> EndOfMeetingSpeaker::effectiveName(
    const std::optional<std::string>& typed) const {
    if (isMe) return "Me";
    if (speakerID == SpeakerKeys::unknown) return std::nullopt;
    // Typed text that trims to nothing counts as not typed: "  " falls through to the row's own
    // name, while " Ana " gives "Ana".
    if (typed) {
        std::string text = trimmed(*typed);
        if (!text.empty()) return text;
    }
    if (!isUnnamed) return name;
    return std::nullopt;
}

std::vector<std::pair<EndOfMeetingSpeaker, EndOfMeetingSpeaker>> EndOfMeetingSpeaker::plannedMerges(
    const std::vector<EndOfMeetingSpeaker>& rows, const std::map<std::string, std::string>& typed,
    const std::set<std::string>& keepSeparate) {
    std::vector<std::pair<EndOfMeetingSpeaker, EndOfMeetingSpeaker>> merges;
    std::unordered_map<std::string, std::size_t> claimedBy;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const EndOfMeetingSpeaker& row = rows[i];
        const auto typedText = typed.find(row.speakerID);
        const std::optional<std::string> mergeName = row.effectiveName(
            typedText == typed.end() ? std::nullopt
                                     : std::optional<std::string>(typedText->second));
        if (!mergeName) continue;
        // A blank name names nobody, so it neither claims nor joins a name.
        const std::string nameKey = SpeakerName::key(*mergeName);
        if (nameKey.empty()) continue;
        // Only the first row with a name key is stored, so targets never chain: if rows 0, 1 and 2
        // all resolve to "Ana", the pairs are (1, 0) and (2, 0). A row in keepSeparate can still
        // claim a name, and later rows then merge into it.
        const auto [claim, isNew] = claimedBy.try_emplace(nameKey, i);
        if (isNew) continue;
        if (keepSeparate.count(row.speakerID) || row.isMe) continue;
        merges.emplace_back(row, rows[claim->second]);
    }
    return merges;
}

std::string EndOfMeetingSpeaker::initials() const {
    if (isMe) return "ME";
    if (isUnnamed) {
        if (const auto room = RoomSpeaker::number(speakerID)) return "R" + std::to_string(*room);
        std::string digits;
        // Collects the numeric characters of the default name, so "Speaker 12" gives "S12". A name
        // without any falls through to the ordinary initials.
        for (std::string_view c : unicode::graphemes(name)) {
            if (unicode::isNumeric(unicode::firstScalar(c))) digits.append(c);
        }
        if (!digits.empty()) return "S" + digits;
    }
    return Model::initials(name);
}

}  // namespace OrvoUI::Model
