#pragma once
// Helpers for the translation tests: a temporary folder and Protocol Buffers
// encoding for hand-made SentencePiece model files.

#include <unistd.h>
#include "testing/TemporaryFolder.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace OrvoTranslation::testing {

// The shared self-removing folder, named after this module's tests.
struct TemporaryFolder : ::platform::testing::TemporaryFolder {
    TemporaryFolder() : ::platform::testing::TemporaryFolder("orvo-translation") {}
};

using Bytes = std::vector<std::uint8_t>;

inline void varint(Bytes& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes lengthField(int field, const Bytes& payload) {
    Bytes out;
    varint(out, static_cast<std::uint64_t>(field) << 3 | 2);
    varint(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Fields of a piece message: its text, score and type.
inline Bytes text(const std::string& s) {
    return lengthField(1, Bytes(s.begin(), s.end()));
}

inline Bytes score(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return Bytes{2 << 3 | 5, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                 static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

inline Bytes type(std::uint64_t value) {
    Bytes out{3 << 3 | 0};
    varint(out, value);
    return out;
}

// A piece message in the model's top-level field 1.
inline Bytes piece(const Bytes& body) {
    return lengthField(1, body);
}

}  // namespace OrvoTranslation::testing
