/*
 * Wraps libsodium for hashing, signature checks, text encodings and random data. The one-shot
 * digests and both file functions are built on the incremental classes: a file is opened, read
 * block by block into an update() call, and concluded by finish() or verify(), each usable once
 * per object. Failures of the library or of file access throw CryptoError, while a signature that
 * does not match or has the wrong length is an ordinary false.
 */
#include "Crypto/Crypto.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform::crypto {
namespace {

// The static runs sodium_init() once, even with several threads arriving together. It returns 1
// when the library was already initialised, hence >= 0. A failure is remembered, so later calls
// throw too.
void ensureInitialised() {
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw CryptoError("libsodium could not be initialised");
}

// The classes hold libsodium's state as raw bytes and cast to it, so their buffers must be at
// least as large as the real structures.
static_assert(sizeof(crypto_hash_sha256_state) <= 512, "state buffer too small");
static_assert(sizeof(crypto_sign_state) <= 256, "signature state buffer too small");

// Opens a file for a streamed read; throws CryptoError naming `purpose`.
int openForReading(const std::filesystem::path& path, const char* purpose) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw CryptoError(std::string("cannot open file for ") + purpose + ": " +
                          std::strerror(errno));
    }
    return fd;
}

// Passes the file's bytes to `consume` in blocks of `blockBytes`, then
// closes it.
template <class Consume>
void streamFile(int fd, std::size_t blockBytes, const char* purpose, Consume&& consume) {
    std::vector<std::uint8_t> buffer(blockBytes);
    for (;;) {
        // A read may return fewer bytes than asked for, so only the first n are passed on.
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            // Saved first because close() may change errno.
            const int err = errno;
            ::close(fd);
            throw CryptoError(std::string("cannot read file for ") + purpose + ": " +
                              std::strerror(err));
        }
        // Zero means end of file. An empty file never reaches consume, and its result is that of
        // the empty message.
        if (n == 0) break;
        consume(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
}

}  // namespace

Sha256::Sha256() {
    ensureInitialised();
    crypto_hash_sha256_init(reinterpret_cast<crypto_hash_sha256_state*>(state_));
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
    crypto_hash_sha256_update(reinterpret_cast<crypto_hash_sha256_state*>(state_), bytes.data(),
                              bytes.size());
}

void Sha256::update(std::string_view bytes) {
    update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Sha256Digest Sha256::finish() {
    if (finished_) throw CryptoError("SHA-256 digest finished twice");
    finished_ = true;
    Sha256Digest out{};
    crypto_hash_sha256_final(reinterpret_cast<crypto_hash_sha256_state*>(state_), out.data());
    return out;
}

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
    Sha256 h;
    h.update(bytes);
    return h.finish();
}

Sha256Digest sha256(std::string_view bytes) {
    Sha256 h;
    h.update(bytes);
    return h.finish();
}

Sha256Digest sha256File(const std::filesystem::path& path) {
    const int fd = openForReading(path, "hashing");
    Sha256 h;
    streamFile(fd, 1 << 20, "hashing",
               [&](std::span<const std::uint8_t> bytes) { h.update(bytes); });
    return h.finish();
}

Ed25519phVerifier::Ed25519phVerifier() {
    ensureInitialised();
    crypto_sign_init(reinterpret_cast<crypto_sign_state*>(state_));
}

void Ed25519phVerifier::update(std::span<const std::uint8_t> bytes) {
    // An empty span may carry a null pointer, and it adds nothing to the message anyway.
    if (bytes.empty()) return;
    crypto_sign_update(reinterpret_cast<crypto_sign_state*>(state_), bytes.data(), bytes.size());
}

bool Ed25519phVerifier::verify(std::span<const std::uint8_t> signature,
                               std::span<const std::uint8_t> publicKey) {
    if (finished_) throw CryptoError("Ed25519ph check finished twice");
    // Set before the length check, so a signature of the wrong length uses up the verifier as
    // well.
    finished_ = true;
    // libsodium takes bare pointers and reads 64 and 32 bytes from them, so shorter input must be
    // turned away here.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    return crypto_sign_final_verify(reinterpret_cast<crypto_sign_state*>(state_), signature.data(),
                                    publicKey.data()) == 0;
}

bool ed25519phVerifyFile(const std::filesystem::path& path, std::span<const std::uint8_t> signature,
                         std::span<const std::uint8_t> publicKey) {
    const int fd = openForReading(path, "a signature check");
    Ed25519phVerifier verifier;
    streamFile(fd, 64 << 10, "a signature check",
               [&](std::span<const std::uint8_t> bytes) { verifier.update(bytes); });
    return verifier.verify(signature, publicKey);
}

std::string base64(std::span<const std::uint8_t> bytes) {
    // The length includes a terminating NUL: 3 bytes need 4 characters plus 1, so 5.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating NUL libsodium writes
    return out;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
    // An upper bound, cut to the real length below: "Zg==" reserves 4 / 4 * 3 + 3 = 6 bytes and
    // decodes to 1.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // The null argument is the list of characters to ignore, so white space is not skipped.
    // Decoding must also stop exactly at the end of the text, which rules out trailing characters.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    // libsodium accepts a final group with stray low bits; only the canonical
    // text of the bytes counts.
    if (base64(bytes) != text) return std::nullopt;
    return bytes;
}

bool ed25519Verify(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> publicKey) {
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        return false;
    }
    ensureInitialised();
    static const unsigned char nothing = 0;
    // An empty span may hold a null pointer, so a valid address is passed along with the length 0.
    const unsigned char* bytes = message.empty() ? &nothing : message.data();
    return crypto_sign_verify_detached(signature.data(), bytes, message.size(), publicKey.data()) ==
           0;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // High half first: 0xAB becomes "ab".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

std::vector<std::uint8_t> randomBytes(std::size_t count) {
    ensureInitialised();
    std::vector<std::uint8_t> out(count);
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string randomUUID() {
    auto bytes = randomBytes(16);
    // The upper half of byte 6 becomes the version, 4, and the top two bits of byte 8 become
    // binary 10, the variant. For example 0xAB turns into 0x4B and 0xFF into 0xBF; the other 122
    // bits stay random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    // 16 bytes give 32 digits, cut 8-4-4-4-12; four hyphens bring the text to 36 characters.
    const std::string digits = hex(bytes);
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
           digits.substr(16, 4) + "-" + digits.substr(20, 12);
}

}  // namespace platform::crypto
