#include "OrvoUI/Model/TextReaders/FileToText.h"

#include "Files/Files.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/MentionCatalog.h"
#include "OrvoUI/Model/TextReaders/FileReaderModule.h"
#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

namespace OrvoUI::Model::FileToText {

namespace fs = std::filesystem;
using namespace detail;

Refusal::Refusal(Kind kind, std::string extension, std::int64_t bytes, std::string reason)
    : platform::Error("file refused"),
      kind_(kind),
      extension_(std::move(extension)),
      bytes_(bytes),
      reason_(std::move(reason)) {}

Refusal Refusal::unsupported(std::string extension) {
    return {Kind::unsupported, std::move(extension), 0};
}
Refusal Refusal::tooLarge(std::int64_t bytes) {
    return {Kind::tooLarge, {}, bytes};
}
Refusal Refusal::unreadable() {
    return {Kind::unreadable, {}, 0};
}
Refusal Refusal::empty() {
    return {Kind::empty, {}, 0};
}
Refusal Refusal::locked() {
    return {Kind::locked, {}, 0};
}
Refusal Refusal::readersMissing(std::string reason) {
    return {Kind::readersMissing, {}, 0, std::move(reason)};
}

const std::unordered_set<std::string>& imageExtensions() {
    static const std::unordered_set<std::string> set = {"png", "jpg",  "jpeg", "heic", "heif",
                                                        "gif", "tiff", "tif",  "bmp",  "webp"};
    return set;
}

const std::unordered_set<std::string>& documentExtensions() {
    static const std::unordered_set<std::string> set = {"docx", "doc", "odt", "rtf", "rtfd"};
    return set;
}

const std::unordered_set<std::string>& tableExtensions() {
    static const std::unordered_set<std::string> set = {"csv", "tsv"};
    return set;
}

const std::unordered_set<std::string>& plainExtensions() {
    static const std::unordered_set<std::string> set = [] {
        auto all = MentionFiles::textExtensions();
        for (const char* other : {"rtf", "csv", "tsv"}) all.erase(other);
        return all;
    }();
    return set;
}

const std::unordered_set<std::string>& supportedExtensions() {
    static const std::unordered_set<std::string> set = [] {
        std::unordered_set<std::string> all = {"pdf"};
        for (const auto* part :
             {&imageExtensions(), &documentExtensions(), &tableExtensions(), &plainExtensions()})
            all.insert(part->begin(), part->end());
        return all;
    }();
    return set;
}

std::string extension(const fs::path& path) {
    fs::path named = path;
    while (!named.has_filename() && named.has_parent_path() && named != named.parent_path())
        named = named.parent_path();
    const std::string dotted = named.extension().string();
    return dotted.size() < 2 ? std::string() : platform::text::lowercased(dotted.substr(1));
}

bool isSupported(const fs::path& path) {
    return supportedExtensions().contains(extension(path));
}

bool isFolderMaterial(const fs::path& path) {
    const std::string ext = extension(path);
    return ext == "pdf" || plainExtensions().contains(ext) || documentExtensions().contains(ext) ||
           tableExtensions().contains(ext);
}

namespace {

// Through the file readers module, which is opened here the first time.
Reading readWith(ReaderKind kind, const fs::path& path, const std::string& name,
                 const std::string& ext) {
    const ReaderEntry* entry = nullptr;
    try {
        entry = &readers();
    } catch (const ReaderLoadError& error) {
        throw Refusal::readersMissing(error.reason());
    }
    ReaderOutcome outcome = entry->read(kind, path, name, ext);
    if (outcome.refusal) throw *outcome.refusal;
    if (outcome.failed || !outcome.reading) throw Refusal::unreadable();
    return std::move(*outcome.reading);
}

Reading dispatch(const fs::path& path, const std::string& name, const std::string& ext) {
    if (imageExtensions().contains(ext)) return readWith(ReaderKind::image, path, name, ext);
    if (ext == "pdf") return readWith(ReaderKind::pdf, path, name, ext);
    if (documentExtensions().contains(ext)) return readWith(ReaderKind::document, path, name, ext);
    if (tableExtensions().contains(ext)) return readWith(ReaderKind::table, path, name, ext);
    return readPlain(path, ext);
}

}  // namespace

Reading read(const fs::path& path) {
    return read(path, displayName(path));
}

Reading read(const fs::path& path, const std::string& name) {
    const std::string ext = extension(name);
    // Nothing of the file is touched before these two tests.
    if (!supportedExtensions().contains(ext)) throw Refusal::unsupported(ext);
    struct stat info {};
    const bool known = ::stat(path.c_str(), &info) == 0;
    if (!known || !S_ISDIR(info.st_mode)) {
        // Pipes and devices are never handed to a reader: some readers
        // (the PDF library) would wait on them for ever.
        if (!known || !S_ISREG(info.st_mode)) throw Refusal::unreadable();
        if (info.st_size > Limits::maxSourceBytes) throw Refusal::tooLarge(info.st_size);
    }
    Reading reading;
    try {
        reading = dispatch(path, name, ext);
    } catch (const Refusal&) {
        throw;
    } catch (...) {
        // A decoder that gave up in its own way (memory, a malformed part):
        // the file is unreadable, and only refusals leave this function.
        throw Refusal::unreadable();
    }
    if (!trimmed(reading.text).empty() || !reading.pictures.empty()) return reading;
    throw Refusal::empty();
}

Reading readInFolder(const fs::path& folder, const fs::path& file) {
    const std::string name = displayName(file);
    const std::string ext = extension(name);
    if (!supportedExtensions().contains(ext)) throw Refusal::unsupported(ext);
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) throw Refusal::unreadable();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw Refusal::unreadable();
    const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    const fs::path opened = "/proc/self/fd/" + std::to_string(fd);
    const fs::path real = fs::read_symlink(opened, error);
    std::string prefix = root.native();
    if (!prefix.ends_with('/')) prefix += '/';
    if (error || !real.native().starts_with(prefix)) throw Refusal::unreadable();
    return read(opened, name);
}

std::string message(const Refusal& refusal, std::string_view name) {
    const std::string n(name);
    switch (refusal.kind()) {
        case Refusal::Kind::unsupported: {
            const std::string ext = platform::text::lowercased(refusal.extension());
            if (ext == "xlsx" || ext == "xls" || ext == "numbers")
                return "Orvo can\u2019t read spreadsheets directly. Export " + n +
                       " as CSV and add that.";
            if (ext == "pptx" || ext == "ppt" || ext == "key")
                return "Orvo can\u2019t read slides directly. Export " + n +
                       " as PDF and add that.";
            if (ext == "pages")
                return "Orvo can\u2019t read Pages files directly. Export " + n +
                       " as PDF or Word and add that.";
            return "Orvo reads text, CSV, PDF, Word, RTF and pictures (PNG, JPEG, HEIC, GIF, TIFF, "
                   "WebP).";
        }
        case Refusal::Kind::tooLarge: {
            // Rounded up: any size over the limit must read as more than it.
            constexpr std::int64_t megabyte = 1'048'576;
            const std::int64_t bytes = refusal.bytes();
            const std::int64_t shown = bytes / megabyte + (bytes % megabyte > 0 ? 1 : 0);
            return n + " is " + std::to_string(shown) + " MB; the most Orvo reads is " +
                   std::to_string(Limits::maxSourceBytes / megabyte) + " MB.";
        }
        case Refusal::Kind::unreadable:
            return "Couldn\u2019t read " + n + ".";
        case Refusal::Kind::empty:
            return "Nothing readable in " + n + ".";
        case Refusal::Kind::locked:
            return n + " is password protected.";
        case Refusal::Kind::readersMissing:
            return "Couldn\u2019t read " + n +
                   ". The file readers could not be loaded: " + refusal.reason();
    }
    return {};
}

namespace detail {

std::int64_t characters(std::string_view text) {
    return static_cast<std::int64_t>(platform::text::graphemeCount(text));
}

std::string trimmed(std::string_view text) {
    return std::string(platform::text::trimmedWhiteSpace(text));
}

std::string displayName(const fs::path& path) {
    return SummaryMention::file(path).label();
}

std::optional<std::string> readPrefix(const fs::path& path, std::size_t maxBytes, bool* cut) {
    return platform::files::readRegularFile(path, maxBytes, cut);
}

std::string cutNote(const fs::path& path, std::size_t readBytes) {
    const std::string read = CountFormat::bytes(static_cast<std::int64_t>(readBytes));
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // A total that rounds to the part read would say nothing was left out.
    const std::string total = error ? read
                                    : CountFormat::bytes(static_cast<std::int64_t>(
                                          std::max<std::uintmax_t>(size, readBytes)));
    return "Read the first " + read + (total == read ? "" : " of " + total);
}

namespace {

// A strict conversion with an ICU converter: an unmapped or broken byte
// fails the whole decoding.
std::optional<std::string> convert(std::string_view bytes, const char* charset) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset, &status);
    if (U_FAILURE(status)) return std::nullopt;
    const std::unique_ptr<UConverter, void (*)(UConverter*)> owner(converter, ucnv_close);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), converter,
                                  status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<std::string> decodeUtf16(std::string_view bytes, bool bigEndian, bool cut) {
    if (cut) {
        if (bytes.size() % 2) bytes.remove_suffix(1);
        if (bytes.size() >= 2) {
            const auto high = static_cast<unsigned char>(bytes[bytes.size() - (bigEndian ? 2 : 1)]);
            if (high >= 0xD8 && high <= 0xDB) bytes.remove_suffix(2);  // half a surrogate pair
        }
    }
    return convert(bytes, bigEndian ? "UTF-16BE" : "UTF-16LE");
}

// Which byte order, if any, makes UTF-16 text of bytes without a byte
// order mark (true: big-endian). Text read as UTF-16 has no NUL or control
// characters and no unpaired surrogate; 8-bit text read so gives pairs of
// printable ASCII bytes, so a reading mostly made of those is refused. Of
// two readings that pass, the one whose high bytes vary less is the one of
// a script.
std::optional<bool> utf16Order(std::string_view bytes) {
    const std::string_view probe = bytes.substr(0, binaryProbeBytes & ~std::size_t{1});
    if (probe.size() < 4) return std::nullopt;
    const auto narrow = [](unsigned char b) {
        return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
    };
    struct Fit {
        bool text = true;
        std::size_t narrowUnits = 0;
        std::size_t highBytes = 0;
    };
    const auto fit = [&](bool bigEndian) {
        Fit result;
        std::array<bool, 256> highSeen{};
        bool wantLow = false;  // after a high surrogate
        const std::size_t units = probe.size() / 2;
        for (std::size_t i = 0; i < units && result.text; ++i) {
            const auto first = static_cast<unsigned char>(probe[2 * i]);
            const auto second = static_cast<unsigned char>(probe[2 * i + 1]);
            const unsigned char high = bigEndian ? first : second;
            const unsigned char low = bigEndian ? second : first;
            const unsigned unit = (unsigned{high} << 8) | low;
            const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
            const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
            const bool control =
                (unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r' && unit != '\f') ||
                (unit >= 0x7F && unit <= 0x9F) || unit >= 0xFFFE;
            if (control || isLow != wantLow) result.text = false;
            // A pair the probe cuts after its first half still counts.
            wantLow = isHigh;
            if (narrow(first) && narrow(second)) ++result.narrowUnits;
            if (!highSeen[high]) {
                highSeen[high] = true;
                ++result.highBytes;
            }
        }
        result.text = result.text && result.narrowUnits * 2 < units;
        return result;
    };
    const Fit little = fit(false), big = fit(true);
    if (little.text && big.text) return big.highBytes < little.highBytes;
    if (little.text) return false;
    if (big.text) return true;
    return std::nullopt;
}

// Bytes that Windows-1252 text does not hold: the C0 controls other than
// tab, line feed, form feed and carriage return, DEL, and the five bytes the
// code page leaves undefined (which the converter passes as C1 controls).
// Compressed, encrypted and picture data holds about one in eight of them,
// also where it has no zero byte; text holds next to none.
bool isBinaryByte(unsigned char b) {
    if (b < 0x20) return b != '\t' && b != '\n' && b != '\f' && b != '\r';
    return b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

bool looksBinary(std::string_view bytes) {
    const auto binary =
        static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [](char b) {
            return isBinaryByte(static_cast<unsigned char>(b));
        }));
    // More than one in twenty: a stray control or two in text still reads.
    return binary * 20 > bytes.size();
}

std::size_t findCaseless(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() &&
               std::tolower(static_cast<unsigned char>(text[i + k])) == needle[k])
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

// Every shortest run from `open` to `close` (matched without letter case)
// replaced by one space.
std::string replacingElements(std::string_view text, std::string_view open,
                              std::string_view close) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = findCaseless(text, open, start);
        if (at == std::string_view::npos) break;
        const std::size_t end = findCaseless(text, close, at + open.size());
        // Without a close no later opening can be closed either.
        if (end == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        out.push_back(' ');
        start = end + close.size();
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace

std::optional<std::string> decode(std::string_view bytes, bool cut) {
    if (bytes.empty()) return std::nullopt;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else if (bytes.starts_with("\xFF\xFE")) {
        return decodeUtf16(bytes.substr(2), false, cut);
    } else if (bytes.starts_with("\xFE\xFF")) {
        return decodeUtf16(bytes.substr(2), true, cut);
    }
    // UTF-16 without a mark comes with zero bytes in Latin text and without
    // them in many other scripts; nothing else with a zero byte early on is
    // text.
    const bool zero = bytes.substr(0, binaryProbeBytes).find('\0') != std::string_view::npos;
    const auto utf16 = [&]() -> std::optional<bool> {
        if (!cut && bytes.size() % 2) return std::nullopt;
        return utf16Order(bytes);
    };
    if (zero) {
        const auto order = utf16();
        if (!order) return std::nullopt;
        return decodeUtf16(bytes, *order, cut);
    }
    const std::string_view utf8 = cut ? platform::text::withoutCutUtf8Sequence(bytes) : bytes;
    if (platform::text::isValidUtf8(utf8)) return std::string(utf8);
    if (const auto order = utf16()) return decodeUtf16(bytes, *order, cut);
    // Any bytes convert as Windows-1252: only text may come out of it.
    if (looksBinary(bytes)) return std::nullopt;
    return convert(bytes, "windows-1252");
}

std::string stripMarkup(std::string_view text) {
    std::string out = replacingElements(text, "<script", "</script>");
    out = replacingElements(out, "<style", "</style>");
    out = replacingElements(out, "<!--", "-->");
    // "<[^>]+>": a tag holds at least one character.
    std::string bare;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = out.find('<', start);
        if (at == std::string::npos) break;
        const std::size_t end = out.find('>', at + 1);
        if (end == std::string::npos) break;
        if (end == at + 1) {  // "<>" is no tag
            bare.append(out, start, end + 1 - start);
            start = end + 1;
            continue;
        }
        bare.append(out, start, at - start);
        bare.push_back(' ');
        start = end + 1;
    }
    bare.append(out, start);
    const std::pair<std::string_view, std::string_view> entities[] = {
        {"&nbsp;", " "}, {"&amp;", "&"},   {"&lt;", "<"},
        {"&gt;", ">"},   {"&quot;", "\""}, {"&#39;", "'"},
    };
    for (const auto& [entity, character] : entities) unicode::replaceAll(bare, entity, character);
    return bare;
}

Reading readPlain(const fs::path& path, const std::string& extension) {
    bool cut = false;
    const auto bytes = readPrefix(path, maxPlainBytes, &cut);
    // A file without a single byte gave nothing to read at all; one of
    // white space alone is read and ends as empty.
    if (!bytes || bytes->empty()) throw Refusal::unreadable();
    auto text = decode(*bytes, cut);
    if (!text) throw Refusal::unreadable();
    Reading reading;
    if (extension == "html" || extension == "htm" || extension == "xml") {
        reading.text = stripMarkup(*text);
        reading.notes.push_back("Tags removed");
    } else {
        reading.text = std::move(*text);
    }
    if (cut) reading.notes.push_back(cutNote(path, maxPlainBytes));
    return reading;
}

}  // namespace detail

}  // namespace OrvoUI::Model::FileToText
