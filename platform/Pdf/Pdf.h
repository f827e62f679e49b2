#pragma once
// Reading PDF files (poppler underneath): whether a password locks them, the
// text of each page with or without where its words sit, each page drawn as
// an opaque picture, the document information and the fonts.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::pdf {

// Opaque pixels, rows top to bottom, three bytes (red, green, blue) a pixel
// and no padding.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

struct PageSize {
    double width = 0;  // points (1/72 inch), of the page's visible box
    double height = 0;
};

// A rectangle in points from the page's top left corner, y growing down.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double bottom() const { return y + height; }
};

struct Word {
    std::string text;  // UTF-8
    Box box;
};

struct FontInfo {
    std::string name;
    bool embedded = false;
};

class Document {
  public:
    // Nothing when the file cannot be opened as a PDF. A file that needs a
    // password opens, locked.
    static std::unique_ptr<Document> open(const std::filesystem::path& path);
    // The same for a file's bytes.
    static std::unique_ptr<Document> openData(std::string_view bytes);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool isLocked() const;
    int pageCount() const;

    // Nothing when the page cannot be fetched.
    std::optional<std::string> pageText(int index) const;
    std::optional<PageSize> pageSize(int index) const;
    // The page's words in reading order, each with its box.
    std::optional<std::vector<Word>> pageWords(int index) const;
    // The page drawn on white at `dpi` dots per inch (its own rotation
    // applied); nothing when it cannot be drawn.
    std::optional<Bitmap> render(int index, double dpi) const;

    // The information dictionary's text entries (Title, Creator, Producer,
    // ...) that are present, by key, in UTF-8; empty when locked.
    std::map<std::string, std::string> info() const;
    // Every font the pages use; empty when locked.
    std::vector<FontInfo> fonts() const;

  private:
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::pdf
