#include "Crypto/Crypto.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform::crypto;

TEST(Crypto, Sha256KnownVectors) {
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 pieces;
    pieces.update("a");
    pieces.update("bc");
    EXPECT_EQ(pieces.finish(), sha256("abc"));
}

TEST(Crypto, FileDigestStreamsAndFailsLoudly) {
    const auto path = platform::testing::processFolder() / "digest-input.bin";
    {
        std::ofstream out(path, std::ios::binary);
        std::string block(3 << 20, 'x');  // spans several read blocks
        out << block;
    }
    EXPECT_EQ(sha256File(path), sha256(std::string(3 << 20, 'x')));
    EXPECT_THROW(sha256File(path.string() + ".missing"), CryptoError);
}

TEST(Crypto, RandomBytesDiffer) {
    EXPECT_EQ(randomBytes(32).size(), 32u);
    EXPECT_NE(randomBytes(16), randomBytes(16));
}

TEST(Crypto, RandomUUIDsAreVersion4) {
    const std::string a = randomUUID();
    ASSERT_EQ(a.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
    EXPECT_EQ(a[14], '4');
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
    for (const char* bad : {"Zg", "Zg=", "Zh==", "-_8=", "Zm9v\n", " Zm9v", "Zm9v===", "Z"}) {
        EXPECT_FALSE(fromBase64(bad)) << bad;
    }
}
