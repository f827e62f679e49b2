#pragma once
// The translation network's dimensions and special ids, read from the base
// folder's "config.json". Every key is required.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace OrvoTranslation {

struct M2M100Config {
    std::int64_t dModel = 0;
    std::int64_t encoderLayers = 0;
    std::int64_t decoderLayers = 0;
    std::int64_t encoderAttentionHeads = 0;
    std::int64_t decoderAttentionHeads = 0;
    std::int64_t encoderFfnDim = 0;
    std::int64_t decoderFfnDim = 0;
    std::int64_t vocabSize = 0;
    std::int64_t maxPositionEmbeddings = 0;
    bool scaleEmbedding = false;
    std::int64_t padTokenId = 0;
    std::int64_t eosTokenId = 0;
    std::int64_t decoderStartTokenId = 0;

    // Reads "config.json" from the folder. A file that cannot be read throws
    // platform::files::FileError; anything else wrong throws
    // M2M100Error::badFile naming the file and the key.
    static M2M100Config load(const std::filesystem::path& directory);
    // The same for the file's bytes.
    static M2M100Config parse(std::string_view json);

    friend bool operator==(const M2M100Config&, const M2M100Config&) = default;
};

}  // namespace OrvoTranslation
