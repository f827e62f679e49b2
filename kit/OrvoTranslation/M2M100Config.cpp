/*
 * Turns a model's config.json into an M2M100Config, or throws if a value is missing, has the wrong
 * type or does not fit the others. parse reads the fields one by one through integer and member,
 * then checks the rules that span several fields. Every rejection there ends in refuse, so callers
 * see one kind of error with the reason in it.
 */
#include "OrvoTranslation/M2M100Config.h"

#include "Files/Files.h"
#include "OrvoTranslation/M2M100Error.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string>

namespace OrvoTranslation {
namespace {

// Never returns, which lets callers use a value right after the check that guards it.
[[noreturn]] void refuse(const std::string& reason) {
    throw M2M100Error::badFile("config.json (" + reason + ")");
}

// The result points into object, which must outlive it.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) refuse(std::string("missing \"") + key + "\"");
    return *found;
}

// Sizes and ids reach 32-bit tensor indices: each must fit one, and sizes
// must be positive for the network to exist at all.
std::int64_t integer(const nlohmann::json& object, const char* key, std::int64_t least) {
    const auto& value = member(object, key);
    if (!value.is_number_integer()) refuse(std::string("\"") + key + "\" is not an integer");
    // The parser stores non-negative integers as unsigned. Those above the signed 64-bit maximum
    // are capped before the cast, since they could otherwise turn negative; the cap is still far
    // over the 32-bit limit, so they are refused below.
    const bool isSigned = value.is_number_unsigned() == false;
    const std::int64_t number =
        isSigned ? value.get<std::int64_t>()
                 : static_cast<std::int64_t>(std::min<std::uint64_t>(
                       value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    if (number < least || number > std::numeric_limits<std::int32_t>::max()) {
        refuse(std::string("\"") + key + "\" is out of range");
    }
    return number;
}

}  // namespace

M2M100Config M2M100Config::parse(std::string_view json) {
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception&) {
        refuse("not JSON");
    }
    if (!object.is_object()) refuse("not an object");
    M2M100Config config;
    config.dModel = integer(object, "d_model", 1);
    // Zero layers are accepted, unlike zero heads or widths.
    config.encoderLayers = integer(object, "encoder_layers", 0);
    config.decoderLayers = integer(object, "decoder_layers", 0);
    config.encoderAttentionHeads = integer(object, "encoder_attention_heads", 1);
    config.decoderAttentionHeads = integer(object, "decoder_attention_heads", 1);
    config.encoderFfnDim = integer(object, "encoder_ffn_dim", 1);
    config.decoderFfnDim = integer(object, "decoder_ffn_dim", 1);
    config.vocabSize = integer(object, "vocab_size", 1);
    config.maxPositionEmbeddings = integer(object, "max_position_embeddings", 0);
    const auto& scale = member(object, "scale_embedding");
    if (!scale.is_boolean()) refuse("\"scale_embedding\" is not a boolean");
    config.scaleEmbedding = scale.get<bool>();
    config.padTokenId = integer(object, "pad_token_id", 0);
    config.eosTokenId = integer(object, "eos_token_id", 0);
    config.decoderStartTokenId = integer(object, "decoder_start_token_id", 0);
    // Each head takes an equal share of d_model: 1024 with 16 heads passes, 1000 leaves 8 over and
    // is refused. The minimum of 1 read above keeps the divisor from being zero.
    if (config.dModel % config.encoderAttentionHeads != 0 ||
        config.dModel % config.decoderAttentionHeads != 0) {
        refuse("attention heads do not divide \"d_model\"");
    }
    for (const auto& [key, id] :
         {std::pair{"pad_token_id", config.padTokenId},
          std::pair{"eos_token_id", config.eosTokenId},
          std::pair{"decoder_start_token_id", config.decoderStartTokenId}}) {
        // Ids count from 0, so with a vocabulary of 100 the last valid one is 99.
        if (id >= config.vocabSize) refuse(std::string("\"") + key + "\" is out of range");
    }
    // The position table has max_position_embeddings + 2 rows; the padding
    // row must be one of them.
    if (config.padTokenId > config.maxPositionEmbeddings + 1)
        refuse("\"pad_token_id\" is out of range");
    return config;
}

// Errors from reading the file are not caught here; only the content goes through the checks of
// parse.
M2M100Config M2M100Config::load(const std::filesystem::path& directory) {
    return parse(platform::files::readFile(directory / "config.json"));
}

}  // namespace OrvoTranslation
