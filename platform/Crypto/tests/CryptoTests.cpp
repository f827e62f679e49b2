/*
 * Checks the crypto wrappers against published vectors, against signatures made directly with
 * libsodium, and against inputs altered in one respect at a time. Digests and pre-hashed
 * signatures are also fed in pieces and from files, which must give the same answer as the whole
 * message at once. Bad signatures and keys are expected to return false, while unreadable files
 * and a reused verifier must throw.
 */
#include "Crypto/Crypto.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>

#include <sys/resource.h>

using namespace platform::crypto;

TEST(Crypto, Sha256KnownVectors) {
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Splitting the message differently must not change its digest.
    Sha256 pieces;
    pieces.update("a");
    pieces.update("bc");
    EXPECT_EQ(pieces.finish(), sha256("abc"));
}

TEST(Crypto, FileDigestStreamsAndFailsLoudly) {
    const auto path = platform::testing::processFolder() / "digest-input.bin";
    {
        std::ofstream out(path, std::ios::binary);
        // 3 MiB against the 1 MiB buffer of sha256File(), so at least three reads are joined into
        // one digest.
        std::string block(3 << 20, 'x');  // spans several read blocks
        out << block;
    }
    EXPECT_EQ(sha256File(path), sha256(std::string(3 << 20, 'x')));
    EXPECT_THROW(sha256File(path.string() + ".missing"), CryptoError);
}

TEST(Crypto, RandomBytesDiffer) {
    EXPECT_EQ(randomBytes(32).size(), 32u);
    // Two equal draws of 16 bytes have a chance of 1 in 2^128, so a match means the generator is
    // not working.
    EXPECT_NE(randomBytes(16), randomBytes(16));
}

TEST(Crypto, RandomUUIDsAreVersion4) {
    const std::string a = randomUUID();
    ASSERT_EQ(a.size(), 36u);
    // Groups of 8, 4, 4 and 4 digits put the hyphens at 8, 13, 18 and 23.
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
    EXPECT_EQ(a[14], '4');
    // Position 19 is the first digit of byte 8. Its top bits are binary 10, which leaves only 8,
    // 9, a or b.
    EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef-"), std::string::npos);
    EXPECT_NE(a, randomUUID());
}

TEST(Crypto, Base64IsStandardAndReadsOnlyCanonicalText) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},  // the standard alphabet, not the URL one
    };
    for (const auto& [plain, encoded] : vectors) {
        const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(base64(bytes), encoded);
        EXPECT_EQ(fromBase64(encoded), bytes) << encoded;
    }
    // In turn: padding missing, padding incomplete, stray low bits, the URL alphabet, a trailing
    // newline, a leading space, surplus padding and a lone character. "Zh==" would decode to the
    // same byte as "Zg==", and is caught by encoding the result again.
    for (const char* bad : {"Zg", "Zg=", "Zh==", "-_8=", "Zm9v\n", " Zm9v", "Zm9v===", "Z"}) {
        EXPECT_FALSE(fromBase64(bad)) << bad;
    }
}

std::vector<std::uint8_t> bytesOfHex(std::string_view digits) {
    std::vector<std::uint8_t> out;
    // Takes two digits per byte; a last unpaired digit is ignored, so "d75" gives just 0xd7.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

TEST(Crypto, Ed25519AcceptsOnlyTheSignersSignatureOfTheseBytes) {
    // The first test vector of RFC 8032: the empty message.
    const auto key = bytesOfHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const auto signature = bytesOfHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701c"
        "f9"
        "b46bd25bf5f0595bbe24655141438e7a100b");
    // An empty span as the message also covers the path where ed25519Verify() substitutes its own
    // pointer.
    EXPECT_TRUE(ed25519Verify(signature, {}, key));

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // The test calls libsodium itself from here on, so it cannot rely on the wrappers to
    // initialise it. Repeated initialisation is harmless.
    ASSERT_EQ(sodium_init() >= 0, true);
    crypto_sign_keypair(publicKey, secretKey);
    const std::string text(100000, 'm');
    const std::span message(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::vector<std::uint8_t> good(crypto_sign_BYTES);
    crypto_sign_detached(good.data(), nullptr, message.data(), message.size(), secretKey);
    EXPECT_TRUE(ed25519Verify(good, message, publicKey));

    auto flippedSignature = good;
    flippedSignature[10] ^= 1;
    std::string otherText = text;
    // Same length, with only the last of 100000 bytes changed, so the check has to cover the
    // message to its end.
    otherText.back() = 'n';
    const std::span otherMessage(reinterpret_cast<const std::uint8_t*>(otherText.data()),
                                 otherText.size());
    unsigned char otherKey[crypto_sign_PUBLICKEYBYTES];
    // This overwrites secretKey, which is fine only because the good signature has already been
    // made.
    crypto_sign_keypair(otherKey, secretKey);
    const std::vector<std::uint8_t> zeroKey(32, 0);  // a small-order point

    EXPECT_FALSE(ed25519Verify(flippedSignature, message, publicKey));
    EXPECT_FALSE(ed25519Verify(good, otherMessage, publicKey));
    EXPECT_FALSE(ed25519Verify(good, message, otherKey));
    EXPECT_FALSE(ed25519Verify(good, message, zeroKey));
    // One byte short of 64, and below one short of 32: each must give false rather than read past
    // the end.
    EXPECT_FALSE(ed25519Verify(std::span(good).first(63), message, publicKey));
    EXPECT_FALSE(ed25519Verify(good, message, std::span(publicKey).first(31)));
    EXPECT_FALSE(ed25519Verify({}, message, {}));
}

TEST(Crypto, Ed25519phPassesTheRfcVectorAndFailsOnAnyChange) {
    // RFC 8032, section 7.3: the message "abc" signed with the pre-hashed
    // variant.
    const auto key = bytesOfHex("ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf");
    const auto signature = bytesOfHex(
        "98a70222f0b8121aa9d30f813d683f809e462b469c7ff87639499bb94e6dae41"
        "31f85042463c2a355a2003d062adf5aaa10b8c61e636062aaad11c2a26083406");
    // Feeds the message in two pieces, so each case also tests that update() joins them.
    const auto verifyAbc = [](std::string_view first, std::string_view rest,
                              std::span<const std::uint8_t> sig, std::span<const std::uint8_t> pk) {
        Ed25519phVerifier verifier;
        verifier.update(
            std::span(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()));
        verifier.update(std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()));
        return verifier.verify(sig, pk);
    };
    EXPECT_TRUE(verifyAbc("a", "bc", signature, key));
    // The empty first piece takes the early return in update() and must leave the state unchanged.
    EXPECT_TRUE(verifyAbc("", "abc", signature, key));

    auto flippedSignature = signature;
    flippedSignature[33] ^= 0x20;
    auto otherKey = key;
    otherKey[0] ^= 1;
    // One byte altered here, one byte added in the next line.
    EXPECT_FALSE(verifyAbc("a", "bd", signature, key));
    EXPECT_FALSE(verifyAbc("a", "bcd", signature, key));
    EXPECT_FALSE(verifyAbc("a", "bc", flippedSignature, key));
    EXPECT_FALSE(verifyAbc("a", "bc", signature, otherKey));
    EXPECT_FALSE(verifyAbc("a", "bc", std::span(signature).first(63), key));
    EXPECT_FALSE(verifyAbc("a", "bc", signature, std::span(key).first(31)));
    // The pure variant's signature of the same bytes is not one of these.
    EXPECT_FALSE(ed25519Verify(signature, std::vector<std::uint8_t>{'a', 'b', 'c'}, key));

    // Nothing was fed in, so the first result is of no interest; the call only marks the verifier
    // as finished.
    Ed25519phVerifier once;
    (void)once.verify(signature, key);
    EXPECT_THROW((void)once.verify(signature, key), CryptoError);
}

TEST(Crypto, Ed25519phChecksAGibibyteFileInConstantMemory) {
    const auto path = platform::testing::processFolder() / "large-signed.bin";
    constexpr std::size_t total = std::size_t{1} << 30;
    {
        // A sparse file reads as zeros without taking the disk space.
        std::ofstream out(path, std::ios::binary);
        // Seeking to the last position and writing one byte makes the file exactly 1 GiB long.
        out.seekp(static_cast<std::streamoff>(total - 1));
        out.put('\1');
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(publicKey, secretKey);
    crypto_sign_state signer;
    crypto_sign_init(&signer);
    const std::vector<unsigned char> zeros(1 << 20, 0);
    // Signs 1023 blocks of 1 MiB and leaves the last to be signed below, because that one ends in
    // the byte 1 as the file does.
    for (std::size_t done = 0; done + zeros.size() < total; done += zeros.size()) {
        crypto_sign_update(&signer, zeros.data(), zeros.size());
    }
    std::vector<unsigned char> last(zeros.size(), 0);
    last.back() = 1;
    crypto_sign_update(&signer, last.data(), last.size());
    std::vector<std::uint8_t> signature(crypto_sign_BYTES);
    crypto_sign_final_create(&signer, signature.data(), nullptr, secretKey);

    // ru_maxrss is a peak that never falls, so it is read after signing. The difference then shows
    // only what the check itself adds, with 16 MiB allowed.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_TRUE(ed25519phVerifyFile(path, signature, publicKey));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // The peak resident size (in KiB) grows by far less than the file.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024);

    signature[0] ^= 1;
    EXPECT_FALSE(ed25519phVerifyFile(path, signature, publicKey));
    // Once the file is gone the same call must throw, so that a missing file is not mistaken for a
    // bad signature.
    std::filesystem::remove(path);
    EXPECT_THROW(ed25519phVerifyFile(path, signature, publicKey), CryptoError);
}
