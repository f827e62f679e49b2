#pragma once
// Pictures and documents the file reader's tests read, drawn at test time.

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

// White picture with the lines drawn in DejaVu Sans, `pixelSize` tall.
QImage textPicture(const std::vector<std::string>& lines, int width, int height,
                   int pixelSize = 40);
// Noise that JPEG compresses badly.
QImage noisePicture(int width, int height, unsigned seed = 7);

std::string encoded(const QImage& image, const char* format, int quality = -1);
// A JPEG whose EXIF orientation tag says the picture must be turned.
std::string jpegWithOrientation(const QImage& image, int orientation);
std::string heic(const QImage& image);

// A PDF whose pages are pictures only (no text layer), one page a picture.
void picturePdf(const std::filesystem::path& path, const std::vector<QImage>& pages);

// Decodes a picture the reader made.
QImage decoded(const std::vector<std::uint8_t>& bytes);

}  // namespace fixtures
