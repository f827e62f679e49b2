#pragma once
// Reading PDF files (poppler underneath): whether a password locks them, the
// text of each page and each page drawn as an opaque picture.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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

class Document {
  public:
    // Nothing when the file cannot be opened as a PDF. A file that needs a
    // password opens, locked.
    static std::unique_ptr<Document> open(const std::filesystem::path& path);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool isLocked() const;
    int pageCount() const;

    // Nothing when the page cannot be fetched.
    std::optional<std::string> pageText(int index) const;
    std::optional<PageSize> pageSize(int index) const;
    // The page drawn on white at `dpi` dots per inch (its own rotation
    // applied); nothing when it cannot be drawn.
    std::optional<Bitmap> render(int index, double dpi) const;

  private:
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::pdf
