/*
 * Serves token embeddings from a raw file of half-precision values and returns them as float32
 * tensors padded to a fixed length. The constructor checks the file's exact size, then maps it or,
 * if mapping fails, reads it into memory; one table pointer refers to whichever was used. Lookups
 * only read through that pointer and write to a new tensor, and the destructor releases the
 * mapping.
 */
#include "Qwen3ASR/CoreMLForcedAlignerEmbedding.h"

#include "AudioCommon/AudioModelError.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace Qwen3ASR {

namespace fs = std::filesystem;
using AudioCommon::AudioModelError;
using MLXCommon::MLMultiArray;
using MLXCommon::MLMultiArrayDataType;

namespace {

const std::string embeddingOperation = "CoreML forced aligner embedding";

// Closes the descriptor on every way out of the constructor.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Takes the error number as a value, because the string and path calls made while building the
// message may change errno.
AudioModelError readFailure(const fs::path& file, int error) {
    return AudioModelError::modelLoadFailed(
        file.filename().string(), "Cannot read " + file.string() + ": " + std::strerror(error));
}

}  // namespace

// The destructor does not run when a constructor throws, so the mapping is made as the last step
// before returning, with no later failure that could leak it.
CoreMLForcedAlignerEmbedding::CoreMLForcedAlignerEmbedding(fs::path fileURL, std::int64_t vocabSize,
                                                           std::int64_t hiddenSize)
    : fileURL_(std::move(fileURL)), vocabSize_(vocabSize), hiddenSize_(hiddenSize) {
    if (vocabSize_ < 1 || hiddenSize_ < 1) {
        throw AudioModelError::invalidConfiguration(
            binFilename, "A table of " + std::to_string(vocabSize_) + " × " +
                             std::to_string(hiddenSize_) + " values holds no rows");
    }
    // O_CLOEXEC keeps the descriptor from being passed on to a program started by exec while the
    // table is loading.
    FileDescriptor file{::open(fileURL_.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) throw readFailure(fileURL_, errno);
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) throw readFailure(fileURL_, errno);
    const auto bytes = static_cast<std::int64_t>(status.st_size);
    // Two bytes per value: 1000 rows of 4 values need exactly 8000 bytes. embed relies on this
    // match, since it computes row offsets from the two sizes without looking at the file length
    // again.
    const std::int64_t expected = vocabSize_ * hiddenSize_ * 2;
    // The file type is tested as well because a directory can also be opened read-only.
    if (!S_ISREG(status.st_mode) || bytes != expected) {
        throw AudioModelError::modelLoadFailed(fileURL_.filename().string(),
                                               "Embedding binary is " + std::to_string(bytes) +
                                                   " bytes, expected " + std::to_string(expected) +
                                                   " (" + std::to_string(vocabSize_) + " × " +
                                                   std::to_string(hiddenSize_) + " × 2)");
    }
    const auto size = static_cast<std::size_t>(bytes);
    if (size == 0) return;
    // The mapping stays valid after the descriptor is closed on return. Pages are loaded when
    // first touched, so start-up does not read the whole table.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (mapped != MAP_FAILED) {
        mapping_ = mapped;
        mappedBytes_ = size;
        table_ = static_cast<const std::uint8_t*>(mapped);
        return;
    }
    // Some file systems cannot map; the table is then read whole.
    readBytes_.resize(size);
    std::size_t done = 0;
    // pread may return fewer bytes than asked for, so the loop continues from done: if 5000 of
    // 8000 bytes arrive, the next call asks for 3000 at offset 5000. A call interrupted by a
    // signal is simply repeated.
    while (done < size) {
        const ssize_t got =
            ::pread(file.fd, readBytes_.data() + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw readFailure(fileURL_, errno);
        if (got == 0) throw readFailure(fileURL_, EIO);  // shrank while being read
        done += static_cast<std::size_t>(got);
    }
    // Points into the vector's buffer, so readBytes_ must not be resized after this.
    table_ = readBytes_.data();
}

CoreMLForcedAlignerEmbedding::~CoreMLForcedAlignerEmbedding() {
    // mapping_ is null when the table was read instead; the vector then frees its own memory.
    if (mapping_ != nullptr) ::munmap(mapping_, mappedBytes_);
}

std::unique_ptr<CoreMLForcedAlignerEmbedding> CoreMLForcedAlignerEmbedding::load(
    const fs::path& folder, const CoreMLForcedAlignerTableGeometry& geometry) {
    const fs::path file = folder / binFilename;
    std::error_code error;
    if (!fs::exists(file, error)) {
        throw AudioModelError::modelLoadFailed(
            binFilename, "Missing embed_tokens.fp16.bin in " + folder.string() +
                             ". The CoreML aligner runtime no longer reads embedding.mlpackage — "
                             "re-export with the latest convert_coreml.py.");
    }
    return std::make_unique<CoreMLForcedAlignerEmbedding>(file, geometry.vocabSize,
                                                          geometry.hiddenSize);
}

MLMultiArray CoreMLForcedAlignerEmbedding::embed(std::span<const std::int32_t> tokenIds,
                                                 std::int64_t fixedT,
                                                 std::int64_t hiddenSize) const {
    // The parameter serves only as a cross-check of the caller's expectation; the output is built
    // from the table's own width.
    if (hiddenSize != hiddenSize_) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation, "Hidden size mismatch: requested " + std::to_string(hiddenSize) +
                                    ", table has " + std::to_string(hiddenSize_));
    }
    const auto count = static_cast<std::int64_t>(tokenIds.size());
    if (count > fixedT) {
        throw AudioModelError::inferenceFailed(
            embeddingOperation,
            "Token count " + std::to_string(count) + " exceeds fixed T " + std::to_string(fixedT));
    }
    MLMultiArray out = MLMultiArray::zeros({1, fixedT, hiddenSize_}, MLMultiArrayDataType::float32);
    auto& values = std::get<std::vector<float>>(out.values);
    const auto width = static_cast<std::size_t>(hiddenSize_);
    for (std::int64_t i = 0; i < fixedT; ++i) {
        // Positions after the last token get the row of id 0, not zeros. Ids outside the table are
        // also replaced by 0 without an error: with 1000 rows, id 1000 reads row 0.
        std::int64_t id = i < count ? tokenIds[static_cast<std::size_t>(i)] : 0;
        if (id < 0 || id >= vocabSize_) id = 0;
        // With a width of 4, id 3 starts at byte 3 × 4 × 2 = 24.
        const std::uint8_t* row = table_ + static_cast<std::size_t>(id) * width * 2;
        float* to = values.data() + static_cast<std::size_t>(i) * width;
        for (std::size_t c = 0; c < width; ++c) {
            // Builds each value from its low byte first, so the result does not depend on the
            // host's byte order or on alignment. The bytes 00 3C give 0x3C00, which is 1.0 in half
            // precision.
            const auto bits = static_cast<std::uint16_t>(row[2 * c] | (row[2 * c + 1] << 8));
            to[c] = MLXCommon::Float16{bits}.toFloat();
        }
    }
    return out;
}

void CoreMLForcedAlignerEmbedding::warmUp() const {
    const std::int32_t ids[] = {0, 1, 2};
    (void)embed(ids, 16, hiddenSize_);
}

}  // namespace Qwen3ASR
