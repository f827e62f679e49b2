#pragma once
// Text recognition in pictures on this computer (Tesseract underneath, with
// its English and Vietnamese models and automatic page segmentation).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ocr {

// Pixels the caller owns: rows top to bottom, one to four bytes a pixel
// (grey, RGB or RGBA/RGBX), `bytesPerLine` apart.
struct ImageView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 3;
    int bytesPerLine = 0;
};

inline constexpr std::string_view defaultLanguages = "eng+vie";

// One recognition engine, loaded on first use and reused for every picture
// given to it. An engine serves one thread at a time: make one per task.
class Recognizer {
  public:
    explicit Recognizer(std::string_view languages = defaultLanguages);
    ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    // The recognised lines in reading order, joined with "\n" and trimmed of
    // white space; empty when nothing was found or recognition failed.
    std::string recognize(const ImageView& image);

  private:
    struct Engine;
    std::string languages_;
    std::unique_ptr<Engine> engine_;
    bool failed_ = false;
};

// A fresh engine for one picture.
std::string recognize(const ImageView& image, std::string_view languages = defaultLanguages);

}  // namespace platform::ocr
