/*
 * Lays out a safetensors file in full before the first tensor arrives. The constructor turns the
 * plan into byte ranges and a JSON header, creates the file and writes that header. Each append()
 * then adds raw bytes at the end, so tensors must come in plan order for the offsets already on
 * disk to hold. The count of written tensors links append(), next() and finish(), and a descriptor
 * of -1 marks the writer as closed.
 */
#include "MLXCommon/SafeTensorsWriter.h"

#include "MLXCommon/SafeTensors.h"

#include "Files/Files.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace MLXCommon {

namespace fs = std::filesystem;
using Kind = SafeTensorsError::Kind;

std::uint64_t PlannedTensor::bytes() const {
    // An empty shape is a scalar of one element, and a size of 0 gives 0 bytes. A negative size
    // would wrap here, so the constructor rejects those before calling this.
    std::uint64_t count = 1;
    for (const std::int64_t size : shape) count *= static_cast<std::uint64_t>(size);
    return count * elementBytes(dtype);
}

SafeTensorsWriter::SafeTensorsWriter(fs::path path, std::vector<PlannedTensor> plan,
                                     const std::map<std::string, std::string>& metadata)
    : path_(std::move(path)), plan_(std::move(plan)) {
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    if (!metadata.empty()) header["__metadata__"] = metadata;
    std::set<std::string> names;
    std::uint64_t offset = 0;
    for (const PlannedTensor& tensor : plan_) {
        // The metadata key is refused as a tensor name because it would replace the metadata entry
        // in the header.
        if (tensor.name == "__metadata__" || !names.insert(tensor.name).second)
            throw SafeTensorsError(Kind::malformedHeader, path_, tensor.name + " planned twice");
        for (const std::int64_t size : tensor.shape)
            if (size < 0)
                throw SafeTensorsError(Kind::malformedHeader, path_, "shape of " + tensor.name);
        const std::uint64_t bytes = tensor.bytes();
        // Offsets count from the start of the data, not of the file: tensors of 16 and 8 bytes get
        // [0, 16] and [16, 24].
        header[tensor.name] = {{"dtype", std::string(rawValue(tensor.dtype))},
                               {"shape", tensor.shape},
                               {"data_offsets", {offset, offset + bytes}}};
        offset += bytes;
    }
    std::string text = header.dump();
    // The data starts 8-byte aligned, so that readers can view the tensors.
    while ((8 + text.size()) % 8 != 0) text += ' ';
    std::string prefix(8, '\0');
    // The header length, padding included, goes first as 8 little-endian bytes: 264 is written as
    // 08 01 and six zeros.
    for (int i = 0; i < 8; ++i) prefix[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    prefix += text;
    total_ = prefix.size() + offset;
    // Opened only after the whole plan has passed, so a rejected plan leaves no file behind.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) throw SafeTensorsError(Kind::unreadable, path_, std::strerror(errno));
    try {
        platform::files::writeAll(
            fd_, {reinterpret_cast<const std::uint8_t*>(prefix.data()), prefix.size()}, path_);
    } catch (const platform::files::FileError& error) {
        ::close(fd_);
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        fd_ = -1;
        throw SafeTensorsError(Kind::unreadable, path_, error.what());
    }
}

SafeTensorsWriter::~SafeTensorsWriter() {
    if (fd_ >= 0) ::close(fd_);
}

std::string SafeTensorsWriter::next() const {
    return written_ < plan_.size() ? plan_[written_].name : std::string();
}

void SafeTensorsWriter::append(const at::Tensor& tensor) {
    if (fd_ < 0 || written_ >= plan_.size())
        throw SafeTensorsError(Kind::outOfBounds, path_, "a tensor beyond the plan");
    const PlannedTensor& planned = plan_[written_];
    if (tensor.scalar_type() != scalarTypeOf(planned.dtype) ||
        tensor.sizes().vec() != planned.shape)
        throw SafeTensorsError(Kind::outOfBounds, path_,
                               planned.name + " does not have its planned type and shape");
    // A transposed or strided view is copied into row-major order, since the write takes one
    // unbroken run of bytes.
    const at::Tensor data = tensor.contiguous();
    try {
        platform::files::writeAll(
            fd_, {static_cast<const std::uint8_t*>(data.data_ptr()), planned.bytes()}, path_);
    } catch (const platform::files::FileError& error) {
        throw SafeTensorsError(Kind::unreadable, path_, error.what());
    }
    // Counted only after a complete write, so finish() still reports a tensor whose write failed.
    ++written_;
}

void SafeTensorsWriter::finish() {
    if (written_ != plan_.size())
        throw SafeTensorsError(Kind::truncated, path_, plan_[written_].name + " was not written");
    if (fd_ < 0) return;
    // Cleared before anything can throw, so the destructor never closes the descriptor twice and a
    // second finish() does nothing.
    const int fd = std::exchange(fd_, -1);
    const bool synced = ::fsync(fd) == 0;
    // Saved because close() may overwrite the reason fsync() failed.
    const int error = errno;
    if (::close(fd) != 0 || !synced)
        throw SafeTensorsError(Kind::unreadable, path_, std::strerror(synced ? errno : error));
}

}  // namespace MLXCommon
