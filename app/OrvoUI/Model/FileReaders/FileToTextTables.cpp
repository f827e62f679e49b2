// Comma- and tab-separated tables for the file-to-text reader: " | " lines
// of at most 40 cells of 300 characters, picture cells confined to the
// table's own folder, and web links to pictures that are never fetched.

#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>

namespace OrvoUI::Model::FileToText::detail {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxCellPathCharacters = 259;

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Base64, characters outside its alphabet ignored; nothing when what is
// left is no whole encoding.
std::optional<std::string> base64(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0, symbols = 0;
    for (char c : text) {
        const int v = base64Value(c);
        if (v < 0) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    if (symbols % 4 == 1 || out.empty()) return std::nullopt;
    return out;
}

// The text after the last dot of the last path component, lower-cased.
std::string pathExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return platform::text::lowercased(last.substr(dot + 1));
}

std::string cellText(std::string_view field) {
    std::string text(field);
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (characters(text) > Limits::maxCellCharacters)
        text = platform::text::graphemePrefix(text, Limits::maxCellCharacters) + "\u2026";
    return text;
}

}  // namespace

std::optional<fs::path> imageFile(std::string_view cell, const fs::path& folder) {
    if (cell.empty() || characters(cell) > static_cast<std::int64_t>(maxCellPathCharacters) ||
        cell.find("://") != std::string_view::npos || cell.starts_with('/') ||
        cell.starts_with('~') || cell.find('\0') != std::string_view::npos ||
        !imageExtensions().contains(pathExtension(cell)))
        return std::nullopt;
    // The final path, links resolved, must lie strictly inside the folder.
    auto found = confined(folder, cell);
    if (!found) return std::nullopt;
    struct stat info {};
    if (::stat(found->c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0 ||
        info.st_size > Limits::maxSourceBytes)
        return std::nullopt;
    return found;
}

std::optional<std::string> imageData(std::string_view cell, const fs::path& folder) {
    if (cell.starts_with("data:image/")) {
        const auto comma = cell.find(',');
        if (comma != std::string_view::npos) return base64(cell.substr(comma + 1));
    }
    const auto file = imageFile(cell, folder);
    if (!file) return std::nullopt;
    return readPrefix(*file, static_cast<std::size_t>(Limits::maxSourceBytes));
}

namespace {

// The pictures a table's cells name. A file named by many cells is read
// and numbered once, by its real path; files are read only while a picture
// may still be kept, and not at all once the reading's time is up.
class TablePictures {
  public:
    TablePictures(const fs::path& folder, std::string name, const ReadingClock& clock)
        : folder_(folder),
          name_(std::move(name)),
          clock_(clock),
          deadline_(clock() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(readerSeconds))) {}

    // The number of the picture the cell stands for, or nothing.
    std::optional<std::int64_t> number(std::string_view cell) {
        if (timeUp_ || (folder_.empty() && !cell.starts_with("data:image/"))) return std::nullopt;
        if (cell.starts_with("data:image/") && cell.find(',') != std::string_view::npos) {
            if (!inTime()) return std::nullopt;
            const auto bytes = imageData(cell, folder_);
            if (!bytes) return std::nullopt;
            const std::int64_t n = ++found_;
            keep(*bytes, n);
            return n;
        }
        const auto file = imageFile(cell, folder_);
        if (!file) return std::nullopt;
        if (const auto seen = numbers_.find(*file); seen != numbers_.end()) return seen->second;
        if (!inTime()) return std::nullopt;
        std::optional<std::string> bytes;
        if (!full()) {
            bytes = readPrefix(*file, static_cast<std::size_t>(Limits::maxSourceBytes));
            if (!bytes) return std::nullopt;
        }
        const std::int64_t n = ++found_;
        numbers_.emplace(*file, n);
        if (bytes) keep(*bytes, n);
        return n;
    }

    std::int64_t found() const { return found_; }
    bool timeUp() const { return timeUp_; }
    std::vector<Picture> take() { return std::move(kept_); }
    std::int64_t kept() const { return static_cast<std::int64_t>(kept_.size()); }

  private:
    bool full() const { return kept() >= Limits::maxPicturesPerFile; }
    bool inTime() {
        if (clock_() > deadline_) timeUp_ = true;
        return !timeUp_;
    }
    void keep(const std::string& bytes, std::int64_t n) {
        if (full()) return;
        if (auto prepared = prepare(bytes, name_ + " image " + std::to_string(n)))
            kept_.push_back(std::move(*prepared));
    }

    const fs::path& folder_;
    std::string name_;
    const ReadingClock& clock_;
    std::chrono::steady_clock::time_point deadline_;
    std::map<fs::path, std::int64_t> numbers_;
    std::vector<Picture> kept_;
    std::int64_t found_ = 0;
    bool timeUp_ = false;
};

}  // namespace

Reading readTable(const fs::path& path, const std::string& name, bool tab,
                  const ReadingClock& clock) {
    bool cut = false;
    const auto bytes = readPrefix(path, maxTableBytes, &cut);
    // No byte at all is unreadable; a text without records is empty.
    if (!bytes || bytes->empty()) throw Refusal::unreadable();
    // A cut that splits a character drops its first bytes.
    auto decoded = decode(*bytes, cut);
    if (!decoded) throw Refusal::unreadable();
    std::string_view text(*decoded);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string delimiter = tab ? "\t" : std::string(GlossaryImport::delimiter(text));
    auto records = GlossaryImport::records(text, delimiter);
    if (records.empty()) throw Refusal::empty();
    // The cut most likely falls inside the last row, which goes unless it
    // is all there is.
    if (cut && records.size() > 1) records.pop_back();

    std::error_code error;
    fs::path folder = fs::canonical(fs::absolute(path, error).parent_path(), error);
    if (error) folder.clear();
    Reading reading;
    TablePictures pictures(folder, name, clock);
    std::int64_t links = 0;
    std::optional<std::size_t> picturesUpTo;  // rows whose pictures were all looked at
    bool wide = false;
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const auto& fields = records[r].fields;
        if (fields.size() > static_cast<std::size_t>(Limits::maxTableColumns)) wide = true;
        if (r >= static_cast<std::size_t>(Limits::maxTableRows)) continue;
        std::string line;
        const std::size_t count =
            std::min(fields.size(), static_cast<std::size_t>(Limits::maxTableColumns));
        for (std::size_t f = 0; f < count; ++f) {
            const std::string field(platform::text::trimmedWhiteSpace(fields[f]));
            std::string cell;
            if (const auto picture = pictures.number(field)) {
                cell = "[image " + std::to_string(*picture) + "]";
            } else if (platform::text::lowercased(field).starts_with("http")) {
                const std::string before = field.substr(0, field.find('?'));
                if (imageExtensions().contains(pathExtension(platform::text::lowercased(before)))) {
                    ++links;
                    cell = "[image link]";
                } else {
                    cell = cellText(field);
                }
            } else {
                cell = cellText(field);
            }
            if (f) line += " | ";
            line += cell;
        }
        if (pictures.timeUp() && !picturesUpTo) picturesUpTo = r;
        lines.push_back(std::move(line));
    }
    reading.pictures = pictures.take();
    const auto kept = static_cast<std::int64_t>(reading.pictures.size());
    // A cut file's rows past the cut were never counted, so its note gives
    // no total.
    const std::size_t rowsRead =
        std::min(records.size(), static_cast<std::size_t>(Limits::maxTableRows));
    if (cut)
        reading.notes.push_back(rowsRead == 1
                                    ? std::string("Read the first row")
                                    : "Read the first " + std::to_string(rowsRead) + " rows");
    else if (records.size() > rowsRead)
        reading.notes.push_back("Read the first " + std::to_string(rowsRead) + " of " +
                                std::to_string(records.size()) + " rows");
    if (wide)
        reading.notes.push_back("Read the first " + std::to_string(Limits::maxTableColumns) +
                                " columns");
    if (pictures.found() > Limits::maxPicturesPerFile)
        reading.notes.push_back("Kept " + std::to_string(kept) + " of " +
                                std::to_string(pictures.found()) + " pictures");
    if (picturesUpTo)
        reading.notes.push_back("Read the pictures of the first " + std::to_string(*picturesUpTo) +
                                " rows");
    if (links > 0)
        reading.notes.push_back(std::to_string(links) + " linked picture" +
                                (links == 1 ? "" : "s") + " not downloaded");
    reading.text = unicode::join(lines, "\n");
    return reading;
}

}  // namespace OrvoUI::Model::FileToText::detail
