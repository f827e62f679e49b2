#pragma once
// SHA-256 digests, Ed25519 signature checks and secure random bytes
// (libsodium underneath).

#include "Error/Error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

class CryptoError : public Error {
  public:
    using Error::Error;
};

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
Sha256Digest sha256(std::string_view bytes);

// Streams the file in blocks; throws CryptoError when it cannot be read, so a
// digest that could not be computed never passes for a match.
Sha256Digest sha256File(const std::filesystem::path& path);

// Incremental digest for data that arrives in pieces.
class Sha256 {
  public:
    Sha256();
    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes);
    Sha256Digest finish();

  private:
    alignas(64) unsigned char state_[512];
    bool finished_ = false;
};

std::string hex(std::span<const std::uint8_t> bytes);

// Whether `signature` (64 bytes) is a valid Ed25519 signature of `message` by
// the raw 32-byte `publicKey`. A signature or key of another length, or a key
// that is not a usable curve point, is false: nothing of the caller's input
// can make it throw.
bool ed25519Verify(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> publicKey);

// Ed25519ph (RFC 8032's pre-hashed variant) of a message fed in pieces, so a
// file of any size is checked in constant memory. Like ed25519Verify, a
// signature or key of another length is false, never an exception.
class Ed25519phVerifier {
  public:
    Ed25519phVerifier();
    void update(std::span<const std::uint8_t> bytes);
    // Once only; a second call is a CryptoError.
    bool verify(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> publicKey);

  private:
    alignas(64) unsigned char state_[256];
    bool finished_ = false;
};

// The file at `path` streamed through Ed25519phVerifier in 64 KiB blocks.
// Throws CryptoError when it cannot be read.
bool ed25519phVerifyFile(const std::filesystem::path& path, std::span<const std::uint8_t> signature,
                         std::span<const std::uint8_t> publicKey);

// Standard base64 (RFC 4648 alphabet, with padding, no line breaks).
std::string base64(std::span<const std::uint8_t> bytes);
// Strict: none for anything but canonical standard base64 (wrong alphabet,
// missing padding, white space, trailing bits set).
std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text);

std::vector<std::uint8_t> randomBytes(std::size_t count);

// A random version-4 UUID, lower-case hex with hyphens (36 characters).
std::string randomUUID();

}  // namespace platform::crypto
