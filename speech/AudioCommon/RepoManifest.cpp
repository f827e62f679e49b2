/*
 * Turns a hub's paged tree listing into a RepoManifest, and uses the shard index of a split
 * checkpoint to decide which weight files matter. The network functions build their requests with
 * hubRequest, which settles whether a bearer token goes along by looking at the finished URL.
 * fetchManifest comes first: fetchShardIndex needs its manifest to see whether an index is listed
 * and at which commit to ask for it. The index bytes then go to applyingShardIndex, which narrows
 * a file list, or to removeRedundantConsolidatedWeights, which works on a local folder. JSON is
 * parsed without exceptions, so each caller decides whether bad input is an error or just no
 * answer.
 */
#include "AudioCommon/RepoManifest.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/DownloadSettings.h"
#include "AudioCommon/HubAnswer.h"
#include "Crypto/Crypto.h"
#include "Error/Error.h"
#include "Http/HttpError.h"
#include "Http/Url.h"
#include "Log/Log.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace AudioCommon {

using platform::pub;
namespace fs = std::filesystem;

// Negative sizes count as zero, which also keeps the room left in the next check from overflowing:
// sizes 5, -3 and 7 add up to 12.
std::int64_t RepoManifest::totalBytes() const {
    std::int64_t total = 0;
    for (const RepoFile& entry : files) {
        std::int64_t size = std::max<std::int64_t>(entry.size, 0);
        // Compares with the room left, because computing total + size first would already be
        // signed overflow. With 10 bytes of room, a size of 11 returns the maximum and a size of
        // 10 is still added.
        if (size > std::numeric_limits<std::int64_t>::max() - total) {
            return std::numeric_limits<std::int64_t>::max();
        }
        total += size;
    }
    return total;
}

// An empty glob list selects everything. Otherwise the result keeps the listing's order, and a
// file that several globs match is added once, thanks to the break.
std::vector<RepoFile> RepoManifest::matching(const std::vector<std::string>& globs) const {
    if (globs.empty()) return files;
    std::vector<RepoFile> matched;
    for (const RepoFile& entry : files) {
        for (const std::string& glob : globs) {
            // Without FNM_PATHNAME a "*" also matches "/", so "*.json" selects "sub/config.json"
            // as well as "config.json".
            if (::fnmatch(glob.c_str(), entry.path.c_str(), 0) == 0) {
                matched.push_back(entry);
                break;
            }
        }
    }
    return matched;
}

// Compares the whole path exactly and returns a copy. fetchManifest drops repeated paths, so in
// its manifests the first match is the sole one.
std::optional<RepoFile> RepoManifest::file(std::string_view path) const {
    for (const RepoFile& entry : files) {
        if (entry.path == path) return entry;
    }
    return std::nullopt;
}

namespace HuggingFaceDownloader {

namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmedSpaces(std::string_view text) {
    // White space other than line breaks.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Splits into views of the given text and drops empty pieces: "a,,b," with ',' gives "a" and "b".
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // After a trailing separator start equals text.size(). That is still a valid position for
    // substr, which yields an empty piece, and the missing separator then ends the loop.
    while (start <= text.size()) {
        std::size_t at = text.find(separator, start);
        std::string_view piece =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!piece.empty()) pieces.push_back(piece);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return pieces;
}

// The value must be a JSON number; parseTreePage checks that before calling. Unsigned values are
// tested first because the library's is_number_integer is true for them too, and reading a huge
// one as signed would turn it negative.
std::int64_t integerValue(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto raw = value.get<std::uint64_t>();
        return raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(raw);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    double raw = value.get<double>();
    // Casting a double beyond the int64 range is undefined, so anything outside limits just inside
    // ±2^63 becomes 0. The negated form also catches NaN, which fails both comparisons.
    if (!(raw > -9.2e18 && raw < 9.2e18)) return 0;
    return static_cast<std::int64_t>(raw);
}

// Collects the distinct file names in "weight_map", whose keys are tensor names. The map {"a":
// "x1", "b": "x1", "c": "x2"} gives the shards x1 and x2, and the tensor names a, b and c. Nothing
// is returned for a malformed index, an empty set for an empty map. When a later entry is
// malformed, tensorNames may already hold earlier keys, so use it only when shards came back.
std::optional<std::set<std::string>> weightMapShards(std::string_view indexData,
                                                     std::set<std::string>* tensorNames) {
    nlohmann::json index = nlohmann::json::parse(indexData, nullptr, false);
    if (index.is_discarded() || !index.is_object()) return std::nullopt;
    auto map = index.find("weight_map");
    if (map == index.end() || !map->is_object()) return std::nullopt;
    std::set<std::string> shards;
    for (auto it = map->begin(); it != map->end(); ++it) {
        if (!it.value().is_string()) return std::nullopt;
        shards.insert(it.value().get<std::string>());
        if (tensorNames != nullptr) tensorNames->insert(it.key());
    }
    return shards;
}

// The length test comes first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool hasSuffix(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// Reads in blocks of 4 MiB, so memory use does not depend on the file's size. The descriptor stays
// open and is left at the end of the file; closing or rewinding it is the caller's job.
std::optional<std::string> descriptorSHA256(int fd) {
    platform::crypto::Sha256 digest;
    std::vector<std::uint8_t> buffer(4 * 1024 * 1024);
    while (true) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            // A signal interrupted the read before any bytes arrived, so nothing is lost by trying
            // again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        digest.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
    }
    return platform::crypto::hex(digest.finish());
}

std::string hubBase(std::string_view endpoint) {
    std::string base = !trimmedText(endpoint).empty()
                           ? std::string(trimmedText(endpoint))
                           : resolvedEndpoint().value_or(std::string(defaultEndpoint));
    std::size_t first = base.find_first_not_of('/');
    std::size_t last = base.find_last_not_of('/');
    // Nothing but slashes, or nothing at all: there is no first or last character to cut between.
    if (first == std::string::npos) return {};
    return base.substr(first, last - first + 1);
}

std::optional<std::string> hubToken() {
    const char* value = std::getenv("HF_TOKEN");
    // The second variable is consulted when the first is unset, not when it is blank. Setting
    // HF_TOKEN to an empty value therefore turns the environment's token off even if the other one
    // is set.
    if (value == nullptr) value = std::getenv("HUGGING_FACE_HUB_TOKEN");
    if (value == nullptr) return std::nullopt;
    if (trimmedText(value).empty()) return std::nullopt;
    return std::string(value);
}

bool tokenMayGoTo(std::string_view url, const DownloadContext& context) {
    // A token read off the wire is the account; plain http only where the
    // wire never leaves the machine.
    if (!isAcceptedHubEndpoint(url)) return false;
    // A URL that cannot be parsed has no origin to compare and counts as different, so doubt means
    // no token.
    auto same = [&url](std::string_view other) {
        try {
            return platform::http::sameOrigin(url, other);
        } catch (const platform::http::HttpError&) {
            return false;
        }
    };
    if (same(defaultEndpoint)) return true;
    // HF_ENDPOINT is the user's own environment, as the token beside it is.
    if (const auto environment = resolvedEndpoint(); environment && same(*environment)) return true;
    const std::string_view endpoint = trimmedText(context.endpoint);
    return context.endpointTrusted && !endpoint.empty() && same(endpoint);
}

platform::http::Request hubRequest(std::string url, const DownloadContext& context) {
    platform::http::Request request;
    request.url = std::move(url);
    // Uses request.url because url has been moved from by now.
    if (tokenMayGoTo(request.url, context)) {
        // A blank token in the context counts as none and falls back to the environment's.
        request.bearerToken =
            context.token && !trimmedText(*context.token).empty() ? context.token : hubToken();
    }
    request.idleTimeout = context.limits.idleSeconds;
    return request;
}

// "?", "#" and "%" are not in the list, so a file name containing them cannot start a query or
// fragment, or pass for text already encoded.
std::string percentEncodedPath(std::string_view path) {
    return platform::http::percentEncoded(path, "!$&'()*+,-./:;=@_~");
}

std::string resolveURL(const std::string& modelId, const std::string& file,
                       const std::string& revision, std::string_view endpoint) {
    std::string url = hubBase(endpoint) + "/" + modelId + "/resolve/" +
                      percentEncodedPath(revision) + "/" + percentEncodedPath(file);
    // Called for its exception alone: a URL without a usable origin is reported here as a
    // DownloadError rather than later by the transport.
    try {
        platform::http::originOf(url);
    } catch (const platform::http::HttpError&) {
        throw DownloadError::failedToDownload(modelId + "/" + file + ": invalid URL");
    }
    return url;
}

// Looks for the entry marked as next in a Link header: from <U>; rel="next", <V>; rel="last" it
// takes U. Nothing is returned when no entry qualifies, which fetchManifest reads as the last
// page.
std::optional<std::string> nextPageURL(std::string_view linkHeader) {
    for (std::string_view piece : nonEmptyPieces(linkHeader, ',')) {
        std::vector<std::string_view> parts = nonEmptyPieces(piece, ';');
        if (parts.size() < 2) continue;
        bool isNext = false;
        // Starts at 1 because part 0 is the bracketed target and the parameters follow it.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            std::string_view param = trimmedSpaces(parts[i]);
            if (param == "rel=\"next\"" || param == "rel=next") isNext = true;
        }
        if (!isNext) continue;
        std::string_view target = trimmedSpaces(parts[0]);
        if (target.size() < 2 || target.front() != '<' || target.back() != '>') continue;
        std::string url(target.substr(1, target.size() - 2));
        try {
            platform::http::originOf(url);
        } catch (const platform::http::HttpError&) {
            return std::nullopt;
        }
        return url;
    }
    return std::nullopt;
}

// A page that is not an array, or holds something other than objects, is rejected whole. Entries
// of another type than "file", such as directories, and entries without a path are skipped.
std::vector<RepoFile> parseTreePage(std::string_view body, const std::string& modelId) {
    nlohmann::json page = nlohmann::json::parse(body, nullptr, false);
    if (page.is_discarded() || !page.is_array()) {
        throw DownloadError::failedToDownload(modelId + ": malformed tree listing");
    }
    std::vector<RepoFile> files;
    for (const nlohmann::json& entry : page) {
        if (!entry.is_object()) {
            throw DownloadError::failedToDownload(modelId + ": malformed tree listing");
        }
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string() || type->get<std::string>() != "file") {
            continue;
        }
        auto path = entry.find("path");
        if (path == entry.end() || !path->is_string() || path->get<std::string>().empty()) continue;
        RepoFile file;
        file.path = path->get<std::string>();
        auto size = entry.find("size");
        if (size != entry.end() && size->is_number()) file.size = integerValue(*size);
        auto lfs = entry.find("lfs");
        if (lfs != entry.end() && lfs->is_object()) {
            auto lfsSize = lfs->find("size");
            // The large-file entry's size replaces the outer one: with an outer size of 130 and an
            // lfs size of 5000000, the file counts as 5000000 bytes.
            if (lfsSize != lfs->end() && lfsSize->is_number()) file.size = integerValue(*lfsSize);
            auto oid = lfs->find("oid");
            if (oid != lfs->end() && oid->is_string()) {
                std::string id = oid->get<std::string>();
                // Removes the seven characters of "sha256:" so that prefixed and bare ids end up
                // in the same form.
                if (id.rfind("sha256:", 0) == 0) id = id.substr(7);
                // An id of any other length leaves sha256 unset, so the file simply carries no
                // digest.
                if (id.size() == 64) {
                    for (char& c : id)
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    file.sha256 = id;
                }
            }
        }
        files.push_back(std::move(file));
    }
    return files;
}

// Follows the listing from page to page, adding files to one manifest. The loop has no condition
// of its own: it ends by returning after the page without a next link, or by throwing, so a partly
// read listing is not returned after an error.
RepoManifest fetchManifest(const std::string& modelId, const std::string& revision,
                           const DownloadContext& context) {
    // Must precede building the URL, since the id goes into it without percent-encoding.
    validatedModelId(modelId);
    std::string url = hubBase(context.endpoint) + "/api/models/" + modelId + "/tree/" +
                      percentEncodedPath(revision) + "?recursive=true&expand=true";
    try {
        platform::http::originOf(url);
    } catch (const platform::http::HttpError&) {
        throw DownloadError::failedToDownload(modelId + ": invalid tree URL");
    }
    const std::string firstUrl = url;
    RepoManifest manifest{modelId, revision, {}, std::nullopt};
    std::unordered_set<std::string> seen;
    // Every page together, so a listing cannot grow without end in memory.
    std::size_t budget = context.limits.listingBytes;
    for (int page = 0;; ++page) {
        std::string body;
        bool exceeded = false;
        platform::http::Response response = context.http->send(
            hubRequest(url, context), platform::http::collectingAtMost(budget, body, exceeded),
            context.stop);
        if (response.status < 200 || response.status > 299) {
            throw DownloadError::serverStatus(
                modelId + ": tree listing HTTP " + std::to_string(response.status), response.status,
                retryAfterSeconds(response.headers));
        }
        // A network that holds requests back until its sign-in meets the
        // listing first, with its page.
        refuseWebPage(response.headers, modelId + ": tree listing");
        if (exceeded) {
            throw DownloadError::oversized(modelId + ": tree listing",
                                           static_cast<std::int64_t>(context.limits.listingBytes));
        }
        // What is left for later pages shrinks as they arrive: from 100 bytes, pages of 60 and 30
        // leave 10. The exceeded check stands before this so that a cut-off body is neither
        // counted nor parsed.
        budget -= body.size();
        response.body = std::move(body);
        // The first page's commit stands for the whole listing. It later becomes part of file
        // URLs, so a value that is not a valid path component is ignored and commit stays empty.
        if (page == 0) {
            auto commit = response.headers.value("X-Repo-Commit");
            if (commit && isValidPathComponent(*commit)) manifest.commit = *commit;
        }
        for (RepoFile& file : parseTreePage(response.body, modelId)) {
            // If a path appears again, on this page or a later one, its first entry wins.
            // Otherwise totalBytes would count the file twice.
            if (seen.insert(file.path).second) manifest.files.push_back(std::move(file));
        }
        auto link = response.headers.value("Link");
        std::optional<std::string> next = link ? nextPageURL(*link) : std::nullopt;
        if (!next) return manifest;
        // page counts from 0, so with a limit of 64 this is reached at page 63, the 64th, when it
        // still names a successor.
        if (page == maxTreeListingPages - 1) {
            throw DownloadError::failedToDownload(modelId + ": tree listing exceeded " +
                                                  std::to_string(maxTreeListingPages) + " pages");
        }
        // The token goes with every page, so a page may only lead back to
        // the hub that served the first one.
        if (!platform::http::sameOrigin(*next, firstUrl)) {
            throw DownloadError::failedToDownload(modelId +
                                                  ": tree listing points to another host");
        }
        url = *next;
    }
}

// The index is optional, so a bad URL, an HTTP error, a status outside 2xx or an oversized body
// all give nothing instead of failing. The bytes are returned unparsed; weightMapShards checks
// them when they are used.
std::optional<std::string> fetchShardIndex(const std::string& modelId, const RepoManifest& manifest,
                                           const DownloadContext& context) {
    static const std::string indexName = "model.safetensors.index.json";
    if (!manifest.file(indexName)) return std::nullopt;
    std::string url;
    try {
        // Asks for the commit the listing described, so that index and file list belong together;
        // "main" is the fallback when no commit was recorded.
        url = resolveURL(modelId, indexName, manifest.commit.value_or("main"), context.endpoint);
    } catch (const DownloadError&) {
        return std::nullopt;
    }
    try {
        std::string body;
        bool exceeded = false;
        platform::http::Response response = context.http->send(
            hubRequest(url, context),
            platform::http::collectingAtMost(context.limits.listingBytes, body, exceeded),
            context.stop);
        if (response.status >= 200 && response.status <= 299 && !exceeded) return body;
    } catch (const platform::CancellationError&) {
        throw;
    } catch (const platform::http::HttpError&) {
    }
    AudioLog::download().debug("Could not fetch shard index for {}", modelId);
    return std::nullopt;
}

// Drops the .safetensors files the index does not name and keeps every other kind of file. If the
// index names m1.safetensors and m2.safetensors, a model.safetensors beside them goes while
// config.json stays.
std::vector<RepoFile> applyingShardIndex(const std::vector<RepoFile>& files,
                                         std::string_view indexData) {
    std::optional<std::set<std::string>> shards = weightMapShards(indexData, nullptr);
    // An unusable or empty index must leave the list alone, or all .safetensors files would be
    // filtered out.
    if (!shards || shards->empty()) return files;
    std::vector<RepoFile> kept;
    for (const RepoFile& file : files) {
        // Shard names are compared with the full repository path, so a file in a subfolder is kept
        // only if the index spells out that subfolder.
        if (!hasSuffix(file.path, ".safetensors") || shards->count(file.path)) kept.push_back(file);
    }
    return kept;
}

std::optional<std::string> fileSHA256(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> digest = descriptorSHA256(fd);
    ::close(fd);
    return digest;
}

// Reads just the front of the file: eight bytes of header length, then that many bytes of JSON
// whose keys are the tensor names. The tensor data is left unread, so this stays cheap for large
// weights.
std::optional<std::set<std::string>> safetensorsTensorNames(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // A single read may deliver less than asked, so this goes on until count bytes are in;
    // reaching the end of the file earlier counts as failure.
    auto readExactly = [fd](void* into, std::size_t count) {
        auto* bytes = static_cast<char*>(into);
        std::size_t done = 0;
        while (done < count) {
            ssize_t got = ::read(fd, bytes + done, count - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
    std::optional<std::set<std::string>> names;
    unsigned char lengthBytes[8];
    if (readExactly(lengthBytes, 8)) {
        std::uint64_t length = 0;
        // The length is little-endian, so the highest byte is taken first: bytes 10 01 followed by
        // six zeros give 0x0110, or 272.
        for (int i = 7; i >= 0; --i) length = (length << 8) | lengthBytes[i];
        // Checked before allocating, so a damaged length cannot demand more than 2^27 bytes (128
        // MiB).
        if (length >= 1 && length <= (1ull << 27)) {
            std::string header(length, '\0');
            if (readExactly(header.data(), header.size())) {
                nlohmann::json object = nlohmann::json::parse(header, nullptr, false);
                if (!object.is_discarded() && object.is_object()) {
                    // From here on an empty set means a readable header without tensors, while
                    // nothing means the header could not be read.
                    names.emplace();
                    for (auto it = object.begin(); it != object.end(); ++it) {
                        // This key holds the file's free-form metadata and is not a tensor.
                        if (it.key() != "__metadata__") names->insert(it.key());
                    }
                }
            }
        }
    }
    ::close(fd);
    return names;
}

// Deletes model.safetensors once the shards are shown to replace it; each check that fails leaves
// the folder as it was. The order matters: the shards must be present before the tensor names are
// compared, and the removal comes last.
void removeRedundantConsolidatedWeights(const fs::path& folder, std::string_view indexData) {
    static const std::string consolidated = "model.safetensors";
    std::set<std::string> mappedTensors;
    std::optional<std::set<std::string>> shards = weightMapShards(indexData, &mappedTensors);
    // If the index names the consolidated file itself, it is one of the shards and must stay.
    if (!shards || shards->empty() || shards->count(consolidated)) return;
    std::error_code error;
    const fs::path file = folder / consolidated;
    if (!fs::exists(fs::symlink_status(file, error))) return;
    for (const std::string& shard : *shards) {
        // With even one shard absent, the consolidated file may hold the sole local copy of some
        // tensors.
        if (!fs::exists(fs::symlink_status(folder / shard, error))) return;
    }
    std::optional<std::set<std::string>> names = safetensorsTensorNames(file);
    // An unreadable header or one without tensors proves nothing, so the file is kept.
    bool redundant = names && !names->empty();
    if (redundant) {
        for (const std::string& name : *names) {
            // One tensor missing from the index is enough to keep the file: with a, b and c
            // indexed, a file holding a and b may go, but one holding a and d stays.
            if (!mappedTensors.count(name)) {
                redundant = false;
                break;
            }
        }
    }
    if (!redundant) {
        AudioLog::download().debug("Leaving {} in {}: not provably redundant", consolidated,
                                   folder.string());
        return;
    }
    if (fs::remove(file, error)) {
        AudioLog::download().notice(
            "Removed redundant {} from {}: its tensors are all supplied by the indexed shards",
            pub(consolidated), pub(folder.string()));
    } else {
        AudioLog::download().debug("Could not remove {}: {}", file.string(), error.message());
    }
}

}  // namespace HuggingFaceDownloader

}  // namespace AudioCommon
