#pragma once
// The undo payload of one speaker edit, kept as JSON in
// `speaker_aliases.undo`: everything the edit can change, as it was before.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoStore {

struct SpeakerEditUndo {
    struct Line {
        std::string id{};
        std::string key{};
        std::optional<std::int64_t> uid{};
        bool operator==(const Line&) const = default;
    };
    struct Speaker {
        std::string key{};
        std::optional<std::string> personID{};
        std::optional<std::string> name{};
        bool operator==(const Speaker&) const = default;
    };
    struct RosterRow {
        std::int64_t uid = 0;
        std::string key{};
        bool isMe = false;
        std::optional<std::string> meEvidence{};
        double micSeconds = 0;
        double systemSeconds = 0;
        double firstSeen = 0;
        bool isBackground = false;
        // The stored voiceprint text as it was; absent in payloads written
        // before it was kept, whose undo leaves the voice empty.
        std::optional<std::string> voice{};
        bool operator==(const RosterRow&) const = default;
    };

    std::vector<Line> lines{};
    std::vector<Speaker> speakers{};
    std::vector<RosterRow> roster{};
    std::vector<std::string> participants{};
    std::optional<double> speakersChangedAt{};
    // The stored position of each participant, in the order of
    // `participants`, so an undo puts back gaps an earlier edit left; absent
    // in older payloads, which number them 0, 1, 2, ...
    std::optional<std::vector<std::int64_t>> participantPositions{};

    bool operator==(const SpeakerEditUndo&) const = default;
};

// Absent optional members are left out, never written as null. Reading
// requires every other member with its exact type.
void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo::Line& v);
void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo::Speaker& v);
void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo::RosterRow& v);
void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo& v);
void from_json(const nlohmann::json& j, SpeakerEditUndo::Line& v);
void from_json(const nlohmann::json& j, SpeakerEditUndo::Speaker& v);
void from_json(const nlohmann::json& j, SpeakerEditUndo::RosterRow& v);
void from_json(const nlohmann::json& j, SpeakerEditUndo& v);

}  // namespace OrvoStore
