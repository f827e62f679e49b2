#include "MLXCommon/SafeTensors.h"

#include "Files/Files.h"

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
    std::string_view name;
    at::ScalarType scalar;
    std::size_t bytes;
};

constexpr DTypeInfo dtypes[] = {
    {SafeTensorsDType::F32, "F32", at::kFloat, 4},
    {SafeTensorsDType::F16, "F16", at::kHalf, 2},
    {SafeTensorsDType::BF16, "BF16", at::kBFloat16, 2},
    {SafeTensorsDType::I32, "I32", at::kInt, 4},
    {SafeTensorsDType::U32, "U32", at::kInt, 4},
    {SafeTensorsDType::U8, "U8", at::kByte, 1},
    {SafeTensorsDType::I8, "I8", at::kChar, 1},
};

const DTypeInfo& infoOf(SafeTensorsDType dtype) {
    for (const DTypeInfo& info : dtypes) {
        if (info.dtype == dtype) return info;
    }
    std::abort();
}

// Keeps a file's mapping alive for as long as any tensor views it.
class Mapping {
  public:
    Mapping(void* data, std::size_t size) : data_(data), size_(size) {}
    ~Mapping() {
        if (data_ != nullptr && data_ != MAP_FAILED) ::munmap(data_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(data_); }
    std::size_t size() const { return size_; }

  private:
    void* data_;
    std::size_t size_;
};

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
    if (size < 8) {
        ::close(fd);
        throw SafeTensorsError(SafeTensorsError::Kind::truncated, path, "no header length");
    }
    // Private and writable: an in-place operation on a loaded tensor copies
    // the page instead of faulting or changing the file.
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    int err = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        throw SafeTensorsError(SafeTensorsError::Kind::unreadable, path, std::strerror(err));
    }
    return std::make_shared<Mapping>(data, size);
}

struct Entry {
    std::string name;
    const DTypeInfo* info;
    std::vector<std::int64_t> shape;
    std::uint64_t begin;
    std::uint64_t end;
};

struct Header {
    std::vector<Entry> entries;
    std::map<std::string, std::string> metadata;
    std::uint64_t dataStart;
};

Header parseHeader(const Mapping& mapping, const fs::path& path) {
    using Kind = SafeTensorsError::Kind;
    std::uint64_t length = 0;
    for (int i = 7; i >= 0; --i) length = (length << 8) | mapping.bytes()[i];
    if (length < 2 || length > maxSafeTensorsHeaderBytes) {
        throw SafeTensorsError(Kind::malformedHeader, path,
                               "header length " + std::to_string(length) + " out of range");
    }
    if (length > mapping.size() - 8) {
        throw SafeTensorsError(Kind::truncated, path, "header runs past the end of the file");
    }
    std::string_view text(reinterpret_cast<const char*>(mapping.bytes() + 8), length);
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw SafeTensorsError(Kind::malformedHeader, path, "header is not a JSON object");
    }
    Header header;
    header.dataStart = 8 + length;
    const std::uint64_t dataSize = mapping.size() - header.dataStart;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const nlohmann::json& value = it.value();
        if (it.key() == "__metadata__") {
            if (!value.is_object()) throw SafeTensorsError(Kind::malformedHeader, path, "metadata");
            for (auto m = value.begin(); m != value.end(); ++m) {
                if (!m.value().is_string()) {
                    throw SafeTensorsError(Kind::malformedHeader, path, "metadata " + m.key());
                }
                header.metadata[m.key()] = m.value().get<std::string>();
            }
            continue;
        }
        auto dtype = value.find("dtype");
        auto shape = value.find("shape");
        auto offsets = value.find("data_offsets");
        if (!value.is_object() || dtype == value.end() || !dtype->is_string() ||
            shape == value.end() || !shape->is_array() || offsets == value.end() ||
            !offsets->is_array() || offsets->size() != 2 || !(*offsets)[0].is_number_unsigned() ||
            !(*offsets)[1].is_number_unsigned()) {
            throw SafeTensorsError(Kind::malformedHeader, path, "entry " + it.key());
        }
        auto kind = safeTensorsDTypeFromRawValue(dtype->get<std::string>());
        if (!kind) {
            throw SafeTensorsError(Kind::unsupportedDType, path,
                                   it.key() + " has dtype " + dtype->get<std::string>());
        }
        Entry entry{it.key(),
                    &infoOf(*kind),
                    {},
                    (*offsets)[0].get<std::uint64_t>(),
                    (*offsets)[1].get<std::uint64_t>()};
        unsigned __int128 count = 1;
        for (const auto& size : *shape) {
            if (!size.is_number_unsigned()) {
                throw SafeTensorsError(Kind::malformedHeader, path, "shape of " + it.key());
            }
            std::uint64_t dim = size.get<std::uint64_t>();
            count *= dim;
            if (dim > static_cast<std::uint64_t>(INT64_MAX) || count > dataSize) {
                throw SafeTensorsError(Kind::outOfBounds, path, "shape of " + it.key());
            }
            entry.shape.push_back(static_cast<std::int64_t>(dim));
        }
        unsigned __int128 bytes = count * entry.info->bytes;
        if (entry.begin > entry.end || entry.end > dataSize ||
            static_cast<unsigned __int128>(entry.end - entry.begin) != bytes) {
            throw SafeTensorsError(Kind::outOfBounds, path, "byte range of " + it.key());
        }
        header.entries.push_back(std::move(entry));
    }
    std::vector<const Entry*> byOffset;
    for (const Entry& entry : header.entries) {
        if (entry.end > entry.begin) byOffset.push_back(&entry);
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [](const Entry* a, const Entry* b) { return a->begin < b->begin; });
    for (std::size_t i = 1; i < byOffset.size(); ++i) {
        if (byOffset[i]->begin < byOffset[i - 1]->end) {
            throw SafeTensorsError(Kind::overlap, path,
                                   byOffset[i - 1]->name + " and " + byOffset[i]->name);
        }
    }
    return header;
}

std::string describe(SafeTensorsError::Kind kind) {
    switch (kind) {
        case SafeTensorsError::Kind::unreadable:
            return "cannot be read";
        case SafeTensorsError::Kind::truncated:
            return "is truncated";
        case SafeTensorsError::Kind::malformedHeader:
            return "has a malformed header";
        case SafeTensorsError::Kind::unsupportedDType:
            return "holds an unsupported tensor type";
        case SafeTensorsError::Kind::outOfBounds:
            return "names data outside the file";
        case SafeTensorsError::Kind::overlap:
            return "holds overlapping tensors";
    }
    return "is unusable";
}

}  // namespace

SafeTensorsError::SafeTensorsError(Kind kind, const fs::path& path, const std::string& detail)
    : platform::Error("safetensors file " + path.string() + " " + describe(kind) + ": " + detail,
                      "The model file " + path.filename().string() + " " + describe(kind) + "."),
      kind_(kind) {}

std::string_view rawValue(SafeTensorsDType dtype) {
    return infoOf(dtype).name;
}

std::optional<SafeTensorsDType> safeTensorsDTypeFromRawValue(std::string_view text) {
    for (const DTypeInfo& info : dtypes) {
        if (info.name == text) return info.dtype;
    }
    return std::nullopt;
}

TensorMap readSafeTensors(const fs::path& path) {
    std::shared_ptr<Mapping> mapping = mapFile(path);
    Header header = parseHeader(*mapping, path);
    TensorMap tensors;
    for (const Entry& entry : header.entries) {
        const std::uint8_t* data = mapping->bytes() + header.dataStart + entry.begin;
        auto options = at::TensorOptions().dtype(entry.info->scalar);
        if (reinterpret_cast<std::uintptr_t>(data) % entry.info->bytes != 0 ||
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

std::map<std::string, std::string> readSafeTensorsMetadata(const fs::path& path) {
    std::shared_ptr<Mapping> mapping = mapFile(path);
    return parseHeader(*mapping, path).metadata;
}

void writeSafeTensors(const fs::path& path, const TensorMap& tensors,
                      const std::map<std::string, std::string>& metadata,
                      const std::set<std::string>& asU32) {
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    if (!metadata.empty()) header["__metadata__"] = metadata;
    std::vector<at::Tensor> contiguous;
    std::uint64_t offset = 0;
    for (const auto& [name, tensor] : tensors) {
        at::Tensor data = tensor.contiguous().cpu();
        std::string dtype;
        for (const DTypeInfo& info : dtypes) {
            if (info.scalar == data.scalar_type() && info.dtype != SafeTensorsDType::U32) {
                dtype = std::string(info.name);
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
        offset += bytes;
        contiguous.push_back(data);
    }
    std::string text = header.dump();
    // Pad so that the data start is 8-byte aligned and tensors can be viewed.
    while ((8 + text.size()) % 8 != 0) text += ' ';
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
