/*
 * Serves the "@" picker in two steps: the typed text is searched for an active sign, then the text
 * after it filters workspaces, meetings and files into rows. Candidate files come from
 * `MentionCatalog::files`, which lists paths under the roots without resolving them in its result;
 * `MentionFiles::isAllowed` checks a path afresh against the roots. Both compare real paths, so
 * links are followed before containment is judged. Nothing is cached apart from the extension set,
 * so each call reads the store or the file system again.
 */
#include "OrvoUI/Model/MentionCatalog.h"

#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <system_error>

namespace OrvoUI::Model {

namespace fs = std::filesystem;

namespace {

// The byte offset of the active mention sign.
std::optional<std::size_t> activeIndex(std::string_view text) {
    // Works on whole characters, so that the one before the sign is tested complete and not as a
    // stray byte of a longer sequence.
    const auto characters = unicode::graphemes(text);
    std::optional<std::size_t> sign;
    for (std::size_t i = characters.size(); i-- > 0;) {
        if (characters[i] == "@") {
            sign = i;
            break;
        }
    }
    // In "ask @bo" the sign is active at offset 4; in "a@b" it is not, since a letter comes before
    // it. When the last sign fails, earlier ones aren't tried.
    if (!sign) return std::nullopt;
    if (*sign > 0 && !unicode::isWhiteSpaceCharacter(characters[*sign - 1])) return std::nullopt;
    for (std::size_t i = *sign + 1; i < characters.size(); ++i) {
        if (unicode::isWhiteSpaceCharacter(characters[i])) return std::nullopt;
    }
    // Turns the character index into a byte offset, which `substr` needs: in UTF-8 "é @b" the sign
    // is character 2 but byte 3. This relies on the characters being views into `text`.
    return static_cast<std::size_t>(characters[*sign].data() - text.data());
}

std::optional<fs::path> realPath(const fs::path& path) {
    // With an error code, `canonical` reports a missing or unreachable path instead of throwing,
    // and the callers treat that as no match.
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    if (error) return std::nullopt;
    return resolved;
}

// Whether `resolved` is `root` or lies below it; both are real paths.
bool within(const fs::path& resolved, const fs::path& root) {
    const std::string& r = root.native();
    const std::string& p = resolved.native();
    if (p == r) return true;
    // The closing slash keeps siblings out: with root "/a/b", "/a/bc" shares the bare prefix but
    // not "/a/b/". A root of "/" already ends in one.
    const std::string prefix = r.ends_with('/') ? r : r + "/";
    return p.size() > prefix.size() && p.starts_with(prefix);
}

bool isRegularFile(const fs::path& path) {
    // `stat` follows links, so a link to a regular file counts as one, while a folder or a failed
    // call gives false.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string lastComponent(const fs::path& path) {
    return SummaryMention::file(path).label();
}

std::string meetingsDetail(std::size_t count) {
    if (count == 0) return "No meetings with AI on";
    if (count == 1) return "1 meeting with AI on";
    return std::to_string(count) + " meetings with AI on";
}

}  // namespace

namespace MentionQuery {

std::optional<std::string> active(std::string_view text) {
    const auto index = activeIndex(text);
    if (!index) return std::nullopt;
    // The sign is one byte, so the text starts at the next; with the sign last, `substr` gives an
    // empty string, which differs from none.
    return std::string(text.substr(*index + 1));
}

std::string removingActive(std::string_view text) {
    const auto index = activeIndex(text);
    return std::string(index ? text.substr(0, *index) : text);
}

}  // namespace MentionQuery

namespace MentionFiles {

const std::unordered_set<std::string>& textExtensions() {
    static const std::unordered_set<std::string> extensions = {
        "md",   "markdown", "txt",  "text", "json",  "yaml", "yml", "csv", "tsv",
        "log",  "xml",      "html", "htm",  "swift", "py",   "js",  "ts",  "go",
        "java", "kt",       "rb",   "sql",  "sh",    "toml", "ini", "rtf",
    };
    return extensions;
}

bool isText(const fs::path& path) {
    const std::string extension = path.extension().string();
    // Rejects an empty extension and a lone dot, as in "notes."; a name such as ".md" has no
    // extension for `std::filesystem` either.
    if (extension.size() < 2) return false;
    return textExtensions().contains(platform::text::lowercased(extension.substr(1)));
}

bool isAllowed(const fs::path& path, const std::vector<fs::path>& roots) {
    if (!isText(path)) return false;
    const auto resolved = realPath(path);
    // The real path's extension is checked too, so a link "a.txt" to "b.bin" is refused although
    // its own name passes.
    if (!resolved || !isText(*resolved) || !isRegularFile(*resolved)) return false;
    return std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) {
        // Roots are resolved as well, or a root reached through a link would never match a real
        // path; a root that can't be resolved matches nothing.
        const auto resolvedRoot = realPath(root);
        return resolvedRoot && within(*resolved, *resolvedRoot);
    });
}

}  // namespace MentionFiles

namespace MentionCatalog {

std::vector<Meeting> meetings(const std::string& folderID, const MeetingStore& store,
                              const std::string& excluding) {
    std::vector<Meeting> found;
    for (auto& meeting : store.meetings()) {
        if (meeting.folderID != folderID || meeting.id == excluding) continue;
        if (!store.isAIAllowed(meeting.id)) continue;
        found.push_back(std::move(meeting));
    }
    const auto started = [](const Meeting& m) {
        // Meetings without a start time count as older than any dated one, so they come last.
        return m.startedAt.value_or(-std::numeric_limits<double>::infinity());
    };
    // Sorting comes before the cap, so that the newest are kept; the stable sort leaves equal
    // start times in store order.
    std::stable_sort(found.begin(), found.end(),
                     [&](const Meeting& a, const Meeting& b) { return started(a) > started(b); });
    if (found.size() > folderMeetingCap) found.resize(folderMeetingCap);
    return found;
}

std::vector<MentionOption> options(const MeetingStore& store, const std::string& currentMeetingID,
                                   std::string_view query,
                                   const std::vector<SummaryMention>& excluding,
                                   const std::vector<fs::path>& files) {
    constexpr std::size_t folderRows = 3, meetingRows = 5, fileRows = 3;
    const std::string needle(platform::text::trimmedHorizontalSpace(query));
    std::unordered_set<std::string> attached;
    for (const auto& mention : excluding) attached.insert(mention.id());
    const auto offered = [&](const SummaryMention& mention, std::string_view text) {
        // Compares mention ids, so two workspaces or meetings with the same name are still told
        // apart.
        return !attached.contains(mention.id()) &&
               platform::text::containsIgnoringCaseAndDiacritics(text, needle);
    };

    std::vector<MentionOption> rows;
    std::size_t count = 0;
    for (const auto& folder : store.folders()) {
        if (count == folderRows) break;
        auto mention = SummaryMention::folder(folder.id, folder.name);
        if (!offered(mention, folder.name)) continue;
        // Uses the capped list, so a workspace with 7 eligible meetings reads "5 meetings with AI
        // on". One with none is still listed, but unavailable.
        const std::size_t eligible = meetings(folder.id, store, currentMeetingID).size();
        rows.push_back({std::move(mention), meetingsDetail(eligible), eligible > 0});
        // Only rows added count towards the limit; skipped candidates use up no place.
        ++count;
    }
    count = 0;
    for (const auto& meeting : store.meetings()) {
        if (count == meetingRows) break;
        if (meeting.id == currentMeetingID) continue;
        auto mention = SummaryMention::meeting(meeting.id, meeting.title);
        if (!offered(mention, meeting.title)) continue;
        // A meeting with AI off stays visible as an unavailable row whose second line gives the
        // reason.
        const bool allowed = store.isAIAllowed(meeting.id);
        rows.push_back(
            {std::move(mention), allowed ? meeting.when : "AI is off for this meeting", allowed});
        ++count;
    }
    count = 0;
    for (const auto& file : files) {
        if (count == fileRows) break;
        auto mention = SummaryMention::file(file);
        if (!offered(mention, mention.label())) continue;
        // The second line is the name of the containing folder, which tells files of the same name
        // apart.
        rows.push_back({std::move(mention), lastComponent(file.parent_path()), true});
        ++count;
    }
    return rows;
}

std::vector<fs::path> files(const std::vector<fs::path>& roots, std::size_t limit) {
    std::vector<fs::path> listed;
    for (const auto& root : roots) {
        struct stat info {};
        if (::stat(root.c_str(), &info) != 0) continue;
        if (!S_ISDIR(info.st_mode)) {
            if (MentionFiles::isText(root)) listed.push_back(root);
            continue;
        }
        const auto resolvedRoot = realPath(root);
        if (!resolvedRoot) continue;
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(root, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            if (!name.starts_with('.')) names.push_back(std::move(name));
        }
        // Directory order is unspecified, so sorting before the limit applies makes the same files
        // come out each time.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            const fs::path entry = root / name;
            if (!MentionFiles::isText(entry)) continue;
            const auto resolved = realPath(entry);
            // Strictly below the folder: a link back to the folder itself is
            // no file of it.
            if (!resolved || *resolved == *resolvedRoot || !within(*resolved, *resolvedRoot))
                continue;
            // A folder may carry a text extension, such as "old.txt", and is dropped here.
            if (!isRegularFile(entry)) continue;
            listed.push_back(entry);
            if (listed.size() >= limit) return listed;
        }
    }
    return listed;
}

}  // namespace MentionCatalog

}  // namespace OrvoUI::Model
