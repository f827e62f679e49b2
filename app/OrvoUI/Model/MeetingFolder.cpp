/*
 * Sorts meetings into workspaces and holds the rules for workspace names and drag payloads.
 * Filters, counts and membership tests first turn the folder list into a set of known ids, then
 * ask filedIn about each meeting, so they agree on what is unfiled. The name functions build on
 * each other: problem judges the normalized form of a name, and both problem and unique compare
 * through same.
 */
#include "OrvoUI/Model/MeetingFolder.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <algorithm>
#include <unordered_set>

namespace OrvoUI::Model {
namespace {

// The set holds views into the folders' own id strings, so it must not outlive the list, and the
// list must not change while the set is in use.
std::unordered_set<std::string_view> knownIDs(const std::vector<MeetingFolder>& folders) {
    std::unordered_set<std::string_view> ids;
    for (const MeetingFolder& f : folders) ids.insert(f.id);
    return ids;
}

// The known workspace a meeting is filed in, or nothing when it is unfiled.
const std::string* filedIn(const Meeting& meeting,
                           const std::unordered_set<std::string_view>& known) {
    if (!meeting.folderID || !known.contains(*meeting.folderID)) return nullptr;
    // Points into the meeting itself, so the result is valid only as long as that meeting is alive
    // and unchanged.
    return &*meeting.folderID;
}

bool inScope(const FolderScope& scope, const Meeting& meeting,
             const std::unordered_set<std::string_view>& known) {
    const std::string* folder = filedIn(meeting, known);
    // Unfiled is answered first because the next line dereferences scope.folderID. A scope naming
    // an unknown workspace matches nothing, since filedIn returns known ids only.
    if (scope.isUnfiled()) return folder == nullptr;
    return folder != nullptr && *folder == *scope.folderID;
}

}  // namespace

std::string outlineKey(const FolderScope& scope) {
    return scope.folderID.value_or("unfiled");
}

// Builds the id set anew on each call; to test many meetings, inFolder builds it once.
bool contains(const FolderScope& scope, const Meeting& meeting,
              const std::vector<MeetingFolder>& folders) {
    return inScope(scope, meeting, knownIDs(folders));
}

std::vector<Meeting> inFolder(const std::vector<Meeting>& meetings,
                              const std::optional<FolderScope>& scope,
                              const std::vector<MeetingFolder>& folders) {
    if (!scope) return meetings;
    const auto known = knownIDs(folders);
    std::vector<Meeting> out;
    for (const Meeting& m : meetings)
        if (inScope(*scope, m, known)) out.push_back(m);
    return out;
}

std::vector<Meeting> inFolder(std::vector<Meeting>&& meetings,
                              const std::optional<FolderScope>& scope,
                              const std::vector<MeetingFolder>& folders) {
    std::vector<Meeting> out = std::move(meetings);
    if (!scope) return out;
    const auto known = knownIDs(folders);
    // Erases in place, so the kept meetings stay in order. The views in the set point into the
    // folders, not into the list being shifted.
    std::erase_if(out, [&](const Meeting& m) { return !inScope(*scope, m, known); });
    return out;
}

// Each meeting adds one either to its workspace or to unfiled, so all equals unfiled plus the sum
// of byFolder. Meetings filed in a, a and an unknown x give all 3, a 2 and unfiled 1.
FolderCounts::FolderCounts(const std::vector<Meeting>& meetings,
                           const std::vector<MeetingFolder>& folders) {
    const auto known = knownIDs(folders);
    all = static_cast<std::int64_t>(meetings.size());
    for (const Meeting& m : meetings) {
        if (const std::string* folder = filedIn(m, known)) {
            ++byFolder[*folder];
        } else {
            ++unfiled;
        }
    }
}

std::int64_t FolderCounts::count(const std::optional<FolderScope>& scope) const {
    if (!scope) return all;
    if (scope->isUnfiled()) return unfiled;
    const auto it = byFolder.find(*scope->folderID);
    // A workspace without meetings has no entry, so a missing key means zero.
    return it == byFolder.end() ? 0 : it->second;
}

namespace FolderName {

std::optional<std::string> normalized(std::string_view name) {
    const std::string collapsed =
        unicode::collapseWhiteSpace(platform::text::withoutStrayDirectionControls(name));
    if (collapsed.empty()) return std::nullopt;
    // The cut may part a control from its partner.
    std::string cut = platform::text::withoutStrayDirectionControls(
        platform::text::graphemePrefix(collapsed, maxLength));
    // Trimmed again because the cut can end on a space: 59 letters, a space and another word are
    // cut after the space, leaving 59 characters. Once a first non-blank is found, a last one
    // exists too, so the length below cannot wrap.
    const auto first = cut.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    cut = cut.substr(first, cut.find_last_not_of(" \t") - first + 1);
    return cut;
}

bool same(std::string_view a, std::string_view b) {
    return platform::text::equalsIgnoringCaseAndDiacritics(a, b);
}

std::string unique(std::string_view base, const std::vector<std::string>& existing) {
    const auto taken = [&](std::string_view candidate) {
        return std::any_of(existing.begin(), existing.end(),
                           [&](const std::string& e) { return same(e, candidate); });
    };
    if (!taken(base)) return std::string(base);
    // Ends because the list is finite. With "new workspace" and "New workspace 2" taken, the base
    // "New workspace" becomes "New workspace 3".
    for (std::int64_t n = 2;; ++n) {
        std::string candidate = std::string(base) + " " + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

// Returns the first objection found, as text for the user, and checks the normalized name, so
// blanks around a reserved word do not get it through.
std::optional<std::string> problem(std::string_view name, const std::vector<MeetingFolder>& folders,
                                   const std::optional<std::string>& except) {
    const std::optional<std::string> n = normalized(name);
    if (!n) return std::string("Enter a name.");
    if (same(*n, unfiled) || same(*n, allMeetings))
        return unicode::quoted(*n) + " is reserved. Choose another name.";
    for (const MeetingFolder& f : folders) {
        // The workspace being renamed does not clash with itself, so "Cafe" may become "Café".
        if (except && f.id == *except) continue;
        if (same(f.name, *n))
            return "A workspace named " + unicode::quoted(*n) + " already exists.";
    }
    return std::nullopt;
}

}  // namespace FolderName

namespace MeetingDrag {

std::string payload(std::string_view meetingID) {
    return std::string(prefix) + std::string(meetingID);
}

// Undoes payload: "orvo-meeting:42" gives "42". Text without the prefix gives nothing, while the
// bare prefix gives an empty id.
std::optional<std::string> meetingID(std::string_view payload) {
    if (!payload.starts_with(prefix)) return std::nullopt;
    return std::string(payload.substr(prefix.size()));
}

}  // namespace MeetingDrag

}  // namespace OrvoUI::Model

// Mixes the same five fields that operator== compares, so equal folders hash alike; a field added
// to the struct can be left out here but must not be hashed unless it is also compared.
std::size_t std::hash<OrvoUI::Model::MeetingFolder>::operator()(
    const OrvoUI::Model::MeetingFolder& f) const noexcept {
    std::size_t seed = 0;
    const auto mix = [&](std::size_t v) {
        seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    const std::hash<std::string> text;
    mix(text(f.id));
    mix(text(f.name));
    // Absent and present optionals hash apart.
    mix(f.color ? text(*f.color) + 1 : 0);
    mix(f.icon ? text(*f.icon) + 1 : 0);
    mix(std::hash<std::int64_t>()(f.position));
    return seed;
}
