/*
 * Loads an evaluation case from a folder and gives access to its lines by track. The JSON
 * reference comes first: small typed accessors check its structure, and from_json converts each
 * transcript line. Then every track's audio is resolved and confined to the folder, and last come
 * the speaker turns and glossary. Trouble with the JSON or the audio throws, whereas the speaker
 * turns and glossary may be absent. The RTTM parser works on text alone and skips records it
 * cannot use.
 */
#include "OrvoPipeline/ReferenceCase.h"

#include "OrvoPipeline/PipelineError.h"

#include "OrvoDomain/DecodingError.h"

#include "Files/Files.h"
#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace OrvoPipeline {

namespace fs = std::filesystem;
using nlohmann::json;
using OrvoDomain::DecodingError;
using OrvoDomain::Track;

namespace {

// The result refers into `j`, which must outlive it; `where` only serves the messages.
const json& member(const json& j, const char* key, const char* where) {
    if (!j.is_object()) throw DecodingError(std::string(where) + " is not an object");
    const auto it = j.find(key);
    if (it == j.end()) throw DecodingError(std::string("missing \"") + key + "\" in " + where);
    return *it;
}

// Types are not converted: a schema_version written as the number 1 is refused, not read as "1".
std::string text(const json& j, const char* key, const char* where) {
    const json& v = member(j, key, where);
    if (!v.is_string()) throw DecodingError(std::string("\"") + key + "\" is not a string");
    return v.get<std::string>();
}

// Takes integers and fractions alike, so a start of 3 becomes 3.0.
double number(const json& j, const char* key, const char* where) {
    const json& v = member(j, key, where);
    if (!v.is_number()) throw DecodingError(std::string("\"") + key + "\" is not a number");
    return v.get<double>();
}

// The file's text when it can be read as UTF-8.
std::optional<std::string> readText(const fs::path& path) {
    try {
        std::string contents = platform::files::readFile(path);
        if (!platform::text::isValidUtf8(contents)) return std::nullopt;
        return contents;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Line feed, carriage return (alone or before a line feed), vertical tab,
// form feed, next line, line separator, paragraph separator: the length of
// the line break at `i`, or 0.
std::size_t lineBreakAt(std::string_view s, std::size_t i) {
    // The caller must pass an index inside the text.
    const char c = s[i];
    // CRLF counts as one break of length 2; as two breaks it would produce an extra empty line.
    if (c == '\r') return i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    // These are UTF-8 sequences. compare() cuts its range at the end of the text, so a sequence
    // truncated there just does not match.
    if (s.compare(i, 2, "\xC2\x85") == 0) return 2;
    if (s.compare(i, 3, "\xE2\x80\xA8") == 0 || s.compare(i, 3, "\xE2\x80\xA9") == 0) return 3;
    return 0;
}

bool isFieldSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Read as written, whatever decimal point the process locale has.
std::optional<double> finiteNumber(const std::string& field) {
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be consumed, so "1.5s" is refused. from_chars also accepts "inf" and
    // "nan", hence the finiteness test.
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The audio file of a track: a plain file name or relative path inside the
// case folder. Anything that leads elsewhere (an absolute path, "..", a
// link out of the folder) is refused.
fs::path trackFile(const fs::path& directory, const std::string& name) {
    const fs::path relative(name);
    // A root name is tested separately because on Windows a path such as "C:x.wav" has one without
    // being absolute.
    bool escapes = name.empty() || relative.is_absolute() || relative.has_root_name();
    // Compares whole components: "a..b.wav" is allowed, while "sub/../x.wav" is refused even
    // though it would end inside the folder.
    for (const auto& part : relative) escapes = escapes || part == "..";
    if (escapes) throw PipelineError::invalidCase("audio outside the case folder: " + name);
    const fs::path file = directory / relative;
    std::error_code error;
    if (!fs::exists(file, error)) {
        throw PipelineError::invalidCase("missing audio " + file.string() +
                                         " \u2014 run `make corpus`");
    }
    // Resolves links so that real locations are compared. Should this call fail, `real` is empty
    // and the prefix test below refuses the file, although the next call resets `error`.
    const fs::path real = fs::canonical(file, error);
    const fs::path folder = fs::canonical(directory, error);
    // Compares component by component: for the folder /cases/a, the file /cases/ab/x.wav differs
    // at "ab", where a plain string prefix would match.
    auto [folderEnd, realIt] =
        std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    if (error || folderEnd != folder.end()) {
        throw PipelineError::invalidCase("audio outside the case folder: " + name);
    }
    return file;
}

}  // namespace

void to_json(json& j, const ReferenceCase::Line& line) {
    j = json{{"id", line.id},       {"track", line.track}, {"speaker", line.speaker},
             {"start", line.start}, {"end", line.end},     {"lang", line.lang},
             {"text", line.text}};
}

// The first bad field throws and leaves `line` partly filled.
void from_json(const json& j, ReferenceCase::Line& line) {
    line.id = text(j, "id", "a line");
    const std::string track = text(j, "track", "a line");
    const auto parsed = OrvoDomain::trackFromRawValue(track);
    if (!parsed) throw DecodingError("unknown track \"" + track + "\" in a line");
    line.track = *parsed;
    line.speaker = text(j, "speaker", "a line");
    line.start = number(j, "start", "a line");
    line.end = number(j, "end", "a line");
    line.lang = text(j, "lang", "a line");
    line.text = text(j, "text", "a line");
}

std::vector<RTTMEntry> RTTMEntry::parse(std::string_view text) {
    std::vector<RTTMEntry> entries;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        std::size_t breakLength = 0;
        while (end < text.size() && (breakLength = lineBreakAt(text, end)) == 0) ++end;
        const std::string_view line = text.substr(i, end - i);
        // On a last line without a break, breakLength is 0 and `end` is the text's size, so the
        // outer loop stops.
        i = end + breakLength;

        std::vector<std::string> fields;
        std::size_t k = 0;
        while (k < line.size()) {
            while (k < line.size() && isFieldSpace(line[k])) ++k;
            const std::size_t start = k;
            while (k < line.size() && !isFieldSpace(line[k])) ++k;
            if (k > start) fields.emplace_back(line.substr(start, k - start));
        }
        // Blank lines have no fields, so the size is tested before the first field is read.
        if (fields.size() < 8 || fields[0] != "SPEAKER") continue;
        const auto onset = finiteNumber(fields[3]);
        const auto duration = finiteNumber(fields[4]);
        if (!onset || !duration) continue;
        // The record gives a duration, the span an end: "SPEAKER f 1 2.5 1.5 x x A" becomes 2.5 to
        // 4.0 for speaker A.
        entries.push_back({{*onset, *onset + *duration}, fields[7]});
    }
    return entries;
}

ReferenceCase ReferenceCase::load(const fs::path& directory,
                                  const std::optional<fs::path>& glossaryOverride) {
    const fs::path referencePath = directory / "reference.json";
    std::string bytes;
    try {
        bytes = platform::files::readFile(referencePath);
    } catch (const std::exception&) {
        // Every read failure is reported as a missing file, whatever its cause.
        throw PipelineError::invalidCase("missing " + referencePath.string());
    }
    json file;
    try {
        file = json::parse(bytes);
    } catch (const json::exception& e) {
        throw DecodingError(std::string("reference.json is not JSON: ") + e.what());
    }
    const std::string schemaVersion = text(file, "schema_version", "reference.json");
    const std::string caseID = text(file, "case", "reference.json");
    const json& tracks = member(file, "tracks", "reference.json");
    const json& lines = member(file, "lines", "reference.json");
    if (!tracks.is_object()) throw DecodingError("\"tracks\" is not an object");
    if (!lines.is_array()) throw DecodingError("\"lines\" is not an array");
    ReferenceCase result;
    for (const auto& line : lines) result.lines.push_back(line.get<Line>());
    // Checks all values before any audio path is touched, so the string conversion in the later
    // loop cannot fail on type.
    for (const auto& [name, value] : tracks.items()) {
        if (!value.is_string())
            throw DecodingError("the file of track \"" + name + "\" is not a string");
    }
    // Comes after the structure checks: a file with both a malformed line and another version is
    // reported for the line.
    if (schemaVersion != "1") {
        throw PipelineError::invalidCase("unsupported schema_version " + schemaVersion);
    }

    result.directory = directory;
    for (const auto& [name, value] : tracks.items()) {
        const auto track = OrvoDomain::trackFromRawValue(name);
        if (!track) throw PipelineError::invalidCase("unknown track " + name);
        result.trackFiles[*track] = trackFile(directory, value.get<std::string>());
    }
    result.id = caseID;
    if (auto rttm = readText(directory / "reference.rttm")) result.rttm = RTTMEntry::parse(*rttm);
    // An override replaces the case's own glossary entirely; if it cannot be read, glossary.txt is
    // not tried instead.
    const auto glossaryText = readText(glossaryOverride.value_or(directory / "glossary.txt"));
    result.glossary = OrvoDomain::Glossary::fromFileContents(glossaryText.value_or(""));
    return result;
}

// Returns copies, so the result stays valid after the case is gone.
std::vector<ReferenceCase::Line> ReferenceCase::linesOn(Track track) const {
    std::vector<Line> out;
    for (const auto& line : lines) {
        if (line.track == track) out.push_back(line);
    }
    return out;
}

}  // namespace OrvoPipeline
