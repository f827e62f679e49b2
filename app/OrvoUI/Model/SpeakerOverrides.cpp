/*
 * Applies the user's speaker corrections on top of diarized keys and converts drags to and from
 * text. Merges and moves are recorded in maps, and the transcript itself is left unchanged; a
 * line's speaker is worked out on demand by following those maps. Merging also rewrites targets
 * already recorded, so earlier edits follow the speaker to its new key. The drag part writes a
 * payload as prefixed text and checks such text strictly when reading it back.
 */
#include "OrvoUI/Model/SpeakerOverrides.h"

#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <unicode/uchar.h>

#include <unordered_set>

namespace OrvoUI::Model {

std::string SpeakerOverrides::resolve(std::string_view key) const {
    // Most keys were never merged: asked once per line, that answer must
    // not cost a set of its own.
    if (merged.empty()) return std::string(key);
    std::string current(key);
    std::unordered_set<std::string> seen{current};
    for (auto it = merged.find(current); it != merged.end(); it = merged.find(current)) {
        // With a to b and b to a recorded, starting from a steps to b, finds a already seen and
        // stops at b.
        if (!seen.insert(it->second).second) break;
        current = it->second;
    }
    return current;
}

// The user's explicit move of a line outranks the merge of its voice, which outranks its own key.
// Each answer still goes through resolve(), so a line moved to a speaker that was merged later
// ends up with the merged one.
std::string SpeakerOverrides::speaker(std::string_view lineID, std::string_view key,
                                      std::optional<std::int64_t> uid) const {
    if (!lines.empty()) {
        if (const auto moved = lines.find(std::string(lineID)); moved != lines.end()) {
            return resolve(moved->second);
        }
    }
    if (uid) {
        if (const auto voice = mergedIDs.find(*uid); voice != mergedIDs.end()) {
            return resolve(voice->second);
        }
    }
    return resolve(key);
}

// Example: A was merged into B, and now B goes into A. B to A is added, the loop turns A's entry
// into A to A, and the final erase removes it. Left in place, that entry would make
// effectiveNames() drop the name of A, the surviving speaker.
void SpeakerOverrides::merge(const std::string& source, const std::string& target,
                             const std::set<std::int64_t>& uids) {
    if (source == target) return;
    merged[source] = target;
    for (std::int64_t uid : uids) mergedIDs[uid] = target;
    for (auto& [from, to] : merged) {
        if (to == source) to = target;
    }
    for (auto& [uid, to] : mergedIDs) {
        if (to == source) to = target;
    }
    for (auto& [lineID, to] : lines) {
        if (to == source) to = target;
    }
    merged.erase(target);
}

void SpeakerOverrides::merge(const std::string& source, const std::string& target,
                             const std::vector<TranscriptLine>& transcript) {
    std::set<std::int64_t> uids;
    for (const TranscriptLine& line : transcript) {
        // A voice heard only on lines the user moved away is not bound to the target.
        if (line.speakerID == source && line.speakerUID && !lines.count(line.id)) {
            uids.insert(*line.speakerUID);
        }
    }
    merge(source, target, uids);
}

void SpeakerOverrides::move(const std::vector<std::string>& lineIDs, const std::string& key) {
    for (const std::string& id : lineIDs) lines[id] = key;
}

std::map<std::string, std::string> SpeakerOverrides::effectiveNames(
    const std::map<std::string, std::string>& callerNames) const {
    std::map<std::string, std::string> result = callerNames;
    // try_emplace leaves an existing entry alone, so the caller's name wins.
    for (const auto& [key, name] : names) result.try_emplace(key, name);
    for (auto it = result.begin(); it != result.end();) {
        it = merged.count(it->first) ? result.erase(it) : std::next(it);
    }
    return result;
}

namespace {

constexpr std::string_view kSpeakerPrefix = "orvo-speaker:";
constexpr std::string_view kLinesPrefix = "orvo-lines:";
// Far beyond any real drag: a whole transcript's line ids fit many times.
constexpr std::size_t kMaxPayloadBytes = 1 << 20;
constexpr std::size_t kMaxIdBytes = 256;

// The limit counts UTF-8 bytes, not characters.
bool isWellFormedId(std::string_view id) {
    if (id.empty() || id.size() > kMaxIdBytes) return false;
    for (char32_t c : unicode::scalars(id)) {
        if (u_iscntrl(static_cast<UChar32>(c))) return false;
    }
    return true;
}

}  // namespace

std::optional<SpeakerDragPayload> SpeakerDragPayload::fromString(std::string_view text) {
    // Validity is checked up front, before any id is walked scalar by scalar.
    if (text.size() > kMaxPayloadBytes || !platform::text::isValidUtf8(text)) return std::nullopt;
    if (text.starts_with(kSpeakerPrefix)) {
        const std::string_view key = text.substr(kSpeakerPrefix.size());
        if (!isWellFormedId(key)) return std::nullopt;
        return speaker(std::string(key));
    }
    if (text.starts_with(kLinesPrefix)) {
        std::vector<std::string> ids;
        std::string_view rest = text.substr(kLinesPrefix.size());
        // Blank lines are skipped, so "a", an empty line and "b" give two ids, but a single
        // malformed id rejects the whole drop. Both min calls handle a last id without a newline.
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view id = rest.substr(0, end);
            if (!id.empty()) {
                if (!isWellFormedId(id)) return std::nullopt;
                ids.emplace_back(id);
            }
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        if (ids.empty()) return std::nullopt;
        return lines(std::move(ids));
    }
    return std::nullopt;
}

// No checks happen here: an empty list of lines yields the bare prefix, which fromString()
// refuses.
std::string SpeakerDragPayload::string() const {
    if (const auto* s = std::get_if<Speaker>(&value)) return std::string(kSpeakerPrefix) + s->key;
    std::string text(kLinesPrefix);
    const auto& ids = std::get<Lines>(value).ids;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) text += '\n';
        text += ids[i];
    }
    return text;
}

}  // namespace OrvoUI::Model
