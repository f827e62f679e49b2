#pragma once
// What both on-device translation engines share: the load state they
// report, one item of a batch and the error of a failed item or batch.
// The helper-process engine names them as its own nested types.

#include "Error/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Orvo {

enum class LocalTranslationState { notLoaded, loading, ready, failed };

struct LocalTranslationItem {
    std::string text;
    std::string source;  // language code of the text, as the model knows it ("en")
    std::string target;  // language code to translate into

    friend bool operator==(const LocalTranslationItem&, const LocalTranslationItem&) = default;
};

class LocalTranslationError : public platform::Error {
  public:
    enum class Kind { failed, rejected, missingConfiguration, invalidResponse };

    // `code`: the translation process's exit status, or -1 when none applies.
    static LocalTranslationError failed(std::int32_t code);
    static LocalTranslationError rejected(const std::string& reason);
    static LocalTranslationError missingConfiguration();
    static LocalTranslationError invalidResponse();

    Kind kind() const { return kind_; }
    std::int32_t code() const { return code_; }
    const std::string& reason() const { return reason_; }

    friend bool operator==(const LocalTranslationError& a, const LocalTranslationError& b) {
        return a.kind_ == b.kind_ && a.code_ == b.code_ && a.reason_ == b.reason_;
    }

  private:
    LocalTranslationError(Kind kind, std::int32_t code, std::string reason,
                          const std::string& description)
        : platform::Error(description), kind_(kind), code_(code), reason_(std::move(reason)) {}

    Kind kind_;
    std::int32_t code_;
    std::string reason_;
};

}  // namespace Orvo

template <>
struct std::hash<Orvo::LocalTranslationItem> {
    std::size_t operator()(const Orvo::LocalTranslationItem& item) const noexcept {
        const std::hash<std::string> h;
        std::size_t seed = h(item.text);
        for (const auto* part : {&item.source, &item.target}) {
            seed ^= h(*part) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        }
        return seed;
    }
};
