/*
 * Maps safetensors files into memory, hands their data out as tensors, and writes such files. Each
 * reader maps the file and then parses the header over the mapped bytes; that parse checks the
 * byte ranges, so the pointer arithmetic after it makes no checks of its own. A tensor that views
 * the file shares ownership of the mapping, so it may outlive the reader that made it. The writer
 * goes the other way: it lays out offsets, builds the whole file in memory and hands it over in
 * one atomic write.
 */
#include "MLXCommon/SafeTensors.h"

#include "Files/Files.h"

#include "Error/ProgrammingError.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace MLXCommon {

namespace fs = std::filesystem;

namespace {

struct DTypeInfo {
    SafeTensorsDType dtype;
    at::ScalarType scalar;
};

// I32 and U32 share one tensor type, so looking up by dtype has one answer, but looking up by
// tensor type has two. The writer has to choose between them.
constexpr DTypeInfo dtypes[] = {
    {SafeTensorsDType::F32, at::kFloat},     {SafeTensorsDType::F16, at::kHalf},
    {SafeTensorsDType::BF16, at::kBFloat16}, {SafeTensorsDType::I32, at::kInt},
    {SafeTensorsDType::U32, at::kInt},       {SafeTensorsDType::U8, at::kByte},
    {SafeTensorsDType::I8, at::kChar},
};

const DTypeInfo& infoOf(SafeTensorsDType dtype) {
    for (const DTypeInfo& info : dtypes) {
        if (info.dtype == dtype) return info;
    }
    platform::programmingError("SafeTensors: a dtype missing from the table");
}

// Keeps a file's mapping alive for as long as any tensor views it.
class Mapping {
  public:
    // Takes ownership of the mapped region, which the destructor unmaps. Copying is deleted
    // because a second owner would unmap the same region again.
    Mapping(void* data, std::size_t size) : data_(data), size_(size) {}
    ~Mapping() {
        if (data_ != nullptr && data_ != MAP_FAILED) ::munmap(data_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(data_); }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> span() const { return {bytes(), size_}; }

  private:
    void* data_;
    std::size_t size_;
};

// Maps a whole regular file of at least 8 bytes, or throws SafeTensorsError. The descriptor is
// closed on every path, since a mapping stays valid without it.
std::shared_ptr<Mapping> mapFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw SafeTensorsError(SafeTensorsError::Kind::unreadable, path, std::strerror(errno));
    }
    struct ::stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw SafeTensorsError(SafeTensorsError::Kind::unreadable, path, "not a regular file");
    }
    auto size = static_cast<std::size_t>(info.st_size);
    // The length prefix alone takes 8 bytes. This also keeps a size of zero from reaching mmap,
    // which refuses it.
    if (size < 8) {
        ::close(fd);
        throw SafeTensorsError(SafeTensorsError::Kind::truncated, path, "no header length");
    }
    // Private and writable: an in-place operation on a loaded tensor copies
    // the page instead of faulting or changing the file.
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    // Saved before close, which may overwrite errno.
    int err = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        throw SafeTensorsError(SafeTensorsError::Kind::unreadable, path, std::strerror(err));
    }
    return std::make_shared<Mapping>(data, size);
}

// The whole pages inside [data, data + bytes), which no other entry shares.
void releasePages(const std::uint8_t* data, std::size_t bytes) {
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so edge pages that may hold a neighbour's bytes
    // are kept. With 4096-byte pages, 10000 bytes at address 5000 give 8192 to 12288, one page;
    // 1000 bytes there give an end below the begin, and nothing is released.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    // The mapping is private and never written through a released view, so
    // its pages come back from the file if they are read again.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace

at::ScalarType scalarTypeOf(SafeTensorsDType dtype) {
    return infoOf(dtype).scalar;
}

MappedSafeTensors::MappedSafeTensors(const fs::path& path) : path_(path) {
    std::shared_ptr<Mapping> mapping = mapFile(path);
    header_ = parseSafeTensorsHeader(mapping->span(), path);
    bytes_ = mapping->bytes();
    // The pointer becomes a shared_ptr to const void but keeps its original deleter, so the file
    // is still unmapped at the end. Moving it leaves the mapping in place, so bytes_ stays valid.
    mapping_ = std::move(mapping);
}

// The entry must come from this file's own header, because its offsets are used here without
// another check.
at::Tensor MappedSafeTensors::tensor(const SafeTensorsEntry& entry) const {
    const std::uint8_t* data = bytes_ + header_.dataStart + entry.begin;
    const std::size_t bytes = entry.end - entry.begin;
    auto options = at::TensorOptions().dtype(infoOf(entry.dtype).scalar);
    // An address has to be a multiple of the element size to be viewed: data at an address ending
    // 2 past a multiple of 4 is copied for F32 but viewed for F16.
    if (reinterpret_cast<std::uintptr_t>(data) % elementBytes(entry.dtype) != 0 || bytes == 0) {
        at::Tensor copy = at::empty(entry.shape, options);
        if (bytes > 0) std::memcpy(copy.data_ptr(), data, bytes);
        releasePages(data, bytes);
        return copy;
    }
    return at::from_blob(
        const_cast<std::uint8_t*>(data), entry.shape,
        [keep = mapping_, data, bytes](void*) mutable {
            // The pages go back before the reference is dropped, since dropping the last one
            // unmaps the region this call works on.
            releasePages(data, bytes);
            keep.reset();
        },
        options);
}

// Views made here do not release pages one by one: the mapping stays whole until the last view
// goes, or ends on return if every tensor was copied.
TensorMap readSafeTensors(const fs::path& path) {
    std::shared_ptr<Mapping> mapping = mapFile(path);
    const SafeTensorsHeader header = parseSafeTensorsHeader(mapping->span(), path);
    TensorMap tensors;
    for (const SafeTensorsEntry& entry : header.entries) {
        const std::uint8_t* data = mapping->bytes() + header.dataStart + entry.begin;
        auto options = at::TensorOptions().dtype(infoOf(entry.dtype).scalar);
        if (reinterpret_cast<std::uintptr_t>(data) % elementBytes(entry.dtype) != 0 ||
            entry.end == entry.begin) {
            // Misaligned (or empty) data is copied rather than viewed.
            at::Tensor copy = at::empty(entry.shape, options);
            if (entry.end > entry.begin)
                std::memcpy(copy.data_ptr(), data, entry.end - entry.begin);
            tensors[entry.name] = copy;
            continue;
        }
        std::shared_ptr<Mapping> keep = mapping;
        tensors[entry.name] = at::from_blob(
            const_cast<std::uint8_t*>(data), entry.shape, [keep](void*) mutable { keep.reset(); },
            options);
    }
    return tensors;
}

// The full header is parsed, so a bad tensor entry throws here too, even though only the metadata
// is wanted.
std::map<std::string, std::string> readSafeTensorsMetadata(const fs::path& path) {
    std::shared_ptr<Mapping> mapping = mapFile(path);
    return parseSafeTensorsHeader(mapping->span(), path).metadata;
}

void writeSafeTensors(const fs::path& path, const TensorMap& tensors,
                      const std::map<std::string, std::string>& metadata,
                      const std::set<std::string>& asU32) {
    // The ordered variant keeps insertion order, so the header lists tensors in the order their
    // data follows.
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    if (!metadata.empty()) header["__metadata__"] = metadata;
    std::vector<at::Tensor> contiguous;
    std::uint64_t offset = 0;
    for (const auto& [name, tensor] : tensors) {
        // Makes the bytes dense and row-major in host memory; a transposed view would otherwise be
        // written in its storage order.
        at::Tensor data = tensor.contiguous().cpu();
        std::string dtype;
        for (const DTypeInfo& info : dtypes) {
            // U32 is skipped because it shares int32 with I32 and comes later in the table, so it
            // would win for every int32 tensor. A type with no row, such as double, leaves dtype
            // empty and is refused below.
            if (info.scalar == data.scalar_type() && info.dtype != SafeTensorsDType::U32) {
                dtype = std::string(rawValue(info.dtype));
            }
        }
        if (dtype.empty()) {
            throw SafeTensorsError(SafeTensorsError::Kind::unsupportedDType, path,
                                   name + " cannot be written");
        }
        if (asU32.count(name) && data.scalar_type() == at::kInt) dtype = "U32";
        std::uint64_t bytes = static_cast<std::uint64_t>(data.nbytes());
        header[name] = {{"dtype", dtype},
                        {"shape", data.sizes().vec()},
                        {"data_offsets", {offset, offset + bytes}}};
        // Tensors are packed without gaps. An F32 tensor after a 3-byte U8 one starts misaligned,
        // and the readers copy it.
        offset += bytes;
        contiguous.push_back(data);
    }
    std::string text = header.dump();
    // Pad so that the data start is 8-byte aligned and tensors can be viewed.
    while ((8 + text.size()) % 8 != 0) text += ' ';
    // The length counts the padding. A 61-byte header gets three spaces, so 64 is stored and the
    // data starts at byte 72.
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    out += text;
    for (const at::Tensor& data : contiguous) {
        out.append(static_cast<const char*>(data.data_ptr()), data.nbytes());
    }
    try {
        platform::files::writeAtomically(path, out, {0644, {}});
    } catch (const platform::files::FileError& error) {
        throw SafeTensorsError(SafeTensorsError::Kind::unreadable, path, error.what());
    }
}

}  // namespace MLXCommon
