/*
 * Makes test input at run time, so that no binary samples have to be stored. Pictures are drawn as
 * QImage, then either encoded to bytes in memory or painted onto PDF pages; Word documents are
 * assembled as XML strings and packed by the same zip writer that tests can call directly. The
 * last two functions work on the reader's side, turning a thrown refusal into a value and picture
 * bytes back into pixels. No state is kept between calls, and the noise is seeded, so equal
 * arguments give equal noise. Qt needs a QGuiApplication to exist before any text is drawn.
 */
#include "Fixtures.h"

#include <libheif/heif.h>
#include <zip.h>

#include <QBuffer>
#include <QFont>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <random>
#include <stdexcept>

namespace fixtures {

QImage textPicture(const std::vector<std::string>& lines, int width, int height, int pixelSize) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    // Sized in pixels rather than points, so the height of the letters doesn't depend on the
    // resolution Qt assumes for the image.
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, not the top of the line. With 40 pixel letters the baselines
    // lie at 80, 160, 240 and so on; whatever passes the right or bottom edge is cut off without
    // an error, so the caller must choose a large enough picture.
    int y = pixelSize * 2;
    for (const auto& line : lines) {
        painter.drawText(pixelSize, y, QString::fromStdString(line));
        y += pixelSize * 2;
    }
    return image;
}

QImage noisePicture(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        // RGB32 stores each pixel as one 32-bit QRgb, which is what lets a row be written as an
        // array.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One draw supplies all three colours, a byte each, and the top byte goes unused.
            const auto v = static_cast<int>(random());
            row[x] = qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
        }
    }
    return image;
}

std::string encoded(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the encoder's own default in place.
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) throw std::runtime_error("fixture: cannot encode");
    return bytes.toStdString();
}

std::string jpegWithOrientation(const QImage& image, int orientation) {
    const std::string jpeg = encoded(image, "jpeg", 90);
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, Orientation (0x0112).
    std::string exif(
        "\xFF\xE1\x00\x22"
        "Exif\0\0"
        "MM\x00\x2A\x00\x00\x00\x08"
        "\x00\x01"
        "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
        "\x00\x00\x00\x00",
        36);
    // The offset is 29: marker and length (4), "Exif" with its two zeros (6), TIFF header (8),
    // entry count (2), then byte 9 of the entry, the low half of its big-endian 16-bit value. Only
    // the tag changes; the pixels stay as they were drawn.
    exif[4 + 6 + 8 + 2 + 9] = static_cast<char>(orientation);
    // The segment goes right after the two-byte start marker. Its length field, 0x22 or 34, counts
    // itself and the data but not the two marker bytes, hence 36 bytes in all.
    return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

std::string heic(const QImage& source) {
    // Three bytes a pixel, the same layout as the interleaved RGB plane the rows are copied into.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    // libheif can be built without an HEVC encoder, and the pointer then stays null. Throwing
    // names the cause instead of leaving a confusing failure in the reader's test.
    if (!encoder) throw std::runtime_error("fixture: no HEVC encoder");
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* picture = nullptr;
    heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                      heif_chroma_interleaved_RGB, &picture);
    heif_image_add_plane(picture, heif_channel_interleaved, image.width(), image.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    // Copied row by row because both sides may pad their rows: a QImage row is aligned to 4 bytes,
    // so 5 pixels fill 15 bytes but take up 16, and libheif reports its own stride.
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width() * 3, plane + y * stride);
    heif_context_encode_image(context, picture, encoder, nullptr, nullptr);
    std::string out;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // libheif takes a plain function pointer, so the lambda can't capture anything; the output
    // string reaches it through the userdata pointer given to heif_context_write.
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<std::string*>(userdata)->append(static_cast<const char*>(data), size);
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(context, &writer, &out);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

void picturePdf(const std::filesystem::path& path, const std::vector<QImage>& pages) {
    QPdfWriter writer(QString::fromStdString(path.string()));
    // Page size and resolution are set before the painter starts, so that they hold for the first
    // page too. A full A4 sheet at 150 dpi is about 1240 by 1754 pixels.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter painter(&writer);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The writer starts out on its first page, so a call for the first picture would leave a
        // blank page in front.
        if (i) writer.newPage();
        const QRect area(0, 0, painter.device()->width(), painter.device()->height());
        // The picture is stretched to the paintable area whatever its proportions; one shaped like
        // A4 keeps its letters nearly undistorted.
        painter.drawImage(area, pages[i]);
    }
    painter.end();
}

void zipFile(const std::filesystem::path& path,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    // ZIP_TRUNCATE drops whatever an existing file at this path held, so the archive has just the
    // entries given.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("fixture: cannot make a zip");
    for (const auto& [name, bytes] : entries) {
        // The 0 leaves the buffer with the caller. libzip reads it only when the archive is
        // closed, so the entries must stay alive until then; they do, because the loop binds
        // references into the caller's vector and makes no copies.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("fixture: cannot add to a zip");
    }
    if (zip_close(archive) != 0) throw std::runtime_error("fixture: cannot write a zip");
}

void docx(const std::filesystem::path& path, const std::vector<std::string>& paragraphs,
          const std::vector<std::string>& pictures, const std::string& extraBody) {
    std::string body;
    for (const auto& paragraph : paragraphs) {
        // "@2" becomes a drawing that refers to rId2, the id the second picture gets below. A
        // number without a matching picture would leave a reference to nothing.
        if (paragraph.starts_with('@')) {
            body +=
                "<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic>"
                "<pic:blipFill><a:blip r:embed=\"rId" +
                paragraph.substr(1) +
                "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"
                "</w:drawing></w:r></w:p>";
        } else {
            // The text goes into the XML as it is, so a caller must write & and < as entities. The
            // same goes for extraBody, which is raw markup placed after the last paragraph.
            body += "<w:p><w:r><w:t xml:space=\"preserve\">" + paragraph + "</w:t></w:r></w:p>";
        }
    }
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<w:body>" +
        body + extraBody + "</w:body></w:document>";
    std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<std::pair<std::string, std::string>> entries = {{"[Content_Types].xml", "<Types/>"},
                                                                {"word/document.xml", document}};
    // Ids and file names count from 1: pictures[0] is rId1 and word/media/image1.png. The name
    // ends in .png whatever the bytes are.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"image\" Target=\"media/image" + n +
                ".png\"/>";
        entries.emplace_back("word/media/image" + n + ".png", pictures[i]);
    }
    entries.emplace_back("word/_rels/document.xml.rels", rels + "</Relationships>");
    zipFile(path, entries);
}

std::optional<OrvoUI::Model::FileToText::Refusal> refusalOf(const std::filesystem::path& path) {
    try {
        // Only a Refusal is turned into a value; any other exception goes on to the test and fails
        // it there.
        OrvoUI::Model::FileToText::read(path);
    } catch (const OrvoUI::Model::FileToText::Refusal& refusal) {
        return refusal;
    }
    return std::nullopt;
}

QImage decoded(const std::vector<std::uint8_t>& bytes) {
    // The format is detected from the bytes, and the image is null when they can't be decoded,
    // which is what callers check.
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace fixtures
