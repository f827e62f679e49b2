#pragma once
// Picture extraction: a JPEG sent as a data URL, and what the service read
// from it.

#include "OrvoBackend/API/SharedRecords.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace OrvoBackend::API {

struct ExtractRequest {
    std::string image;  // "data:image/jpeg;base64," and the base64 of the bytes
    std::optional<std::string> name;
    std::optional<std::string> languageHint;  // free text here, not a LanguageHint

    // The largest image text the extraction sends, its prefix included: a
    // JPEG of 254,982 bytes at most.
    static constexpr std::size_t maxImageCharacters = 340000;

    // Never fails; the name is cut to its first 200 user-perceived characters.
    static ExtractRequest fromJPEG(std::span<const std::uint8_t> jpeg,
                                   std::optional<std::string> name = std::nullopt,
                                   std::optional<std::string> languageHint = std::nullopt);

    static ExtractRequest read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const ExtractRequest&) const = default;
};

struct ExtractResponse {
    struct Extraction {
        std::string kind;  // the service's short label of what the picture is
        std::string text;
        std::optional<bool> hasReadableText;

        static Extraction read(const Reader& reader);
        bool operator==(const Extraction&) const = default;
    };

    Extraction extraction;
    LLMUsage usage;

    static ExtractResponse read(const Reader& reader);
    bool operator==(const ExtractResponse&) const = default;
};

}  // namespace OrvoBackend::API
