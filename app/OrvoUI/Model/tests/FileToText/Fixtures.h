#pragma once
// Pictures and documents the file reader's tests read, drawn at test time.

#include "OrvoUI/Model/TextReaders/FileToText.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <optional>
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

// A zip file of these entries (name, bytes), written to `path`.
void zipFile(const std::filesystem::path& path,
             const std::vector<std::pair<std::string, std::string>>& entries);
// A Word document: each paragraph is text, or "@N" for the N-th picture (from 1).
void docx(const std::filesystem::path& path, const std::vector<std::string>& paragraphs,
          const std::vector<std::string>& pictures, const std::string& extraBody = {});

// The refusal reading the file ends with, or nothing when it is read.
std::optional<OrvoUI::Model::FileToText::Refusal> refusalOf(const std::filesystem::path& path);

// Decodes a picture the reader made.
QImage decoded(const std::vector<std::uint8_t>& bytes);

}  // namespace fixtures
