// Comma- and tab-separated tables for the file-to-text reader: " | " lines
// of at most 40 cells of 300 characters, picture cells confined to the
// table's own folder, and web links to pictures that are never fetched.

#include "OrvoUI/Model/FileToTextReaders.h"

#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <sys/stat.h>

#include <algorithm>

namespace OrvoUI::Model::FileToText::detail {

namespace fs = std::filesystem;

namespace {

// A longer cell is taken for text before its extension or the file system is looked at; data URLs
// are decoded earlier and are not held to this.
constexpr std::size_t maxCellPathCharacters = 259;

// The value 0 to 63 of a symbol, or -1 for every other character. The padding sign "=" also gives
// -1, so base64 skips it like a line break.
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
        // At most 12 low bits are ever waiting here; older ones shift out of the unsigned buffer
        // without harm. For "TW" the values 19 and 22 make 1238 in 12 bits; shifted right by 4
        // that is 77, the byte "M", and 4 bits stay for the next symbol.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // One symbol left over holds only 6 bits, too few for a byte. Two or three left over are
    // accepted without padding: "QQ" decodes to "A".
    if (symbols % 4 == 1 || out.empty()) return std::nullopt;
    return out;
}

// The text after the last dot of the last path component, lower-cased.
std::string pathExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind('.');
    // A name that only starts with a dot, such as ".png", has no extension; "a.b.PNG" gives "png".
    if (dot == std::string_view::npos || dot == 0) return {};
    return platform::text::lowercased(last.substr(dot + 1));
}

std::string cellText(std::string_view field) {
    std::string text(field);
    // A quoted field may hold line feeds, and one left in would split a table row over two lines.
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (characters(text) > Limits::maxCellCharacters)
        text = platform::text::graphemePrefix(text, Limits::maxCellCharacters) + "\u2026";
    return text;
}

}  // namespace

// A cell counts as a picture when it is a data URL that decodes or a relative path to an image
// file. Nothing returned means readTable goes on to treat the cell as a link or as text.
std::optional<std::string> imageData(std::string_view cell, const fs::path& folder) {
    if (cell.starts_with("data:image/")) {
        // Without a comma the cell falls through and is judged as a path.
        const auto comma = cell.find(',');
        if (comma != std::string_view::npos) return base64(cell.substr(comma + 1));
    }
    // These tests read only the text, so ordinary words cost no file access. A zero byte is
    // refused because C calls such as stat would end the path there.
    if (cell.empty() || characters(cell) > static_cast<std::int64_t>(maxCellPathCharacters) ||
        cell.find("://") != std::string_view::npos || cell.starts_with('/') ||
        cell.starts_with('~') || cell.find('\0') != std::string_view::npos ||
        !imageExtensions().contains(pathExtension(cell)))
        return std::nullopt;
    // The final path, links resolved, must lie strictly inside the folder.
    const auto found = confined(folder, cell);
    if (!found) return std::nullopt;
    const fs::path& resolved = *found;
    struct stat info {};
    // A folder may be called "x.png" too, and reading a pipe could block, so only regular files
    // with content go on.
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0 ||
        info.st_size > Limits::maxSourceBytes)
        return std::nullopt;
    // The read has its own bound, since the file may have grown after stat.
    return readPrefix(resolved, static_cast<std::size_t>(Limits::maxSourceBytes));
}

Reading readTable(const fs::path& path, const std::string& name, bool tab) {
    bool cut = false;
    const auto bytes = readPrefix(path, maxTableBytes, &cut);
    // No bytes at all are refused as unreadable; text that yields no records is refused as empty
    // further down.
    if (!bytes || bytes->empty()) throw Refusal::unreadable();
    // A cut that splits a character drops its first bytes.
    auto decoded = decode(*bytes, cut);
    if (!decoded) throw Refusal::unreadable();
    std::string_view text(*decoded);
    // Left in place, the byte order mark would become part of the first cell and spoil a picture
    // path there.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // A table not read as tab-separated may still be cut at semicolons: a first line "a;b;c" has
    // two of them and no comma.
    const std::string delimiter = tab ? "\t" : std::string(GlossaryImport::delimiter(text));
    const auto records = GlossaryImport::records(text, delimiter);
    if (records.empty()) throw Refusal::empty();

    std::error_code error;
    // Made absolute first, because a bare "table.csv" has an empty parent, which canonical cannot
    // resolve. If this fails the folder stays empty and no cell is tried as a picture.
    fs::path folder = fs::canonical(fs::absolute(path, error).parent_path(), error);
    if (error) folder.clear();
    Reading reading;
    std::int64_t pictures = 0, links = 0;
    bool wide = false;
    std::vector<std::string> lines;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const auto& fields = records[r].fields;
        if (fields.size() > static_cast<std::size_t>(Limits::maxTableColumns)) wide = true;
        // The loop goes on past the row limit because later rows are still measured for the column
        // note.
        if (r >= static_cast<std::size_t>(Limits::maxTableRows)) continue;
        std::string line;
        const std::size_t count =
            std::min(fields.size(), static_cast<std::size_t>(Limits::maxTableColumns));
        for (std::size_t f = 0; f < count; ++f) {
            const std::string field(platform::text::trimmedWhiteSpace(fields[f]));
            std::string cell;
            if (auto picture = folder.empty() ? std::nullopt : imageData(field, folder)) {
                // Counted before the limit and before prepare, so the number in the cell and in
                // the picture's name agree. If picture 2 cannot be prepared, the next is still
                // "image 3", and the failed one uses up no place.
                ++pictures;
                if (static_cast<std::int64_t>(reading.pictures.size()) <
                    Limits::maxPicturesPerFile) {
                    if (auto prepared =
                            prepare(*picture, name + " image " + std::to_string(pictures)))
                        reading.pictures.push_back(std::move(*prepared));
                }
                cell = "[image " + std::to_string(pictures) + "]";
            } else if (platform::text::lowercased(field).starts_with("http")) {
                // The query is dropped before the extension is read: "a.PNG?w=200" is judged as
                // "a.PNG".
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
            // Empty cells keep their separators, so later cells stay in their columns.
            if (f) line += " | ";
            line += cell;
        }
        lines.push_back(std::move(line));
    }
    if (records.size() > static_cast<std::size_t>(Limits::maxTableRows))
        reading.notes.push_back("Read the first " + std::to_string(Limits::maxTableRows) + " of " +
                                std::to_string(records.size()) + " rows");
    if (wide)
        reading.notes.push_back("Read the first " + std::to_string(Limits::maxTableColumns) +
                                " columns");
    if (pictures > Limits::maxPicturesPerFile)
        reading.notes.push_back("Kept " + std::to_string(Limits::maxPicturesPerFile) + " of " +
                                std::to_string(pictures) + " pictures");
    if (links > 0)
        reading.notes.push_back(std::to_string(links) + " linked picture" +
                                (links == 1 ? "" : "s") + " not downloaded");
    reading.text = unicode::join(lines, "\n");
    return reading;
}

}  // namespace OrvoUI::Model::FileToText::detail
