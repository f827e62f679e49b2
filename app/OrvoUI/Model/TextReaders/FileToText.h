#pragma once
// Turns a file the user attaches to a meeting, or the agent reads, into text
// for AI requests, with up to six pictures the AI may be asked to describe
// and short notes on how the text was obtained or what was left out. Files
// are outside input: sizes are checked before anything is parsed, pages and
// pictures are capped, and nothing is fetched from the network.
//
// Synchronous and slow (text recognition takes seconds); safe to call from
// several threads at once. The application model runs it in the background.

#include "Error/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace OrvoUI::Model::FileToText {

namespace Limits {
inline constexpr std::int64_t maxSourceBytes = 30 * 1'048'576;
inline constexpr std::int64_t maxPDFPages = 40;
inline constexpr std::int64_t maxRecognizedPages = 12;
inline constexpr std::int64_t maxPicturesPerFile = 6;
inline constexpr std::int64_t maxPictureEdge = 1600;
inline constexpr std::int64_t maxPictureBytes = 240'000;
inline constexpr std::int64_t minReadableCharacters = 40;
inline constexpr std::int64_t maxTableRows = 2000;
inline constexpr std::int64_t maxTableColumns = 40;
inline constexpr std::int64_t maxCellCharacters = 300;
}  // namespace Limits

// Notes that end with this say how text was obtained locally; the app does
// not show them.
inline constexpr std::string_view onThisComputer = "on this computer";
// A note holding this says a picture's description needs the AI; the app
// offers the picture instead of showing the note.
inline constexpr std::string_view aiCanDescribe = "AI can describe";

struct Picture {
    std::string name;
    std::vector<std::uint8_t> jpeg;  // at most maxPictureBytes
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const Picture&) const = default;
};

struct Reading {
    std::string text;
    std::vector<Picture> pictures;  // in the order met, at most maxPicturesPerFile
    std::vector<std::string> notes;

    bool operator==(const Reading&) const = default;
};

// Why a file gave no reading.
class Refusal : public platform::Error {
  public:
    enum class Kind { unsupported, tooLarge, unreadable, empty, locked, readersMissing };

    static Refusal unsupported(std::string extension);
    static Refusal tooLarge(std::int64_t bytes);
    static Refusal unreadable();
    static Refusal empty();
    static Refusal locked();
    // The readers this file needs could not be loaded, for `reason`.
    static Refusal readersMissing(std::string reason);

    Kind kind() const { return kind_; }
    // The lower-cased extension of an unsupported file (empty when none).
    const std::string& extension() const { return extension_; }
    // The size of a file too large.
    std::int64_t bytes() const { return bytes_; }

    // Why the readers of a readersMissing refusal could not be loaded.
    const std::string& reason() const { return reason_; }
    bool operator==(const Refusal& other) const {
        return kind_ == other.kind_ && extension_ == other.extension_ && bytes_ == other.bytes_ &&
               reason_ == other.reason_;
    }

  private:
    Refusal(Kind kind, std::string extension, std::int64_t bytes, std::string reason = {});

    Kind kind_;
    std::string extension_;
    std::int64_t bytes_;
    std::string reason_;
};

const std::unordered_set<std::string>& imageExtensions();
const std::unordered_set<std::string>& documentExtensions();
const std::unordered_set<std::string>& tableExtensions();
// The plain-text extensions of the mention picker, less those read as a
// document (rtf) or as tables (csv, tsv).
const std::unordered_set<std::string>& plainExtensions();
const std::unordered_set<std::string>& supportedExtensions();

// The text after the last dot of the last path component, lower-cased;
// empty when there is none.
std::string extension(const std::filesystem::path& path);

bool isSupported(const std::filesystem::path& path);
// What the folder scan may propose: text, documents, tables and PDF, never pictures.
bool isFolderMaterial(const std::filesystem::path& path);

// The file's reading; throws Refusal and nothing else.
Reading read(const std::filesystem::path& path);
// The same for a file reached through `path` but known as `name`, whose
// extension decides how it is read: a caller that opened the file itself
// reads it through /proc/self/fd/N, so the path cannot change underneath.
Reading read(const std::filesystem::path& path, const std::string& name);

// The reading of a file found in a folder the user chose (the folder scan
// for context): refused as unreadable unless the file's real path, links
// resolved, lies inside the folder's real path. The file is read through
// the descriptor that was checked, so it cannot be swapped in between.
Reading readInFolder(const std::filesystem::path& folder, const std::filesystem::path& file);

// The message shown for a refusal of the file called `name`.
std::string message(const Refusal& refusal, std::string_view name);

}  // namespace OrvoUI::Model::FileToText
