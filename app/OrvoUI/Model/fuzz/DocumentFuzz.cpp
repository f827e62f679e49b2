// Feeds arbitrary bytes to the file reader's document readers: the first
// byte picks rich text, a Word zip or an OpenDocument zip. Besides crashes
// and sanitizer reports, it checks what callers rely on: the text is
// well-formed UTF-8 and holds a marker for every picture it returns.

#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "Text/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace detail = OrvoUI::Model::FileToText::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::optional<detail::DocumentParts> parts;
    switch (data[0] % 3) {
        case 0:
            parts = detail::readRtf(bytes, [](std::string_view) { return std::string("x"); });
            break;
        case 1:
            parts = detail::readOfficeText(bytes, false);
            break;
        default:
            parts = detail::readOfficeText(bytes, true);
    }
    if (!parts) return 0;
    if (!platform::text::isValidUtf8(parts->text)) {
        std::fprintf(stderr, "document text is not UTF-8\n");
        std::abort();
    }
    const std::string last = "[image " + std::to_string(parts->pictures.size()) + "]";
    if (!parts->pictures.empty() && parts->text.find(last) == std::string::npos) {
        std::fprintf(stderr, "a picture without its marker\n");
        std::abort();
    }
    return 0;
}
