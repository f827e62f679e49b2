// The signature check and the unpacking of a 300 MB update package in MB/s,
// beside SHA-256 of the same file, the floor any whole-file check reads at.
#include "Crypto/Crypto.h"
#include "Updates/UpdatePackage.h"

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace platform::updates;

// Builds one signed zip on first use and measures three operations on it. The package is a
// function-local static, so the first benchmark to ask for it pays for the build before its loop
// starts, and its folder is removed at process exit. Each benchmark counts the size of the zip
// file as the bytes of one pass, which makes the three rates directly comparable.
constexpr int parts = 30;
// 10 << 20 is 10,485,760 bytes, so 30 parts make 314,572,800.
constexpr std::size_t partBytes = 10 << 20;

// A package of 30 files of 10 MB that do not compress (libraries do little
// better), plus bin/orvo and Info.json, signed with a key made here.
struct BenchPackage {
    fs::path folder;
    fs::path package;
    fs::path live;
    std::vector<std::uint8_t> publicKey = std::vector<std::uint8_t>(crypto_sign_PUBLICKEYBYTES);
    std::string signature;

    BenchPackage() {
        // mkdtemp writes the unique name over the X's in place, so it needs this mutable string.
        std::string pattern = (fs::temp_directory_path() / "orvo-update-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        folder = pattern;
        live = folder / "Orvo.app";
        fs::create_directories(live);
        package = folder / "package.zip";
        // libzip does not copy these buffers and reads them in zip_close, so the contents, like
        // info and program below, must live until then.
        std::vector<std::string> contents(parts);
        // The xorshift state must not be zero, or it would stay zero. It carries on from part to
        // part, so their contents differ.
        std::uint64_t state = 0x9e3779b97f4a7c15ull;
        for (auto& content : contents) {
            content.resize(partBytes);
            // The part size is a multiple of 8, so whole words fill it with no tail left over.
            for (std::size_t i = 0; i + 8 <= content.size(); i += 8) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                std::memcpy(content.data() + i, &state, 8);
            }
        }
        const std::string info =
            "{\"CFBundleShortVersionString\": \"2.0\", \"CFBundleVersion\": \"2\", "
            "\"OrvoChannel\": \"dev\", \"OrvoUpdatesPublicKey\": \"\"}";
        const std::string program = "#!/bin/sh\necho 'Orvo 2.0 (2)'\n";
        int error = 0;
        zip_t* archive = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        const auto add = [&](const std::string& name, const std::string& data, bool executable) {
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            const auto index = zip_file_add(archive, name.c_str(), source, 0);
            // Stored without compression, so unpacking is not timed on inflating data.
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
            // For Unix entries the upper 16 bits hold the file mode: a program gets 0100755, a
            // regular file with execute permission.
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX,
                                             (0100000u | (executable ? 0755u : 0644u)) << 16);
        };
        add("Orvo.app/Info.json", info, false);
        add("Orvo.app/bin/orvo", program, true);
        for (int i = 0; i < parts; ++i) {
            add("Orvo.app/lib/part" + std::to_string(i) + ".so", contents[i], true);
        }
        if (zip_close(archive) != 0) throw std::runtime_error("cannot write the package");

        std::vector<std::uint8_t> secretKey(crypto_sign_SECRETKEYBYTES);
        // A return of 1 means already initialised, so only negative values are failures.
        if (sodium_init() < 0) throw std::runtime_error("libsodium");
        crypto_sign_keypair(publicKey.data(), secretKey.data());
        crypto_sign_state signer;
        // The multi-part form signs a hash of the stream, so the file need not be in memory at
        // once. Its signatures do not match those of the one-shot calls.
        crypto_sign_init(&signer);
        std::ifstream in(package, std::ios::binary);
        std::vector<char> block(1 << 20);
        // The last, short read sets the fail state but still delivers bytes; gcount lets them be
        // signed. The read after it yields 0 and ends the loop.
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount()) {
            crypto_sign_update(&signer, reinterpret_cast<unsigned char*>(block.data()),
                               static_cast<unsigned long long>(in.gcount()));
        }
        std::vector<std::uint8_t> bytes(crypto_sign_BYTES);
        // The length pointer may be null because a signature has a fixed size.
        crypto_sign_final_create(&signer, bytes.data(), nullptr, secretKey.data());
        signature = platform::crypto::base64(bytes);
    }
    ~BenchPackage() { fs::remove_all(folder); }

    std::int64_t bytes() const { return static_cast<std::int64_t>(fs::file_size(package)); }
};

BenchPackage& benchPackage() {
    static BenchPackage package;
    return package;
}

void VerifyPackage(benchmark::State& state) {
    auto& p = benchPackage();
    for (auto _ : state) UpdatePackage::verify(p.package, p.signature, p.publicKey);
    state.SetBytesProcessed(state.iterations() * p.bytes());
}
BENCHMARK(VerifyPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

void UnpackPackage(benchmark::State& state) {
    auto& p = benchPackage();
    for (auto _ : state) {
        const StagedUpdate staged = UpdatePackage::unpack(p.package, p.live, {1, 2, "dev"});
        // Each pass leaves an unpacked copy, removed here off the clock so that copies do not pile
        // up on disk.
        state.PauseTiming();
        fs::remove_all(staged.staging);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * p.bytes());
}
BENCHMARK(UnpackPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

void Sha256OfPackage(benchmark::State& state) {
    auto& p = benchPackage();
    for (auto _ : state) benchmark::DoNotOptimize(platform::crypto::sha256File(p.package));
    state.SetBytesProcessed(state.iterations() * p.bytes());
}
// Three passes, as above, hash about 900 MB.
BENCHMARK(Sha256OfPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
