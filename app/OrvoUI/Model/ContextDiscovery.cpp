#include "OrvoUI/Model/ContextDiscovery.h"

#include "Files/Files.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace OrvoUI::Model::ContextDiscovery {

namespace fs = std::filesystem;

namespace {

// Only the start of a file is looked at for zero bytes, as binary formats
// show them early and long text files may carry a stray one later.
constexpr std::size_t binaryProbeBytes = 4096;

// Every link of the path resolved; nothing for a dangling link, a loop or
// a path that cannot be examined.
std::optional<std::string> realPath(const std::string& path) {
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

std::string lastName(const std::string& path) {
    return fs::path(path).filename().string();
}

// A folder's entries that are not hidden, in the order of their canonical
// names' code points; none when the folder cannot be listed to the end.
struct Listed {
    std::string name;
    bool link = false;
};

std::vector<Listed> listedEntries(const std::string& folder) {
    std::vector<std::pair<std::string, Listed>> named;  // ordering key first
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        // The listing's own file type, asked of the file system only when
        // the listing does not tell; an unknown type counts as a link.
        std::error_code typeError;
        const bool link = it->is_symlink(typeError) || typeError;
        // UTF-8 bytes compare as their code points do.
        std::string key = platform::text::nfc(name);
        named.push_back({std::move(key), {std::move(name), link}});
    }
    if (error) return {};
    // Two names of one canonical form (composed and decomposed "é") keep a
    // fixed order by their bytes.
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
    });
    std::vector<Listed> entries;
    entries.reserve(named.size());
    for (auto& [key, entry] : named) entries.push_back(std::move(entry));
    return entries;
}

struct Found {
    std::string path;  // real
    std::int64_t depth = 0;
    std::int64_t bytes = 0;
    std::int64_t score = 0;
};

class Walk {
  public:
    Walk(std::string root, const MaterialTest& isMaterial)
        : root_(std::move(root)), prefix_(root_), isMaterial_(isMaterial) {
        if (!prefix_.ends_with('/')) prefix_ += '/';
    }

    void folder(const std::string& path, std::int64_t depth) {
        if (depth > maxDepth || stoppedEarly) return;
        const std::string base = path.ends_with('/') ? path : path + '/';
        for (const Listed& listed : listedEntries(path)) {
            // The walk that hit the limit below returns here too, without
            // counting further entries.
            if (stoppedEarly) return;
            if (++scanned > maxEntries) {
                stoppedEarly = true;
                return;
            }
            entry(base + listed.name, listed.link, depth);
        }
    }

    const std::string& prefix() const { return prefix_; }

    std::int64_t scanned = 0;
    bool stoppedEarly = false;
    std::vector<Found> found;

  private:
    // `path` lies in a folder whose path is real, so it is real itself
    // unless it is a link.
    void entry(const std::string& path, bool link, std::int64_t depth) {
        const auto real = link ? realPath(path) : std::optional<std::string>(path);
        // Outside the folder, or the folder itself reached through a link.
        if (!real || *real == root_ || !real->starts_with(prefix_)) return;
        struct stat info {};
        if (::stat(real->c_str(), &info) != 0) return;
        if (S_ISDIR(info.st_mode)) {
            if (!skippedFolders().contains(platform::text::lowercased(lastName(*real))))
                folder(*real, depth + 1);
            return;
        }
        if (!S_ISREG(info.st_mode) || !isMaterial_(fs::path(*real)) || info.st_size <= 0) return;
        const auto [at, added] = index_.try_emplace(*real, found.size());
        if (added)
            found.push_back({*real, depth, info.st_size});
        else
            found[at->second].depth = std::min(found[at->second].depth, depth);
    }

    std::string root_;
    std::string prefix_;
    const MaterialTest& isMaterial_;
    std::unordered_map<std::string, std::size_t> index_;  // real path to its place in `found`
};

bool hasText(const FileToText::Reading& reading) {
    return !platform::text::trimmedWhiteSpace(reading.text).empty() || !reading.pictures.empty();
}

// Strict UTF-16 of one byte order; the last unit is dropped when the
// limit cut it or split a surrogate pair.
std::optional<std::string> utf16(std::string_view bytes, bool bigEndian, bool cut) {
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? char32_t((first << 8) | second) : char32_t((second << 8) | first);
    };
    if (cut) {
        if (bytes.size() % 2) bytes.remove_suffix(1);
        if (bytes.size() >= 2) {
            const char32_t last = unitAt(bytes.size() - 2);
            if (last >= 0xD800 && last <= 0xDBFF) bytes.remove_suffix(2);
        }
    }
    if (bytes.size() % 2) return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
        if (unit < 0xD800 || unit > 0xDBFF) {
            unicode::appendUtf8(out, unit);
            continue;
        }
        if (i + 3 >= bytes.size()) return std::nullopt;
        const char32_t low = unitAt(i + 2);
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        unicode::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
    }
    return out;
}

}  // namespace

const std::unordered_set<std::string>& skippedFolders() {
    static const std::unordered_set<std::string> names = {
        "node_modules", ".git",       ".svn",     "build",       "dist",  "target",
        "out",          "venv",       ".venv",    "__pycache__", "pods",  "deriveddata",
        ".build",       ".gradle",    "vendor",   "coverage",    ".next", ".cache",
        "library",      "xcuserdata", "checkouts"};
    return names;
}

std::int64_t score(const std::string& name, const std::string& ext, std::int64_t depth,
                   std::int64_t bytes) {
    static const std::unordered_set<std::string> documents = {
        "md", "markdown", "txt", "text", "rtf", "docx", "doc", "odt", "pdf"};
    static const std::unordered_set<std::string> data = {"csv", "tsv", "json", "yaml", "yml"};
    static const std::unordered_set<std::string> markup = {"html", "htm", "xml"};
    static constexpr std::array<std::string_view, 10> telling = {
        "readme",      "agenda", "brief", "notes",   "overview",
        "requirement", "spec",   "plan",  "minutes", "glossary"};

    std::int64_t result = documents.contains(ext) ? 40
                          : data.contains(ext)    ? 20
                          : markup.contains(ext)  ? 10
                                                  : 5;
    const std::string lower = platform::text::lowercased(name);
    if (std::any_of(telling.begin(), telling.end(),
                    [&](std::string_view word) { return lower.find(word) != std::string::npos; }))
        result += 25;
    result -= 4 * depth;
    if (bytes < 200) result -= 30;
    if (bytes > 120'000) result -= 10;
    return result;
}

Result discover(const fs::path& folder, std::int64_t limit, const MaterialTest& isMaterial,
                const Reader& reader) {
    Result result;
    const auto root = realPath(folder.string());
    if (!root) {
        // Nothing to walk; the name is still the one the caller chose.
        fs::path named = folder.lexically_normal();
        if (!named.has_filename()) named = named.parent_path();
        result.folder = named.filename().string();
        return result;
    }
    result.folder = lastName(*root);

    Walk walk(*root, isMaterial);
    walk.folder(*root, 0);
    result.scanned = walk.scanned;
    result.stoppedEarly = walk.stoppedEarly;

    std::vector<Found>& ranked = walk.found;
    for (Found& file : ranked) {
        const std::string name = lastName(file.path);
        file.score = score(name, FileToText::extension(name), file.depth, file.bytes);
    }
    std::sort(ranked.begin(), ranked.end(), [](const Found& a, const Found& b) {
        return a.score != b.score ? a.score > b.score : a.path < b.path;
    });

    const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    const std::int64_t maxAttempts = limit <= 0
                                         ? 0
                                         : (limit > std::numeric_limits<std::int64_t>::max() / 3
                                                ? std::numeric_limits<std::int64_t>::max()
                                                : 3 * limit);
    std::int64_t attempts = 0;
    for (const Found& file : ranked) {
        if (result.chosen.size() >= wanted || ++attempts > maxAttempts) break;
        FileToText::Reading reading;
        try {
            reading = reader(fs::path(*root), fs::path(file.path));
        } catch (const std::exception&) {
            // A refusal, whatever its reason, passes the file over.
            continue;
        }
        if (!hasText(reading)) continue;
        result.chosen.push_back({file.path.substr(walk.prefix().size()), lastName(file.path),
                                 file.bytes, file.score, std::move(reading.text),
                                 std::move(reading.pictures), std::move(reading.notes)});
    }
    result.leftOut = std::max<std::int64_t>(
        static_cast<std::int64_t>(ranked.size()) - static_cast<std::int64_t>(result.chosen.size()),
        0);
    return result;
}

std::optional<std::string> read(const fs::path& path, std::int64_t maxBytes) {
    if (maxBytes <= 0) return std::nullopt;
    bool cut = false;
    const auto bytes =
        platform::files::readRegularFile(path, static_cast<std::size_t>(maxBytes), &cut);
    if (!bytes || bytes->empty()) return std::nullopt;
    const std::string_view view = *bytes;
    if (view.substr(0, binaryProbeBytes).find('\0') != std::string_view::npos) return std::nullopt;

    std::optional<std::string> text;
    // A cut inside a character would otherwise fail all of the text.
    const std::string_view utf8 = cut ? platform::text::withoutCutUtf8Sequence(view) : view;
    if (platform::text::isValidUtf8(utf8)) {
        text = std::string(utf8);
    } else if (view.starts_with("\xFF\xFE") || view.starts_with("\xFE\xFF")) {
        // Without its mark, bytes that fail UTF-8 nearly always pass as
        // UTF-16 of some script, and would come out as garbage.
        text = utf16(view.substr(2), view.front() == '\xFE', cut);
    }
    if (!text || platform::text::trimmedWhiteSpace(*text).empty()) return std::nullopt;
    return text;
}

}  // namespace OrvoUI::Model::ContextDiscovery
