// Feeds arbitrary bytes to the file reader's text decoding and markup
// stripping, as a file's first bytes. The first byte says whether the file
// was cut. Besides crashes and sanitizer reports, it checks what callers rely
// on: decoded text is well-formed UTF-8, and stripping keeps it so.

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
    const bool cut = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto text = detail::decode(bytes, cut);
    if (!text) return 0;
    if (!platform::text::isValidUtf8(*text)) {
        std::fprintf(stderr, "decoded text is not UTF-8\n");
        std::abort();
    }
    if (!platform::text::isValidUtf8(detail::stripMarkup(*text))) {
        std::fprintf(stderr, "stripped text is not UTF-8\n");
        std::abort();
    }
    return 0;
}
