#include "Pdf/Pdf.h"

#include <poppler-document.h>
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
    static std::once_flag once;
    std::call_once(
        once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

}  // namespace

struct Document::Impl {
    std::unique_ptr<poppler::document> document;

    // A locked document has no catalogue to ask (poppler crashes on it).
    std::unique_ptr<poppler::page> page(int index) const {
        if (document->is_locked() || index < 0 || index >= document->pages()) return nullptr;
        return std::unique_ptr<poppler::page>(document->create_page(index));
    }
};

Document::Document(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::open(const std::filesystem::path& path) {
    quietPoppler();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.string()));
    if (!document) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->document = std::move(document);
    return std::unique_ptr<Document>(new Document(std::move(impl)));
}

bool Document::isLocked() const {
    return impl_->document->is_locked();
}

int Document::pageCount() const {
    return impl_->document->is_locked() ? 0 : impl_->document->pages();
}

std::optional<std::string> Document::pageText(int index) const {
    const auto page = impl_->page(index);
    if (!page) return std::nullopt;
    const poppler::byte_array utf8 = page->text().to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

std::optional<PageSize> Document::pageSize(int index) const {
    const auto page = impl_->page(index);
    if (!page) return std::nullopt;
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    return PageSize{box.width(), box.height()};
}

std::optional<Bitmap> Document::render(int index, double dpi) const {
    const auto page = impl_->page(index);
    if (!page || !(dpi > 0)) return std::nullopt;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_paper_color(0xffffffff);
    renderer.set_image_format(poppler::image::format_rgb24);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0 ||
        image.format() != poppler::image::format_rgb24)
        return std::nullopt;
    Bitmap bitmap;
    bitmap.width = image.width();
    bitmap.height = image.height();
    const std::size_t row = static_cast<std::size_t>(bitmap.width) * 3;
    bitmap.rgb.resize(row * static_cast<std::size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        std::memcpy(bitmap.rgb.data() + row * static_cast<std::size_t>(y),
                    image.const_data() + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row(),
                    row);
    }
    return bitmap;
}

}  // namespace platform::pdf
