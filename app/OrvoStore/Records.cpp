/*
 * Turns app model values into the store's value records, fills in fields a caller left out, and
 * converts citations to and from JSON. The two make functions keep a value they are given and
 * compute only a missing one: initials from the name, the track from the speaker key. Nothing here
 * touches the database or keeps state; sectionRecord copies from its argument, while the make
 * functions move their text arguments into the result.
 */
#include "OrvoStore/Records.h"

#include "OrvoStore/JSONColumn.h"

#include <nlohmann/json.hpp>
#include "OrvoUI/Model/RoomSpeaker.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

namespace OrvoStore {

// Summaries

SummarySectionRecord sectionRecord(const OrvoUI::Model::SummarySection& section) {
    SummarySectionRecord out{section.title, {}};
    for (const auto& item : section.items) {
        SummaryItemRecord record{item.number,   item.bullet, item.owner, item.text,
                                 item.priority, item.edited, {}};
        for (const auto& cite : item.cites)
            record.citations.push_back(
                CitationRecord{cite.lineID, cite.time, cite.meetingID, cite.label});
        out.items.push_back(std::move(record));
    }
    return out;
}

// People

std::string PersonRecord::initialsFor(std::string_view name) {
    // Only the first and last words count: "north room guest" gives "NG", while the single word
    // "guest" gives "G".
    const auto words = OrvoUI::Model::unicode::wordsSeparatedByWhiteSpace(name);
    if (words.empty()) return "?";
    std::string initials = platform::text::graphemePrefix(words.front(), 1);
    if (words.size() > 1) initials += platform::text::graphemePrefix(words.back(), 1);
    return platform::text::uppercased(initials);
}

PersonRecord PersonRecord::make(std::string id, std::string name,
                                std::optional<std::string> initials, std::string role,
                                std::int64_t slot, VoiceProfile voice) {
    // Must run before the return below, because initialsFor reads the name that the return moves
    // away.
    std::string shown = initials ? std::move(*initials) : initialsFor(name);
    return PersonRecord{std::move(id), std::move(name), std::move(shown), std::move(role), slot,
                        voice};
}

// Lines

Track NewLine::trackForSpeaker(std::string_view speakerKey) {
    // Room voices are voices near the user's microphone.
    if (speakerKey == "me" || OrvoUI::Model::RoomSpeaker::number(speakerKey)) return Track::me;
    return Track::others;
}

NewLine NewLine::make(std::optional<std::string> id, std::int64_t startMs,
                      std::optional<std::int64_t> endMs, std::string speakerKey,
                      std::optional<Track> track, LineLanguage language, std::string text,
                      std::optional<std::int64_t> speakerUID) {
    // A given track wins even if the key suggests another. The key is read here, before it is
    // moved into the result.
    const Track chosen = track ? *track : trackForSpeaker(speakerKey);
    return NewLine{std::move(id), startMs,  endMs,           std::move(speakerKey),
                   chosen,        language, std::move(text), speakerUID};
}

// Action items

bool ActionItemRecord::isOverdue(double now, const OrvoUI::Model::Calendar& calendar) const {
    if (!dueDate || status == ActionStatus::done) return false;
    const auto today = OrvoUI::Model::startOfDay(now, calendar);
    // Strictly before, so an item due exactly at the start of today is not overdue. If the
    // calendar gives no start of day, the answer is false.
    return today && *dueDate < *today;
}

// Citations

void to_json(nlohmann::ordered_json& j, const CitationRecord& citation) {
    j = nlohmann::ordered_json::object();
    j["lineID"] = citation.lineID;
    j["time"] = citation.time;
    j["meetingID"] = citation.meetingID;
    // An absent label leaves the key out, while an empty label is still written, so the two stay
    // distinct in the stored text.
    if (citation.label) j["label"] = *citation.label;
}

void from_json(const nlohmann::json& j, CitationRecord& citation) {
    citation.lineID = json_column::requiredMember<std::string>(j, "lineID");
    citation.time = json_column::requiredMember<std::string>(j, "time");
    citation.meetingID = json_column::requiredMember<std::string>(j, "meetingID");
    citation.label = json_column::optionalMember<std::string>(j, "label");
}

}  // namespace OrvoStore
