/*
 * Turns a weights file into a model that can build any number of suppressor states. The
 * constructor checks the path, type and size, reads and parses the text, then writes the parsed
 * text into a sealed in-memory file and keeps its descriptor. States are built from that copy's
 * path, so later changes to the file on disk do not reach them. Failures in these steps surface as
 * LoadError, either missing or invalid.
 */
#include "OrvoPipeline/RNNoiseModel.h"

#include "Files/Files.h"
#include "OrvoPipeline/RNNoiseWeights.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace OrvoPipeline {

namespace {

// Far above the largest well-formed model (about 300,000 small integers), so
// only a file that cannot be a model is refused unread.
constexpr std::uintmax_t maxFileSize = 16u << 20;

std::string errnoText(int code) {
    return std::strerror(code);
}

// The caller owns the returned descriptor. Errors are thrown as RNNoiseState::Error so that the
// constructor's catch turns them into LoadError.
int sealedCopy(const std::string& text) {
    const int fd = memfd_create("rnnoise-weights", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) throw RNNoiseState::Error("memfd_create: " + errnoText(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first because close() may overwrite errno.
            const int code = errno;
            ::close(fd);
            throw RNNoiseState::Error("writing the weights copy: " + errnoText(code));
        }
        written += static_cast<std::size_t>(n);
    }
    // Fixes both size and content, and F_SEAL_SEAL stops further seals from being added.
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) != 0) {
        const int code = errno;
        ::close(fd);
        throw RNNoiseState::Error("sealing the weights copy: " + errnoText(code));
    }
    return fd;
}

}  // namespace

RNNoiseModel::LoadError::LoadError(Kind kind, std::filesystem::path path,
                                   const std::string& logText, std::string userText)
    : platform::Error(logText, std::move(userText)), kind_(kind), path_(std::move(path)) {}

RNNoiseModel::LoadError RNNoiseModel::LoadError::missing(const std::filesystem::path& path) {
    std::string text = fmt::format(
        "RNNoise weights not found at {} \u2014 the noise filter expects its weights file, "
        "named {}, at that path",
        path.string(), fileName);
    return LoadError(Kind::missing, path, text, text);
}

RNNoiseModel::LoadError RNNoiseModel::LoadError::invalid(const std::filesystem::path& path,
                                                         const std::string& reason) {
    const std::string text =
        fmt::format("RNNoise weights at {} could not be loaded", path.string());
    // The reason goes to the log text only; the user text stays general.
    return LoadError(Kind::invalid, path, reason.empty() ? text : text + ": " + reason, text);
}

RNNoiseModel::RNNoiseModel(const std::filesystem::path& contentsOf) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(contentsOf, ec);
    // exists() also returns false when the lookup itself fails, for example on a forbidden
    // directory. Only a clean "no" counts as missing; the rest falls through to invalid.
    if (!exists && !ec) throw LoadError::missing(contentsOf);
    if (!std::filesystem::is_regular_file(contentsOf, ec)) {
        throw LoadError::invalid(contentsOf, "not a readable regular file");
    }
    const std::uintmax_t size = std::filesystem::file_size(contentsOf, ec);
    if (ec) throw LoadError::invalid(contentsOf, "its size cannot be read: " + ec.message());
    if (size > maxFileSize) throw LoadError::invalid(contentsOf, "too large for a model");

    std::string text;
    try {
        text = platform::files::readFile(contentsOf);
    } catch (const std::exception& error) {
        throw LoadError::invalid(contentsOf, error.what());
    }
    RNNoiseWeights weights;
    try {
        weights = RNNoiseWeights::parse(text);
    } catch (const RNNoiseWeights::FormatError& error) {
        throw LoadError::invalid(contentsOf, error.reason());
    }

    try {
        sealedFile_ = sealedCopy(weights.text());
        // Opening this path gives a fresh file offset at 0, although the writes left the
        // descriptor's own offset at the end.
        sealedPath_ = fmt::format("/proc/self/fd/{}", sealedFile_);
        // A trial state, discarded at once, so unusable weights fail here and not at the first
        // denoiser.
        makeState();
    } catch (const RNNoiseState::Error& error) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        if (sealedFile_ >= 0) ::close(sealedFile_);
        throw LoadError::invalid(contentsOf, error.what());
    } catch (...) {
        if (sealedFile_ >= 0) ::close(sealedFile_);
        throw;
    }
}

RNNoiseModel::~RNNoiseModel() {
    if (sealedFile_ >= 0) ::close(sealedFile_);
}

// The path resolves only while this model holds its descriptor open.
std::unique_ptr<RNNoiseState> RNNoiseModel::makeState() const {
    return std::make_unique<RNNoiseState>(sealedPath_);
}

}  // namespace OrvoPipeline
