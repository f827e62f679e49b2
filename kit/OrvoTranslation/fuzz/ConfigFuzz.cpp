// Feeds arbitrary bytes to the reader of the translation network's
// "config.json". Besides crashes and sanitizer reports, it checks what the
// network relies on: a configuration is refused only with the model error,
// and an accepted one has positive sizes, heads that divide the width, and
// special ids inside the vocabulary and the position table.

#include "OrvoTranslation/M2M100Config.h"
#include "OrvoTranslation/M2M100Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace OrvoTranslation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    M2M100Config config;
    try {
        config = M2M100Config::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const M2M100Error&) {
        return 0;
    }
    const bool sound =
        config.dModel > 0 && config.vocabSize > 0 && config.encoderAttentionHeads > 0 &&
        config.decoderAttentionHeads > 0 && config.dModel % config.encoderAttentionHeads == 0 &&
        config.dModel % config.decoderAttentionHeads == 0 && config.padTokenId >= 0 &&
        config.padTokenId < config.vocabSize && config.eosTokenId >= 0 &&
        config.eosTokenId < config.vocabSize && config.decoderStartTokenId >= 0 &&
        config.decoderStartTokenId < config.vocabSize &&
        config.padTokenId <= config.maxPositionEmbeddings + 1;
    if (!sound) {
        std::fprintf(stderr, "accepted a configuration the network cannot use\n");
        std::abort();
    }
    return 0;
}
