/*
 * Lets a test describe an archive as a vector of ZipEntry and turn it into signed bytes.
 * listedEntries puts a manifest in front of the entries, zipBytes writes them through a scratch
 * file and reads that file back, and SigningKey signs the result. The steps are separate, so a
 * test can spoil an entry after it was listed, or sign other bytes than it serves. A failure in
 * libzip or libsodium throws std::runtime_error.
 */
#pragma once
// Model bundle archives as the tests make them: zip files written with
// libzip (regular files, folders, links and devices with their Unix modes),
// the archive's own file list, and an Ed25519 key pair that signs them.

#include "Orvo/ModelBundleArchive.h"

#include "Crypto/Crypto.h"

#include <sodium.h>
#include <zip.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvo::bundlefixtures {

struct ZipEntry {
    enum class Kind { file, folder, link, device };
    std::string name;
    std::string bytes;  // a link's target for a link
    Kind kind = Kind::file;
};

// Gives an empty string when the file cannot be opened, so a caller that must tell an absent file
// from an empty one has to check for it first.
inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string sha256Hex(const std::string& bytes) {
    return platform::crypto::hex(platform::crypto::sha256(bytes));
}

// The zip archive of the entries, in order, as bytes.
inline std::string zipBytes(const std::filesystem::path& scratch,
                            const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("fixture: cannot make a zip");
    for (const auto& entry : entries) {
        zip_int64_t index = -1;
        mode_t mode = 0;
        if (entry.kind == ZipEntry::Kind::folder) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            mode = S_IFDIR | 0755;
        } else {
            // The last argument, 0, leaves the buffer with the entry: libzip keeps the pointer and
            // reads the bytes when the archive is closed, so the entries must stay alive and
            // unchanged until zip_close.
            zip_source_t* source =
                zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
            if (source != nullptr) index = zip_file_add(archive, entry.name.c_str(), source, 0);
            mode = entry.kind == ZipEntry::Kind::link     ? (S_IFLNK | 0777)
                   : entry.kind == ZipEntry::Kind::device ? (S_IFCHR | 0644)
                                                          : (S_IFREG | 0644);
        }
        // A Unix mode sits in the upper 16 bits of the external attributes: a regular file's
        // 0100644, or 0x81A4, is stored as 0x81A40000. These type bits are what marks an entry as
        // a link or a device. index is still negative if the add failed, as it does for a name
        // already in the archive.
        if (index < 0 || zip_file_set_external_attributes(
                             archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                             static_cast<zip_uint32_t>(mode) << 16) != 0) {
            throw std::runtime_error("fixture: cannot add to a zip");
        }
    }
    // libzip writes the file on close, so this has to come before the scratch file is read back.
    if (zip_close(archive) != 0) throw std::runtime_error("fixture: cannot write a zip");
    return fileBytes(scratch);
}

inline ArchiveManifest::FileEntry listing(const std::string& path, const std::string& bytes) {
    return {path, static_cast<std::int64_t>(bytes.size()), sha256Hex(bytes)};
}

inline std::string manifestText(const std::vector<ArchiveManifest::FileEntry>& files) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& file : files) {
        list.push_back({{"path", file.path}, {"bytes", file.bytes}, {"sha256", file.sha256}});
    }
    return nlohmann::json{{"files", list}}.dump();
}

// The entries with "manifest.json" first, listing every regular file.
inline std::vector<ZipEntry> listedEntries(const std::vector<ZipEntry>& files) {
    std::vector<ArchiveManifest::FileEntry> listed;
    for (const auto& file : files) {
        if (file.kind == ZipEntry::Kind::file) listed.push_back(listing(file.name, file.bytes));
    }
    std::vector<ZipEntry> entries{{"manifest.json", manifestText(listed)}};
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

class SigningKey {
  public:
    SigningKey() {
        // sodium_init returns 1 when the library is already initialised, so only a negative result
        // is a failure.
        if (sodium_init() < 0) throw std::runtime_error("fixture: libsodium");
        crypto_sign_keypair(public_.data(), secret_.data());
    }
    std::string publicBase64() const { return platform::crypto::base64(public_); }
    std::string signatureBase64(const std::string& bytes) const {
        std::array<std::uint8_t, crypto_sign_BYTES> signature{};
        crypto_sign_detached(signature.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             secret_.data());
        return platform::crypto::base64(signature);
    }

  private:
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_{};
};

}  // namespace Orvo::bundlefixtures
