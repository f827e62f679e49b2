#pragma once
// What a committed write changed, as announced on the store's change stream.
// Equal when the case and (for per-meeting cases) the meeting id are equal,
// and for `meetings`, `actionItems` and `people` the rows it names.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoStore {

struct StoreChange {
    // In declaration order; the order is part of the hash.
    enum class Kind {
        meetings,
        transcript,
        summary,
        translations,
        marks,
        audio,
        cloudLog,
        actionItems,
        people,
        glossary,
        knowledge,
        meetingContext,
        templates,
        folders,
        all,
    };

    Kind kind = Kind::all;
    std::string meetingID;  // only for the per-meeting cases
    // Only for `meetings`: the meetings whose rows the write added, changed
    // or removed; for `actionItems`: the meetings whose action items it
    // added, changed or removed. A listener reads those alone; none when
    // the write cannot say, and then any of them may have changed.
    std::optional<std::vector<std::string>> meetingIDs{};
    // Only for `people`: the people the write added, changed or removed, or
    // whose meetings it changed; none when any may have changed.
    std::optional<std::vector<std::string>> personIDs{};

    static StoreChange meetings() { return {Kind::meetings, {}}; }
    static StoreChange meetings(std::vector<std::string> ids) {
        return {Kind::meetings, {}, std::move(ids)};
    }
    static StoreChange actionItems(std::vector<std::string> meetingIDs) {
        return {Kind::actionItems, {}, std::move(meetingIDs)};
    }
    static StoreChange people(std::vector<std::string> personIDs) {
        return {Kind::people, {}, std::nullopt, std::move(personIDs)};
    }
    static StoreChange transcript(std::string id) { return {Kind::transcript, std::move(id)}; }
    static StoreChange summary(std::string id) { return {Kind::summary, std::move(id)}; }
    static StoreChange translations(std::string id) { return {Kind::translations, std::move(id)}; }
    static StoreChange marks(std::string id) { return {Kind::marks, std::move(id)}; }
    static StoreChange audio(std::string id) { return {Kind::audio, std::move(id)}; }
    static StoreChange cloudLog(std::string id) { return {Kind::cloudLog, std::move(id)}; }
    static StoreChange actionItems() { return {Kind::actionItems, {}}; }
    static StoreChange people() { return {Kind::people, {}}; }
    static StoreChange glossary() { return {Kind::glossary, {}}; }
    static StoreChange knowledge() { return {Kind::knowledge, {}}; }
    static StoreChange meetingContext(std::string id) {
        return {Kind::meetingContext, std::move(id)};
    }
    static StoreChange templates() { return {Kind::templates, {}}; }
    static StoreChange folders() { return {Kind::folders, {}}; }
    static StoreChange all() { return {Kind::all, {}}; }

    bool hasMeetingID() const {
        switch (kind) {
            case Kind::transcript:
            case Kind::summary:
            case Kind::translations:
            case Kind::marks:
            case Kind::audio:
            case Kind::cloudLog:
            case Kind::meetingContext:
                return true;
            default:
                return false;
        }
    }

    bool operator==(const StoreChange& other) const {
        return kind == other.kind && (!hasMeetingID() || meetingID == other.meetingID) &&
               meetingIDs == other.meetingIDs && personIDs == other.personIDs;
    }
};

}  // namespace OrvoStore

template <>
struct std::hash<OrvoStore::StoreChange> {
    std::size_t operator()(const OrvoStore::StoreChange& change) const noexcept {
        std::size_t h = std::hash<int>()(static_cast<int>(change.kind));
        const auto combine = [&h](const std::string& id) {
            h ^= std::hash<std::string>()(id) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        };
        if (change.hasMeetingID()) combine(change.meetingID);
        if (change.meetingIDs)
            for (const auto& id : *change.meetingIDs) combine(id);
        if (change.personIDs)
            for (const auto& id : *change.personIDs) combine(id);
        return h;
    }
};
