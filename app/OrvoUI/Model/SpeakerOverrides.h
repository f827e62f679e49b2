#pragma once
// The user's corrections of a meeting's speakers over the diarized keys:
// speakers merged into others, lines moved to another speaker, and names.
// The meeting store rebuilds one from a meeting's stored edits; the live
// session keeps one for the recording in progress.

#include "OrvoUI/Model/TranscriptLine.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace OrvoUI::Model {

struct SpeakerOverrides {
    std::map<std::string, std::string> merged{};      // key -> the key it was merged into
    std::map<std::int64_t, std::string> mergedIDs{};  // speaker uid -> key
    std::map<std::string, std::string> lines{};       // line id -> key it was moved to
    std::map<std::string, std::string> names{};       // key -> display name

    // The key at the end of the merge chain; a cycle ends the walk at the
    // key before the repeat.
    std::string resolve(std::string_view key) const;

    // The key a line finally belongs to: its move, else the merge of its
    // uid, else its own key through the merges. (A merge holds for lines
    // that arrive later, also when the diarizer gives them a new uid.)
    std::string speaker(std::string_view lineID, std::string_view key,
                        std::optional<std::int64_t> uid) const;

    // Records that `source` was merged into `target`, together with the
    // voices `uids`; everything that pointed at `source` now points at
    // `target`, and a reverse merge of `target` is undone.
    void merge(const std::string& source, const std::string& target,
               const std::set<std::int64_t>& uids);
    // The same, taking the uids of `source`'s lines that were not moved.
    void merge(const std::string& source, const std::string& target,
               const std::vector<TranscriptLine>& lines);

    void move(const std::vector<std::string>& lineIDs, const std::string& key);

    // The caller's names, then `names` for keys it lacks, without the keys
    // that were merged away.
    std::map<std::string, std::string> effectiveNames(
        const std::map<std::string, std::string>& callerNames) const;

    bool isEmpty() const {
        return merged.empty() && mergedIDs.empty() && lines.empty() && names.empty();
    }

    bool operator==(const SpeakerOverrides&) const = default;
};

// The handle of a stored speaker edit, for undo.
struct SpeakerEdit {
    std::string meetingID{};
    std::int64_t id = 0;  // the edit's row in the store
    std::int64_t lineCount = 0;

    bool operator==(const SpeakerEdit&) const = default;
};

// One speaker offered in a merge or move menu.
struct SpeakerChoice {
    std::string id{};  // the speaker key
    std::string name{};
    std::int64_t lineCount = 0;

    bool operator==(const SpeakerChoice&) const = default;
};

// Whether an edit applies to a stored meeting or to the recording in progress.
struct SpeakerScope {
    std::optional<std::string> meetingID{};  // none: the live recording

    static SpeakerScope meeting(std::string id) { return SpeakerScope{std::move(id)}; }
    static SpeakerScope live() { return SpeakerScope{}; }
    bool isLive() const { return !meetingID.has_value(); }

    bool operator==(const SpeakerScope&) const = default;
};

// What is dragged onto a speaker, as the plain text of the drag:
// "orvo-speaker:" and a key, or "orvo-lines:" and line ids one per line.
struct SpeakerDragPayload {
    struct Speaker {
        std::string key;
        bool operator==(const Speaker&) const = default;
    };
    struct Lines {
        std::vector<std::string> ids;
        bool operator==(const Lines&) const = default;
    };

    std::variant<Speaker, Lines> value;

    static SpeakerDragPayload speaker(std::string key) { return {Speaker{std::move(key)}}; }
    static SpeakerDragPayload lines(std::vector<std::string> ids) {
        return {Lines{std::move(ids)}};
    }

    // Drops can come from anywhere: anything but a well-formed payload (valid
    // UTF-8, no control characters inside keys or ids, bounded sizes) gives
    // none.
    static std::optional<SpeakerDragPayload> fromString(std::string_view text);
    std::string string() const;

    bool operator==(const SpeakerDragPayload&) const = default;
};

}  // namespace OrvoUI::Model
