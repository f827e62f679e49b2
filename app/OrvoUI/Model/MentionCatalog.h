#pragma once
// The "@" mention picker of the summary assistant: which mention sign of the
// typed text is being completed, the rows offered for the text after it, and
// which files and workspace meetings may be mentioned.

#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/SummaryMention.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace OrvoUI::Model {

class MeetingStore;

namespace MentionQuery {

// The text after the active mention sign (empty right after it), or none.
// Only the last "@" counts: it must start the text or follow white space, and
// no white space may follow it.
std::optional<std::string> active(std::string_view text);
// The text before the active mention sign, white space before it kept; the
// text unchanged when no sign is active.
std::string removingActive(std::string_view text);

}  // namespace MentionQuery

namespace MentionFiles {

// Extensions, compared in lower case, of files that count as plain text.
const std::unordered_set<std::string>& textExtensions();

bool isText(const std::filesystem::path& path);

// Whether a file may be read on the user's behalf: its real path (links
// resolved) is one of the roots or lies inside one, it is a regular file and
// both the path as given and its real path have a text extension. The file
// tools ask at read time, since a listed file may have become a link since.
bool isAllowed(const std::filesystem::path& path, const std::vector<std::filesystem::path>& roots);

}  // namespace MentionFiles

// One row of the picker.
struct MentionOption {
    SummaryMention mention;
    std::string detail;  // the second line
    bool available = true;

    std::string id() const { return mention.id(); }
    bool operator==(const MentionOption&) const = default;
};

namespace MentionCatalog {

inline constexpr std::size_t maxMentions = 8;       // mentions one request carries
inline constexpr std::size_t folderMeetingCap = 5;  // meetings a workspace stands for

// Picker rows: up to 3 workspaces, 5 meetings and 3 files matching the query
// (folded, anywhere in the name), in that order; attached mentions and the
// current meeting are left out.
std::vector<MentionOption> options(const MeetingStore& store, const std::string& currentMeetingID,
                                   std::string_view query,
                                   const std::vector<SummaryMention>& excluding,
                                   const std::vector<std::filesystem::path>& files);

// The AI-allowed meetings of a workspace, newest first, at most 5.
std::vector<Meeting> meetings(const std::string& folderID, const MeetingStore& store,
                              const std::string& excluding);

// Text files of the roots: a file root itself, and the immediate, visible
// entries of a folder root that stay inside it, by name. Stops once `limit`
// files are listed; file roots are added without looking at the limit.
std::vector<std::filesystem::path> files(const std::vector<std::filesystem::path>& roots,
                                         std::size_t limit);

}  // namespace MentionCatalog

}  // namespace OrvoUI::Model
