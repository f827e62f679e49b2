#pragma once
// What a committed write changed, as announced on the store's change stream.
// Equal when the case and (for per-meeting cases) the meeting id are equal.

#include <cstddef>
#include <functional>
#include <string>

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

    static StoreChange meetings() { return {Kind::meetings, {}}; }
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
        return kind == other.kind && (!hasMeetingID() || meetingID == other.meetingID);
    }
};

}  // namespace OrvoStore

template <>
struct std::hash<OrvoStore::StoreChange> {
    std::size_t operator()(const OrvoStore::StoreChange& change) const noexcept {
        std::size_t h = std::hash<int>()(static_cast<int>(change.kind));
        if (change.hasMeetingID())
            h ^= std::hash<std::string>()(change.meetingID) + 0x9e3779b97f4a7c15ULL + (h << 6) +
                 (h >> 2);
        return h;
    }
};
