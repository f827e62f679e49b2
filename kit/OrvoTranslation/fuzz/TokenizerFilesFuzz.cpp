// Feeds arbitrary bytes to the readers of the translation model's tokenizer
// files. The first byte picks the vocabulary reader (even) or the piece score
// reader (odd); the rest is the file. Besides crashes and sanitizer reports,
// it checks what the tokenizer relies on: the score reader fails only with
// the model error, and text segmented with the scores it read covers the
// normalised text exactly.

#include "OrvoTranslation/M2M100Error.h"
#include "OrvoTranslation/M2M100Tokenizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace OrvoTranslation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        const auto vocab = M2M100Tokenizer::parseVocab(bytes);
        // The tokenizer takes ids that the network's 32-bit inputs can hold.
        const bool inRange = vocab && std::all_of(vocab->begin(), vocab->end(), [](const auto& e) {
                                 return e.second >= 0 && e.second < (std::int64_t{1} << 31) - 1;
                             });
        if (inRange) {
            const M2M100Tokenizer tokenizer(*vocab, {}, {"__en__"});
            for (const auto& [key, id] : *vocab) (void)tokenizer.decode({id});
        }
        return 0;
    }
    M2M100Tokenizer::Scores scores;
    try {
        scores = M2M100Tokenizer::parseScores({data + 1, size - 1});
    } catch (const M2M100Error&) {
        return 0;
    }
    const M2M100Tokenizer tokenizer({}, std::move(scores), {});
    // The file's own bytes, kept short: segmentation is quadratic by design.
    const std::string normalized = M2M100Tokenizer::normalize(bytes.substr(0, 256));
    std::u32string joined;
    for (const auto& piece : tokenizer.bpe(normalized)) {
        if (piece.empty()) {
            std::fprintf(stderr, "segmentation produced an empty piece\n");
            std::abort();
        }
        joined += piece;
    }
    if (M2M100Tokenizer::pieceText(joined) != normalized) {
        std::fprintf(stderr, "pieces do not cover the normalised text\n");
        std::abort();
    }
    return 0;
}
