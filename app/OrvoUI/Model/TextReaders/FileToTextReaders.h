#pragma once
// The readers behind FileToText::read and the picture operations they
// share. Internal to the application model; tests and benchmarks call them
// directly.

#include "OrvoUI/Model/TextReaders/FileToText.h"

#include <QImage>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::pdf {
class Document;
}
namespace platform::ocr {
class Recognizer;
}

namespace OrvoUI::Model::FileToText::detail {

inline constexpr std::size_t maxPlainBytes = 262'144;
inline constexpr std::size_t binaryProbeBytes = 4096;
inline constexpr int recognitionEdge = 2000;

// At most `maxBytes` of a regular file (never blocking on a pipe or
// device); nothing when it cannot be opened or read. `cut` tells whether
// the file held more.
std::optional<std::string> readPrefix(const std::filesystem::path& path, std::size_t maxBytes,
                                      bool* cut = nullptr);
// The note on a file cut after its first `readBytes`: "Read the first 262 KB
// of 1 MB", without the total when the file's size cannot be had or reads
// as the part read.
std::string cutNote(const std::filesystem::path& path, std::size_t readBytes);

// Text from a file's bytes: a byte order mark (UTF-8, UTF-16); then, with a
// zero byte among the first 4096, UTF-16 in the byte order those bytes show
// as text, else nothing; then UTF-8 (a sequence broken by the cut dropped),
// UTF-16 recognised so, then Windows-1252 unless more than one byte in 20 is
// one that no such text holds (a control other than tab, line feed, form
// feed and carriage return, or a byte the code page leaves undefined).
// Nothing when no decoding fits.
std::optional<std::string> decode(std::string_view bytes, bool cut);
// Scripts, styles, comments and tags to spaces, six entities decoded.
std::string stripMarkup(std::string_view text);

// Pictures: opaque RGB888 images, transparent areas on white.
//
// The picture in `bytes` decoded at most `edge` pixels on its longer side,
// its orientation applied; nothing when it is no picture or too large.
std::optional<QImage> shrunk(std::string_view bytes, int edge);
QImage flattened(const QImage& image);
// `quality` from 0 to 100.
std::optional<std::vector<std::uint8_t>> jpeg(const QImage& image, int quality);
// A JPEG within maxPictureBytes, trying smaller qualities, then smaller edges.
std::optional<Picture> prepare(std::string_view bytes, const std::string& name);
// Through the caller's engine, which a reader reuses for all its pictures.
std::string recognize(const QImage& image, platform::ocr::Recognizer& recognizer);
std::string recognize(const QImage& image);
// The page drawn on white with its longer side exactly `edge` pixels.
std::optional<QImage> renderPage(const platform::pdf::Document& document, int index, int edge);

Reading readPlain(const std::filesystem::path& path, const std::string& extension);
Reading readImage(const std::filesystem::path& path, const std::string& name);
Reading readPDF(const std::filesystem::path& path, const std::string& name);
Reading readDocument(const std::filesystem::path& path, const std::string& name,
                     const std::string& extension);
// A reading that looks at many files of its own (a table's pictures) stops
// looking once `readerSeconds` have passed on this clock.
using ReadingClock = std::function<std::chrono::steady_clock::time_point()>;
inline constexpr double readerSeconds = 10;
Reading readTable(const std::filesystem::path& path, const std::string& name, bool tab,
                  const ReadingClock& clock = std::chrono::steady_clock::now);

// Documents and tables.
//
// A document's text with "[image N]" where each of its pictures stood, and
// the pictures' file bytes in that order.
struct DocumentParts {
    std::string text;
    std::vector<std::string> pictures;
};

// Outside documents are read within these bounds; past them a document is
// unreadable.
inline constexpr std::size_t maxZipEntries = 10'000;
inline constexpr std::size_t maxZipEntryBytes = 32 * 1'048'576;
inline constexpr std::size_t maxZipTotalBytes = 128 * 1'048'576;
inline constexpr std::size_t maxNesting = 256;  // XML elements, RTF groups
inline constexpr std::size_t maxTableBytes = 1'048'576;
inline constexpr double catdocSeconds = readerSeconds;
inline constexpr std::size_t maxCatdocBytes = 1'048'576;

// What a document's text holds where its picture `number` (from 1) stood.
std::string pictureMarker(std::size_t number);
// The parts with broken UTF-8 in the document's own bytes made U+FFFD, so
// the text that leaves a reader is always well-formed.
std::optional<DocumentParts> wellFormed(std::optional<DocumentParts> parts);

// A Word (docx) or OpenDocument (odt) text from the bytes of its zip file.
std::optional<DocumentParts> readOfficeText(std::string_view zip, bool openDocument);
// Rich text; `attachment` gives the bytes of a file an RTFD bundle names.
using AttachmentFile = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<DocumentParts> readRtf(std::string_view rtf, const AttachmentFile& attachment = {});
// The text of a Word 97-2003 file through catdoc on PATH (no shell), which
// is given the opened file as its standard input; nothing when it fails,
// exits non-zero or outlasts `seconds`. Output past `maxBytes` is cut.
std::optional<std::string> runCatdoc(const std::filesystem::path& path,
                                     double seconds = catdocSeconds,
                                     std::size_t maxBytes = maxCatdocBytes);
// Pictures kept, prepared and recognised as a document's reading.
Reading finishDocument(DocumentParts parts, const std::string& fileName);
// The picture a table cell stands for: a data URL, or a relative path that
// stays inside the table's folder.
std::optional<std::string> imageData(std::string_view cell, const std::filesystem::path& folder);
// The real path of the picture file a cell names inside the table's folder.
std::optional<std::filesystem::path> imageFile(std::string_view cell,
                                               const std::filesystem::path& folder);

// The real path of the relative `name` below `folder` (a real path), or
// nothing when it leads anywhere else, through ".." or a link.
std::optional<std::filesystem::path> confined(const std::filesystem::path& folder,
                                              std::string_view name);

// Helpers shared by the readers.
std::int64_t characters(std::string_view text);
std::string trimmed(std::string_view text);
std::string displayName(const std::filesystem::path& path);

}  // namespace OrvoUI::Model::FileToText::detail
