// Checking a downloaded 1 GiB model bundle archive must not hold it in
// memory: the checks map the file, so its pages are the file's and can be
// dropped, while anonymous memory stays put. Goal: RssAnon grows by at most
// 64 MiB.

#include "Orvo/ModelBundleInstaller.h"

#include "Crypto/Crypto.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr std::int64_t archiveBytes = std::int64_t(1) << 30;

double rssAnonMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024;
    }
    return 0;
}

struct Fixture {
    fs::path path;
    OrvoBackend::API::ModelBundleManifest manifest;
    std::string publicKey;

    Fixture() {
        path = fs::temp_directory_path() / ("orvo-bundle-bench-" + std::to_string(::getpid()));
        {
            std::ofstream out(path, std::ios::binary);
            std::mt19937_64 random(7);
            std::vector<std::uint64_t> block(1 << 20);  // 8 MiB
            for (std::int64_t written = 0; written < archiveBytes;
                 written += static_cast<std::int64_t>(block.size() * 8)) {
                for (auto& word : block) word = random();
                out.write(reinterpret_cast<const char*>(block.data()),
                          static_cast<std::streamsize>(block.size() * 8));
            }
        }
        if (sodium_init() < 0) throw std::runtime_error("libsodium");
        std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
        std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};
        crypto_sign_keypair(pk.data(), sk.data());
        // Signed over a mapping too, so that making the fixture does not
        // raise the figure being measured.
        const int fd = ::open(path.c_str(), O_RDONLY);
        void* map = ::mmap(nullptr, archiveBytes, PROT_READ, MAP_PRIVATE, fd, 0);
        const auto* bytes = static_cast<const std::uint8_t*>(map);
        std::array<std::uint8_t, crypto_sign_BYTES> signature{};
        crypto_sign_detached(signature.data(), nullptr, bytes, archiveBytes, sk.data());
        manifest.sha256 = platform::crypto::hex(
            platform::crypto::sha256(std::span(bytes, static_cast<std::size_t>(archiveBytes))));
        ::munmap(map, archiveBytes);
        ::close(fd);
        manifest.bundleID = "orvo-linux-default-models";
        manifest.version = "1";
        manifest.sizeBytes = archiveBytes;
        manifest.signature = platform::crypto::base64(signature);
        publicKey = platform::crypto::base64(pk);
    }
    ~Fixture() { fs::remove(path); }
};

void VerifyArchive(benchmark::State& state) {
    static Fixture fixture;
    const double before = rssAnonMiB();
    // Sampled while the checks run: a buffer freed before they return
    // counts too.
    std::atomic<bool> running{true};
    std::atomic<double> peak{before};
    std::thread sampler([&] {
        while (running) {
            peak = std::max(peak.load(), rssAnonMiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (auto _ : state) {
        Orvo::ModelBundleInstaller::verify(fixture.path, fixture.manifest, fixture.publicKey);
    }
    running = false;
    sampler.join();
    state.counters["RssAnon before MiB"] = before;
    state.counters["RssAnon growth MiB"] = peak - before;
    state.SetBytesProcessed(state.iterations() * archiveBytes);
}

BENCHMARK(VerifyArchive)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
