#pragma once
// A reference case for offline evaluation: a folder holding the audio of
// each track, the reference transcript (reference.json), the reference
// speaker turns (reference.rttm) and the recogniser's glossary
// (glossary.txt). Case files are outside input: every problem with them is a
// typed error, and a case can never point at audio outside its folder.

#include "OrvoDomain/Glossary.h"
#include "OrvoDomain/TimeSpan.h"
#include "OrvoDomain/Track.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace OrvoPipeline {

// One SPEAKER record of an RTTM file.
struct RTTMEntry {
    OrvoDomain::TimeSpan span;
    std::string speaker;

    // The SPEAKER records of an RTTM text in file order; records with fewer
    // than eight fields, of another type, or whose onset or duration is not
    // a finite number are skipped. Never fails.
    static std::vector<RTTMEntry> parse(std::string_view text);

    friend bool operator==(const RTTMEntry&, const RTTMEntry&) = default;
};

struct ReferenceCase {
    struct Line {
        std::string id;
        OrvoDomain::Track track = OrvoDomain::Track::me;
        std::string speaker;
        double start = 0;
        double end = 0;
        std::string lang;
        std::string text;

        OrvoDomain::TimeSpan span() const { return {start, end}; }

        friend bool operator==(const Line&, const Line&) = default;
    };

    std::string id;
    std::filesystem::path directory;
    std::map<OrvoDomain::Track, std::filesystem::path> trackFiles;
    std::vector<Line> lines;  // in file order
    std::vector<RTTMEntry> rttm;
    OrvoDomain::Glossary glossary;

    // Throws PipelineError::invalidCase for an unreadable reference.json, a
    // schema version other than "1", an unknown track, audio that is missing
    // or outside the folder; OrvoDomain::DecodingError for a reference.json
    // that is not JSON or lacks a key. A missing or unreadable RTTM or
    // glossary file gives none.
    static ReferenceCase load(const std::filesystem::path& directory,
                              const std::optional<std::filesystem::path>& glossaryOverride = {});

    // The lines spoken on `track`, in file order.
    std::vector<Line> linesOn(OrvoDomain::Track track) const;
};

void to_json(nlohmann::json& j, const ReferenceCase::Line& line);
void from_json(const nlohmann::json& j, ReferenceCase::Line& line);

}  // namespace OrvoPipeline
