// Pictures and PDF pages for the file-to-text reader: decoding at reduced
// size, flattening on white, JPEG within the byte limit, page rendering and
// text recognition on this computer.

#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "Ocr/Ocr.h"
#include "Pdf/Pdf.h"

#include <libheif/heif.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace OrvoUI::Model::FileToText::detail {

namespace fs = std::filesystem;

namespace {

// A declared picture larger than this is refused before decoding: 16384 x
// 16384, far above any camera, and a guard against headers that claim
// billions of pixels.
constexpr std::int64_t maxDecodedPixels = 16384LL * 16384LL;
// prepare tries these from best to smallest at one size before it gives up any pixels.
constexpr int qualities[] = {70, 55, 45, 35};
constexpr int pageQuality = 70;
// After a size has failed at each quality, the edge is multiplied by this. An edge of 640 steps to
// 480, which is still tried; the next step, 360, is under smallestEdge and ends the search.
constexpr double edgeStep = 0.75;
constexpr int smallestEdge = 480;

// Shrinks so that the longer side equals edge and never enlarges. For 4000 x 3000 and an edge of
// 1000 the scale is 0.25 and the result 1000 x 750. The floor of 1 keeps a very thin picture from
// losing a side: 5000 x 1 would otherwise round to a height of 0.
QSize fitted(QSize size, int edge) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= edge) return size;
    const double scale = static_cast<double>(edge) / longer;
    return {std::max(1, static_cast<int>(std::lround(size.width() * scale))),
            std::max(1, static_cast<int>(std::lround(size.height() * scale)))};
}

// The target already carries the proportions, so the scaling may ignore the aspect ratio; keeping
// it there could round one side differently from what fitted chose.
QImage limitedTo(QImage image, int edge) {
    const QSize target = fitted(image.size(), edge);
    if (target == image.size()) return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// HEIC and HEIF, which Qt does not decode here; the decoder applies the
// picture's rotation and mirroring.
std::optional<QImage> decodeHeif(std::string_view bytes, int edge) {
    // The library is set up once per process, even when several threads decode their first picture
    // together.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
    const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                         heif_context_free);
    if (!context) return std::nullopt;
    heif_context_set_maximum_image_size_limit(context.get(), 16384);
    // The context keeps pointing into bytes, so the caller's buffer has to outlive it. It does,
    // because the context is released when this function returns.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(),
                                                   nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(
        rawHandle, heif_image_handle_release);
    // One factor is widened before the multiplication, as the product of two int sides could
    // overflow. The check comes before heif_decode_image, so an oversized picture costs no pixel
    // memory.
    const std::int64_t pixels = static_cast<std::int64_t>(heif_image_handle_get_width(rawHandle)) *
                                heif_image_handle_get_height(rawHandle);
    if (pixels <= 0 || pixels > maxDecodedPixels) return std::nullopt;
    heif_image* rawImage = nullptr;
    if (heif_decode_image(rawHandle, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          nullptr)
            .code != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage,
                                                                         heif_image_release);
    int stride = 0;
    // The plane belongs to the decoded image, and its rows may be longer than width * 4 bytes, so
    // the stride has to be handed on to QImage.
    const uint8_t* plane =
        heif_image_get_plane_readonly(rawImage, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(rawImage, heif_channel_interleaved);
    const int height = heif_image_get_height(rawImage, heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0) return std::nullopt;
    // This image borrows the decoder's memory. The copy on the next line gives the pixels an owner
    // of their own before heif_image_release runs at the end of the function.
    const QImage view(plane, width, height, stride, QImage::Format_RGBA8888);
    return flattened(limitedTo(view.copy(), edge));
}

}  // namespace

// The result is RGB888 on both paths, the three-byte layout that recognize passes on. Pictures
// without an alpha channel need no blending and are just converted.
QImage flattened(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
    // ARGB32 holds colours not yet multiplied by alpha, which the blend below relies on;
    // premultiplied input would have its alpha applied twice.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(source.size(), QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        // Rows are fetched one by one because QImage pads each to a multiple of four bytes, so
        // three-byte pixels don't run on from row to row.
        uchar* row = out.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            // Weighs the channel against white, with 127 added to round to the nearest value.
            // Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127; alpha 0 gives 255, alpha
            // 255 the channel itself.
            const auto over = [alpha](int channel) {
                return static_cast<uchar>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
            };
            row[3 * x] = over(qRed(in[x]));
            row[3 * x + 1] = over(qGreen(in[x]));
            row[3 * x + 2] = over(qBlue(in[x]));
        }
    }
    return out;
}

// Decodes from the file's bytes to an opaque picture whose longer side is at most edge. Empty
// input, an edge below 1, an unknown format and an oversized picture all come back as nullopt.
std::optional<QImage> shrunk(std::string_view bytes, int edge) {
    if (bytes.empty() || edge < 1) return std::nullopt;
    // The type check takes its length as an int, so larger inputs bypass it and go to Qt's reader.
    if (bytes.size() <= static_cast<std::size_t>(INT32_MAX) &&
        heif_check_filetype(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<int>(bytes.size())) == heif_filetype_yes_supported)
        return decodeHeif(bytes, edge);

    // The array borrows the caller's bytes without copying them; they must stay in place until the
    // reader is done, which is within this function.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    // The format is judged by the content, since no file name or extension reaches this function.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The size the file declares, before any pixel is decoded.
    const QSize declared = reader.size();
    // A format that cannot tell its size up front yields an invalid one and is refused here,
    // because the pixel limit could not be checked for it.
    if (!declared.isValid() || declared.isEmpty()) return std::nullopt;
    if (static_cast<std::int64_t>(declared.width()) * declared.height() > maxDecodedPixels)
        return std::nullopt;
    // Orientation is applied after scaling, so the stored size is scaled.
    const QSize target = fitted(declared, edge);
    if (target != declared) reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return flattened(limitedTo(std::move(image), edge));
}

// Returns nullopt when the writer fails or produces nothing; prepare treats that like a result
// that is too big and moves on to the next quality.
std::optional<std::vector<std::uint8_t>> jpeg(const QImage& image, int quality) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image) || encoded.isEmpty()) return std::nullopt;
    return std::vector<std::uint8_t>(encoded.begin(), encoded.end());
}

// Searches for the first JPEG within the byte limit: all qualities at one edge, then a smaller
// edge. Each round decodes the source bytes afresh instead of shrinking the last image again, so
// scaling losses don't add up. The width and height returned are those of the shrunk picture.
std::optional<Picture> prepare(std::string_view bytes, const std::string& name) {
    int edge = static_cast<int>(Limits::maxPictureEdge);
    while (true) {
        const auto image = shrunk(bytes, edge);
        if (!image) return std::nullopt;
        for (int quality : qualities) {
            auto encoded = jpeg(*image, quality);
            if (encoded && static_cast<std::int64_t>(encoded->size()) <= Limits::maxPictureBytes)
                return Picture{name, std::move(*encoded), image->width(), image->height()};
        }
        edge = static_cast<int>(edge * edgeStep);
        if (edge < smallestEdge) return std::nullopt;
    }
}

// Only a pointer to the pixels goes to the recognizer, so rgb has to stay alive through the call.
// The 3 is the bytes per pixel, and the row length is passed because rows may be padded.
std::string recognize(const QImage& image, platform::ocr::Recognizer& recognizer) {
    if (image.isNull()) return {};
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : flattened(image);
    return recognizer.recognize(
        {rgb.constBits(), rgb.width(), rgb.height(), 3, static_cast<int>(rgb.bytesPerLine())});
}

std::string recognize(const QImage& image) {
    platform::ocr::Recognizer recognizer;
    return recognize(image, recognizer);
}

std::optional<QImage> renderPage(const platform::pdf::Document& document, int index, int edge) {
    const auto size = document.pageSize(index);
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones.
    if (!size || !(size->width > 0) || !(size->height > 0)) return std::nullopt;
    // Pixels per page unit. A page of 612 x 792 with an edge of 1584 gives 2, and render is then
    // asked for 72 * 2 = 144.
    const double scale = edge / std::max(size->width, size->height);
    auto bitmap = document.render(index, 72 * scale);
    if (!bitmap) return std::nullopt;
    // A page turned by its own rotation comes out the other way round.
    double width = size->width, height = size->height;
    // If that page comes out as 1584 x 1224, the sides are swapped to 792 x 612 so the target is
    // landscape too. Without this the scaling below would squeeze it into a portrait shape.
    if ((bitmap->width > bitmap->height) != (width > height)) std::swap(width, height);
    const QSize target(std::max(1, static_cast<int>(width * scale)),
                       std::max(1, static_cast<int>(height * scale)));
    // The inner QImage only looks at the bitmap's bytes, packed at three per pixel; the copy lets
    // the result outlive the bitmap.
    QImage image = QImage(bitmap->rgb.data(), bitmap->width, bitmap->height, bitmap->width * 3,
                          QImage::Format_RGB888)
                       .copy();
    // Rendering rounds its pixel size; the longer side must be exactly `edge`.
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Recognition comes first, and enough text means that no picture is attached. Otherwise prepare
// decodes the same bytes again under its own size and byte limits, and the little text found is
// returned beside the picture.
Reading readImage(const fs::path& path, const std::string& name) {
    const auto bytes = readPrefix(path, static_cast<std::size_t>(Limits::maxSourceBytes));
    if (!bytes) throw Refusal::unreadable();
    const auto image = shrunk(*bytes, recognitionEdge);
    if (!image) throw Refusal::unreadable();
    std::string text = recognize(*image);
    if (characters(text) >= Limits::minReadableCharacters)
        return {std::move(text), {}, {"Text read from the picture " + std::string(onThisComputer)}};
    auto picture = prepare(*bytes, name);
    if (!picture) throw Refusal::unreadable();
    return {std::move(text),
            {std::move(*picture)},
            {"No readable text: the " + std::string(aiCanDescribe) + " it if you allow"}};
}

namespace {

std::string counted(std::int64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string nonEmptyLines(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "\n" + second;
}

}  // namespace

// Each page takes the first source that suffices: its own text, recognized text, or a picture with
// a marker in the text. Pages that get none of these keep whatever text they have, and those
// without a usable picture are counted for the notes.
Reading readPDF(const fs::path& path, const std::string& name) {
    const auto document = platform::pdf::Document::open(path);
    if (!document) throw Refusal::unreadable();
    if (document->isLocked()) throw Refusal::locked();
    const std::int64_t pageCount = document->pageCount();
    std::vector<std::string> pages;
    Reading reading;
    std::int64_t recognized = 0, leftOut = 0;
    // Shared by all pages, so a recognizer isn't created for each scan.
    platform::ocr::Recognizer recognizer;
    const auto keep = [&](const std::string& text) {
        if (!text.empty()) pages.push_back(text);
    };
    for (std::int64_t index = 0; index < std::min(pageCount, Limits::maxPDFPages); ++index) {
        const std::int64_t n = index + 1;
        const auto raw = document->pageText(static_cast<int>(index));
        // A page whose text cannot be fetched is passed over whole: it adds no text and counts in
        // neither note.
        if (!raw) continue;
        const std::string pageText = trimmed(*raw);
        if (characters(pageText) >= Limits::minReadableCharacters) {
            pages.push_back(pageText);
            continue;
        }
        if (recognized >= Limits::maxRecognizedPages) {
            // A scan past the recognition cap is a picture page left out too.
            ++leftOut;
            keep(pageText);
            continue;
        }
        const auto image = renderPage(*document, static_cast<int>(index), recognitionEdge);
        if (!image) {
            keep(pageText);
            continue;
        }
        // Counts pages sent to recognition, whether or not text was found, since the cap above is
        // meant to bound that work.
        ++recognized;
        const std::string text = recognize(*image, recognizer);
        if (characters(text) >= Limits::minReadableCharacters) {
            pages.push_back(text);
            continue;
        }
        const auto kept = static_cast<std::int64_t>(reading.pictures.size());
        // With no picture slot left, recognized text below the threshold still replaces the page's
        // own text if it is longer, and the page is then not counted as left out.
        if (kept >= Limits::maxPicturesPerFile && characters(text) > characters(pageText)) {
            pages.push_back(text);
            continue;
        }
        const std::string lines = nonEmptyLines(pageText, text);
        if (kept < Limits::maxPicturesPerFile) {
            // prepare works from encoded bytes, which it decodes again at each edge, so the
            // rendered page is first put into a JPEG. The view borrows from encoded, which lives
            // until the call is over.
            const auto encoded = jpeg(*image, pageQuality);
            auto picture =
                encoded ? prepare(std::string_view(reinterpret_cast<const char*>(encoded->data()),
                                                   encoded->size()),
                                  name + " p" + std::to_string(n))
                        : std::nullopt;
            if (picture) {
                reading.pictures.push_back(std::move(*picture));
                // The marker uses the one-based page number, as the picture's name does: page 3
                // gives "[page 3 is a picture]" and a name ending in " p3".
                pages.push_back(lines + (lines.empty() ? "" : "\n") + "[page " + std::to_string(n) +
                                " is a picture]");
                continue;
            }
        }
        // Reached when the picture slots are full or the page could not be made into a picture
        // that fits.
        ++leftOut;
        keep(lines);
    }
    if (pageCount > Limits::maxPDFPages)
        reading.notes.push_back("Read the first " + std::to_string(Limits::maxPDFPages) + " of " +
                                std::to_string(pageCount) + " pages");
    if (recognized > 0)
        reading.notes.push_back(counted(recognized, "page") + " read with text recognition " +
                                std::string(onThisComputer));
    if (leftOut > 0) reading.notes.push_back(counted(leftOut, "picture page") + " left out");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i) reading.text += "\n\n";
        reading.text += pages[i];
    }
    return reading;
}

}  // namespace OrvoUI::Model::FileToText::detail
