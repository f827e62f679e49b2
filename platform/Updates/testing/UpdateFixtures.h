#pragma once
// Packages written by tests: zip archives of any content (hostile ones
// included), signed with a key made for the test, an installed tree to
// protect, and a digest of a whole tree to show it did not change. A test
// file that includes it defines ORVO_UPDATES_TEST_PROGRAM, the path of the
// stand-in program (UpdatesTestProgram) that packages carry as bin/orvo.

#include "Crypto/Crypto.h"
#include "Updates/UpdatePackage.h"

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace update_fixtures {

namespace fs = std::filesystem;

struct ZipEntry {
    std::string name;
    std::string data;
    // The Unix type and mode bits stored with the entry.
    mode_t mode = S_IFREG | 0644;
    bool compress = true;
};

inline void writeZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create a zip");
    for (const ZipEntry& entry : entries) {
        zip_int64_t index = -1;
        if (S_ISDIR(entry.mode)) {
            std::string name = entry.name;
            if (name.ends_with('/')) name.pop_back();
            index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t* source =
                zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) {
            const std::string text = zip_strerror(archive);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.name + ": " + text);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, i, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1);
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(entry.mode) << 16);
    }
    if (zip_close(archive) != 0) {
        const std::string text = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("cannot write a zip: " + text);
    }
}

inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Every occurrence of `from` in the file becomes `to` (same length), for
// archives libzip will not write, such as two entries of one name.
inline void patchBytes(const fs::path& path, const std::string& from, const std::string& to) {
    std::string bytes = readAll(path);
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at)) {
        bytes.replace(at, from.size(), to);
    }
    writeAll(path, bytes);
}

struct SigningKey {
    std::vector<std::uint8_t> publicKey = std::vector<std::uint8_t>(crypto_sign_PUBLICKEYBYTES);
    std::vector<std::uint8_t> secretKey = std::vector<std::uint8_t>(crypto_sign_SECRETKEYBYTES);

    SigningKey() {
        if (sodium_init() < 0) throw std::runtime_error("libsodium");
        crypto_sign_keypair(publicKey.data(), secretKey.data());
    }

    // Base64 of the Ed25519ph signature of the whole file.
    std::string sign(const fs::path& path) const {
        const std::string bytes = readAll(path);
        crypto_sign_state state;
        crypto_sign_init(&state);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size());
        std::vector<std::uint8_t> signature(crypto_sign_BYTES);
        crypto_sign_final_create(&state, signature.data(), nullptr, secretKey.data());
        return platform::crypto::base64(signature);
    }
};

inline std::string infoJson(const std::string& version, std::int64_t build,
                            const std::string& channel = "beta") {
    return "{\"CFBundleShortVersionString\": \"" + version + "\", \"CFBundleVersion\": \"" +
           std::to_string(build) + "\", \"OrvoChannel\": \"" + channel +
           "\", \"OrvoUpdatesPublicKey\": \"\"}";
}

// The entries of a good package of `build`: the test program as bin/orvo
// answering with `answer` (its version line unless told otherwise), a
// library and Info.json.
inline std::vector<ZipEntry> appEntries(std::int64_t build, const std::string& version = "1.2.0",
                                        std::string answer = {}) {
    if (answer.empty()) answer = "Orvo " + version + " (" + std::to_string(build) + ")";
    return {
        {"Orvo.app/", "", S_IFDIR | 0755},
        {"Orvo.app/bin/", "", S_IFDIR | 0755},
        {"Orvo.app/bin/orvo", readAll(ORVO_UPDATES_TEST_PROGRAM), S_IFREG | 0755},
        {"Orvo.app/bin/answer", answer + "\n"},
        {"Orvo.app/lib/libshared.so", std::string(70000, 'L') + "end", S_IFREG | 0755},
        {"Orvo.app/share/readme.txt", "read me\n", S_IFREG | 0644, false},
        {"Orvo.app/Info.json", infoJson(version, build)},
    };
}

// An installed tree of `build` (a plain copy, no package involved).
inline void writeLiveTree(const fs::path& live, std::int64_t build) {
    fs::create_directories(live / "bin");
    fs::copy_file(ORVO_UPDATES_TEST_PROGRAM, live / "bin" / "orvo");
    writeAll(live / "bin" / "answer", "Orvo 1.1.0 (" + std::to_string(build) + ")\n");
    writeAll(live / "Info.json", infoJson("1.1.0", build));
    writeAll(live / "lib" / "libold.so", std::string(5000, 'o'));
}

// Names, types, modes and contents of everything below `root`, as one
// digest.
inline std::string treeDigest(const fs::path& root) {
    std::vector<std::string> lines;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        struct stat status {};
        ::lstat(item.path().c_str(), &status);
        std::string line =
            fs::relative(item.path(), root).string() + " " + std::to_string(status.st_mode) + " ";
        if (S_ISREG(status.st_mode))
            line += platform::crypto::hex(platform::crypto::sha256File(item.path()));
        if (S_ISLNK(status.st_mode)) line += fs::read_symlink(item.path()).string();
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return platform::crypto::hex(platform::crypto::sha256(all));
}

// The staging folders beside `live`.
inline std::vector<fs::path> stagingFolders(const fs::path& live) {
    std::vector<fs::path> found;
    const std::string prefix = platform::updates::UpdatePackage::stagingPrefix(live);
    for (const auto& item : fs::directory_iterator(live.parent_path())) {
        if (item.path().filename().string().starts_with(prefix)) found.push_back(item.path());
    }
    return found;
}

}  // namespace update_fixtures
