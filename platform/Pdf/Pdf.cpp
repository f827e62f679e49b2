/*
 * Wraps poppler behind Document, which opens a PDF from a file or from bytes and gives out text,
 * words, metadata, fonts, page sizes and RGB bitmaps. Page methods go through Impl::page, which
 * returns null for a locked document or a bad index, and turn that into nullopt; the
 * whole-document methods test the lock themselves. A failed open returns null, but a locked
 * document still opens, so isLocked tells it from one without pages.
 */
#include "Pdf/Pdf.h"

#include <poppler-document.h>
#include <poppler-font.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>
#include <mutex>

namespace platform::pdf {

namespace {

// Poppler reports every oddity of a damaged file on stderr; the caller
// learns what matters from the results.
void quietPoppler() {
    // The error function is process-wide, so it is set once, even when several threads open
    // documents together.
    static std::once_flag once;
    std::call_once(
        once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::string utf8Of(const poppler::ustring& text) {
    const poppler::byte_array bytes = text.to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

struct Document::Impl {
    explicit Impl(std::unique_ptr<poppler::document> loaded) : document(std::move(loaded)) {}

    std::unique_ptr<poppler::document> document;

    // A locked document has no catalogue to ask (poppler crashes on it).
    std::unique_ptr<poppler::page> page(int index) const {
        // The lock test comes first so that pages() is not reached on a locked document. Valid
        // indexes run from 0 to pages() - 1.
        if (document->is_locked() || index < 0 || index >= document->pages()) return nullptr;
        // create_page hands over ownership and may return null, so callers test the result even
        // for a valid index.
        return std::unique_ptr<poppler::page>(document->create_page(index));
    }
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
Document::~Document() = default;

std::unique_ptr<Document> Document::open(const std::filesystem::path& path) {
    quietPoppler();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.string()));
    if (!document) return nullptr;
    return std::unique_ptr<Document>(new Document(std::make_unique<Impl>(std::move(document))));
}

std::unique_ptr<Document> Document::openData(std::string_view bytes) {
    quietPoppler();
    // The document takes the buffer over and keeps it as long as it lives.
    poppler::byte_array data(bytes.begin(), bytes.end());
    std::unique_ptr<poppler::document> document(poppler::document::load_from_data(&data));
    if (!document) return nullptr;
    return std::unique_ptr<Document>(new Document(std::make_unique<Impl>(std::move(document))));
}

bool Document::isLocked() const {
    return impl_->document->is_locked();
}

int Document::pageCount() const {
    return impl_->document->is_locked() ? 0 : impl_->document->pages();
}

std::optional<std::string> Document::pageText(int index) const {
    const auto page = impl_->page(index);
    // A page without text gives an empty string; nullopt means there was no page to read.
    if (!page) return std::nullopt;
    const poppler::byte_array utf8 = page->text().to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

std::optional<std::vector<Word>> Document::pageWords(int index) const {
    const auto page = impl_->page(index);
    if (!page) return std::nullopt;
    std::vector<Word> words;
    for (const poppler::text_box& box : page->text_list()) {
        const poppler::rectf r = box.bbox();
        words.push_back({utf8Of(box.text()), {r.x(), r.y(), r.width(), r.height()}});
    }
    return words;
}

std::map<std::string, std::string> Document::info() const {
    std::map<std::string, std::string> entries;
    if (impl_->document->is_locked()) return entries;
    for (const std::string& key : impl_->document->info_keys())
        entries[key] = utf8Of(impl_->document->info_key(key));
    return entries;
}

std::vector<FontInfo> Document::fonts() const {
    std::vector<FontInfo> fonts;
    if (impl_->document->is_locked()) return fonts;
    for (const poppler::font_info& font : impl_->document->fonts())
        fonts.push_back({font.name(), font.is_embedded()});
    return fonts;
}

std::optional<PageSize> Document::pageSize(int index) const {
    const auto page = impl_->page(index);
    if (!page) return std::nullopt;
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    return PageSize{box.width(), box.height()};
}

std::optional<Bitmap> Document::render(int index, double dpi) const {
    const auto page = impl_->page(index);
    // Written as !(dpi > 0) so that NaN is refused along with zero and negative values.
    if (!page || !(dpi > 0)) return std::nullopt;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_paper_color(0xffffffff);
    renderer.set_image_format(poppler::image::format_rgb24);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    // A failed rendering shows up as an invalid image. The format is tested too because the copy
    // below counts on three bytes a pixel.
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0 ||
        image.format() != poppler::image::format_rgb24)
        return std::nullopt;
    Bitmap bitmap;
    bitmap.width = image.width();
    bitmap.height = image.height();
    // Widened before multiplying, so that the byte count of a large picture does not overflow int.
    const std::size_t row = static_cast<std::size_t>(bitmap.width) * 3;
    bitmap.rgb.resize(row * static_cast<std::size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        // Source rows may be padded, so they are stepped by bytes_per_row while just the pixels
        // are copied: a width of 101 takes 303 bytes a row, wherever the next row starts. The
        // bitmap's own rows end up packed.
        std::memcpy(bitmap.rgb.data() + row * static_cast<std::size_t>(y),
                    image.const_data() + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row(),
                    row);
    }
    return bitmap;
}

}  // namespace platform::pdf
