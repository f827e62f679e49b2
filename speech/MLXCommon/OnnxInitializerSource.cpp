/*
 * Opening parses the whole model once, which fills a list of initializers, their records in the
 * same order and an index from name to position; read then only looks a name up and copies.
 * Initializers with raw data are found by their offset from the start of the mapping, so the
 * mapping has to live as long as the object, while the others carry their own decoded bytes.
 */
#include "MLXCommon/OnnxInitializerSource.h"

#include "Files/Files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace MLXCommon {

at::ScalarType scalarType(OnnxDType dtype) {
    switch (dtype) {
        case OnnxDType::F32:
            return at::kFloat;
        case OnnxDType::U8:
            return at::kByte;
        case OnnxDType::I8:
            return at::kChar;
        case OnnxDType::I16:
            return at::kShort;
        case OnnxDType::I32:
            return at::kInt;
        case OnnxDType::I64:
            return at::kLong;
        case OnnxDType::Bool:
            return at::kBool;
        case OnnxDType::F16:
            return at::kHalf;
        case OnnxDType::F64:
            return at::kDouble;
        case OnnxDType::BF16:
            return at::kBFloat16;
    }
    return at::kByte;
}

OnnxInitializerSource::OnnxInitializerSource(const std::filesystem::path& path) : path_(path) {
    using Kind = CheckpointError::Kind;
    const platform::files::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw CheckpointError(Kind::unreadable, path, "cannot open the file");
    }
    mappedSize_ = static_cast<std::size_t>(status.st_size);
    // mmap refuses a length of 0, so an empty file stays unmapped and the parser reports it as a
    // model without a graph. The mapping remains valid after fd is closed.
    if (mappedSize_ > 0) {
        void* data = ::mmap(nullptr, mappedSize_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (data == MAP_FAILED)
            throw CheckpointError(Kind::unreadable, path, "cannot map the file");
        mapped_ = static_cast<const std::uint8_t*>(data);
    }
    // A constructor that throws gets no destructor call, so the mapping is released here before
    // the error goes on.
    try {
        initializers_ = parseOnnxInitializers({mapped_, mappedSize_}, path);
    } catch (...) {
        if (mapped_ != nullptr) ::munmap(const_cast<std::uint8_t*>(mapped_), mappedSize_);
        throw;
    }
    for (std::size_t i = 0; i < initializers_.size(); ++i) {
        const auto& tensor = initializers_[i];
        records_.push_back({tensor.name, scalarType(tensor.dtype), tensor.shape});
        byName_.emplace(tensor.name, i);
    }
}

OnnxInitializerSource::~OnnxInitializerSource() {
    if (mapped_ != nullptr) ::munmap(const_cast<std::uint8_t*>(mapped_), mappedSize_);
}

at::Tensor OnnxInitializerSource::read(const std::string& name) const {
    const auto found = byName_.find(name);
    if (found == byName_.end()) {
        throw CheckpointError(CheckpointError::Kind::malformed, path_,
                              "no initializer named " + name);
    }
    const OnnxInitializer& tensor = initializers_[found->second];
    at::Tensor out = at::empty(tensor.shape, at::TensorOptions().dtype(scalarType(tensor.dtype)));
    const std::uint8_t* from = tensor.inFile ? mapped_ + tensor.offset : tensor.decoded.data();
    // An empty tensor may have a null pointer on either side, which memcpy does not allow even for
    // zero bytes.
    if (tensor.size > 0) std::memcpy(out.data_ptr(), from, tensor.size);
    return out;
}

}  // namespace MLXCommon
