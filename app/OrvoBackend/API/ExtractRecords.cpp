/*
 * Builds the picture request from JPEG bytes and maps the request and its response to and from
 * JSON.
 */
#include "OrvoBackend/API/ExtractRecords.h"

#include "OrvoBackend/API/WireJSON.h"

#include "Crypto/Crypto.h"
#include "Text/Text.h"

namespace OrvoBackend::API {

ExtractRequest ExtractRequest::fromJPEG(std::span<const std::uint8_t> jpeg,
                                        std::optional<std::string> name,
                                        std::optional<std::string> languageHint) {
    ExtractRequest request;
    // Base64 makes 4 characters of every 3 bytes and the prefix adds 23: 254,982 bytes give
    // 339,976 + 23 = 339,999 characters. The size is not checked here, so keeping to
    // maxImageCharacters is up to the caller.
    request.image = "data:image/jpeg;base64," + platform::crypto::base64(jpeg);
    // The limit counts graphemes, so the cut name can be longer than 200 bytes.
    if (name) request.name = platform::text::graphemePrefix(*name, 200);
    request.languageHint = std::move(languageHint);
    return request;
}

ExtractRequest ExtractRequest::read(const Reader& r) {
    return {r.required<std::string>("image"), r.optional<std::string>("name"),
            r.optional<std::string>("language_hint")};
}

Json ExtractRequest::toJSON() const {
    return Writer()
        .put("image", image)
        .putIfPresent("name", name)
        .putIfPresent("language_hint", languageHint)
        .take();
}

ExtractResponse::Extraction ExtractResponse::Extraction::read(const Reader& r) {
    // A missing flag stays none, distinct from false.
    return {r.required<std::string>("kind"), r.required<std::string>("text"),
            r.optional<bool>("has_readable_text")};
}

ExtractResponse ExtractResponse::read(const Reader& r) {
    return {r.required<Extraction>("extraction"), r.required<LLMUsage>("usage")};
}

}  // namespace OrvoBackend::API
