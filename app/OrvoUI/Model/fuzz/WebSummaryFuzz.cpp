// Feeds arbitrary bytes to the web summary tokenizer and sanitizer. The first
// byte picks the page version and whether a citation is required; the rest is
// the page. Besides crashes and sanitizer reports, it checks what callers rely
// on: an accepted page reads the same when it is sanitized again, and it
// fits the limit of its version.

#include "OrvoUI/Model/HTMLTokens.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace OrvoUI::Model;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::int64_t version = (data[0] & 1) ? 2 : 1;
    const bool requireCitation = (data[0] & 2) != 0;
    const std::string_view html(reinterpret_cast<const char*>(data + 1), size - 1);

    HTMLTokens tokens(html);
    std::size_t count = 0;
    while (tokens.next()) {
        if (++count > html.size() + 1) {
            std::fprintf(stderr, "tokenizer produced more tokens than input characters\n");
            std::abort();
        }
    }

    static const std::unordered_set<std::string> lines = {"L1", "L2", "a"};
    const auto once = WebSummarySanitizer::sanitize(html, lines, version, requireCitation);
    if (!once) return 0;
    const std::size_t limit =
        version >= 2 ? WebSummarySanitizer::maxBytes2 : WebSummarySanitizer::maxBytes;
    if (once->html.size() > limit) {
        std::fprintf(stderr, "accepted page exceeds its limit\n");
        std::abort();
    }
    const auto twice = WebSummarySanitizer::sanitize(once->html, lines, version, requireCitation);
    if (!twice || *twice != *once) {
        std::fprintf(stderr, "sanitizing twice changed the page\nonce:  %s\ntwice: %s\n",
                     once->html.c_str(), twice ? twice->html.c_str() : "(rejected)");
        std::abort();
    }
    return 0;
}
