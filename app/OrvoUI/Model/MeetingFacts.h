#pragma once
// What can be measured about who talked in a meeting from its transcript
// alone: its length, each speaker's talk time and turns, who spoke when, and
// where the cited lines fall. A meeting's web summary page draws these facts
// from the JSON written into its script.

#include "OrvoUI/Model/TranscriptLine.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

struct MeetingFacts {
    struct Speaker {
        std::string id{};  // the speaker key of the lines
        std::string name{};
        std::int64_t slot = 0;
        double seconds = 0;  // talk time, unrounded
        std::int64_t turns = 0;

        bool operator==(const Speaker&) const = default;
    };

    struct Span {
        std::int64_t speaker = 0;  // position in `speakers`
        double start = 0;          // seconds from the start of the recording
        double end = 0;

        bool operator==(const Span&) const = default;
    };

    struct Moment {
        std::string line{};  // id of the cited line
        double at = 0;       // its start

        bool operator==(const Moment&) const = default;
    };

    // A speaker key's display name and colour slot.
    using PersonLookup = std::function<std::pair<std::string, std::int64_t>(const std::string&)>;

    double duration = 0;              // the larger of the recording and the last line's end
    std::vector<Speaker> speakers{};  // most talk time first
    std::vector<Span> spans{};        // in time order, at most 600
    std::int64_t turns = 0;           // runs of consecutive lines of one speaker
    std::vector<Moment> moments{};    // earliest first

    // Lines count when they hold words besides fillers. Each lasts until the
    // next counted line (its stored end when it has one), at least 1 s and at
    // most 30 s, the last 5 s, never under 0.5 s. None when no line counts.
    // `person` is called once per speaker key, in the final speaker order.
    // Lines whose times are not finite are left out.
    static std::optional<MeetingFacts> measure(const std::vector<TranscriptLine>& lines,
                                               std::optional<double> recordingSeconds,
                                               const std::vector<std::string>& cited,
                                               const PersonLookup& person);

    // Neighbouring spans of one speaker at most `gap` apart become one.
    static std::vector<Span> join(const std::vector<Span>& spans, double gap);

    // A coarse timeline: `count` equal slices of `duration`, each given to
    // the speaker with most talk in it, touching slices of one speaker joined.
    static std::vector<Span> sliced(const std::vector<Span>& spans, double duration,
                                    std::int64_t count);

    // The JSON for a page script: safe inside <script> (no "<", ">", "&",
    // U+2028 or U+2029 left unescaped), invalid UTF-8 replaced.
    std::string scriptJSON() const;

    bool operator==(const MeetingFacts&) const = default;
};

// JSON text with "<", ">", "&", U+2028 and U+2029 written as \u escapes, so
// that it can stand inside a script element.
std::string scriptSafeJSON(std::string_view json);

void to_json(nlohmann::ordered_json& json, const MeetingFacts::Speaker& speaker);
void to_json(nlohmann::ordered_json& json, const MeetingFacts::Span& span);
void to_json(nlohmann::ordered_json& json, const MeetingFacts::Moment& moment);
void to_json(nlohmann::ordered_json& json, const MeetingFacts& facts);

}  // namespace OrvoUI::Model
