#include "MLXCommon/GrowingTensor.h"

#include "Error/ProgrammingError.h"

#include <c10/core/CPUAllocator.h>
#include <c10/util/SmallVector.h>
#include <c10/util/strides.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace MLXCommon {

namespace {

// Owned by the storage of every view of it; the deleter identifies it.
struct Buffer {
    c10::DataPtr memory;
    std::vector<std::int64_t> sizes;  // the whole buffer's, with the room along `dim`
    std::int64_t dim = 0;
    // The length of the longest view handed out: only an append to a view of
    // exactly this length may write past it, and it claims the room first.
    std::atomic<std::int64_t> length{0};
};

void releaseBuffer(void* context) {
    delete static_cast<Buffer*>(context);
}

Buffer* bufferBehind(const at::Tensor& t, std::int64_t dim) {
    if (!t.defined() || !t.has_storage()) return nullptr;
    Buffer* buffer = t.storage().data_ptr().cast_context<Buffer>(&releaseBuffer);
    if (buffer == nullptr || buffer->dim != dim || t.storage_offset() != 0) return nullptr;
    if (t.dim() != static_cast<std::int64_t>(buffer->sizes.size())) return nullptr;
    std::int64_t stride = 1;
    for (std::int64_t d = t.dim() - 1; d >= 0; --d) {
        const std::int64_t size = buffer->sizes[static_cast<std::size_t>(d)];
        if (d != dim && t.size(d) != size) return nullptr;
        if (t.size(d) > 1 && t.stride(d) != stride) return nullptr;
        stride *= size;
    }
    return buffer;
}

// Maps the pages of a new buffer at once. A step writes one position per
// head, each head's room far from the next, so left to fault in a page at a
// time a decoder's caches took a fault for every eight positions of each
// head: about two a layer at each step, at some 5 us each in a virtual
// machine. Where the system cannot, the pages fault in as they are written.
void prefault(void* data, std::size_t bytes) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

at::Tensor newBuffer(std::vector<std::int64_t> sizes, std::int64_t dim, std::int64_t capacity,
                     at::ScalarType type) {
    sizes[static_cast<std::size_t>(dim)] = capacity;
    auto buffer = std::make_unique<Buffer>();
    std::int64_t count = 1;
    for (std::int64_t size : sizes) count *= size;
    const std::size_t bytes = static_cast<std::size_t>(count) * c10::elementSize(type);
    buffer->memory = c10::GetCPUAllocator()->allocate(bytes);
    prefault(buffer->memory.get(), bytes);
    buffer->sizes = sizes;
    buffer->dim = dim;
    void* data = buffer->memory.get();
    Buffer* context = buffer.release();
    return at::for_blob(data, sizes)
        .context(context, &releaseBuffer)
        .options(at::TensorOptions().dtype(type))
        .make_tensor();
}

}  // namespace

at::Tensor appendGrowing(const at::Tensor& past, const at::Tensor& next, std::int64_t dim) {
    if (dim < 0) dim += next.dim();
    if (!past.defined()) return appendGrowing(next.narrow(dim, 0, 0), next, dim);
    if (past.dim() != next.dim() || dim < 0 || dim >= next.dim()) {
        platform::programmingError("appendGrowing: tensors of unequal rank or no such axis");
    }
    for (std::int64_t d = 0; d < next.dim(); ++d) {
        if (d != dim && past.size(d) != next.size(d)) {
            platform::programmingError("appendGrowing: sizes differ off the growing axis");
        }
    }
    const std::int64_t held = past.size(dim);
    const std::int64_t length = held + next.size(dim);
    if (past.scalar_type() == at::promote_types(past.scalar_type(), next.scalar_type())) {
        if (at::Tensor grown = growInPlace(past, next.size(dim), dim); grown.defined()) {
            grown.narrow(dim, held, next.size(dim)).copy_(next);
            return grown;
        }
    }
    // Doubling keeps the copies of a cache grown a position at a time to
    // about one per position in total.
    const auto capacity = std::max<std::int64_t>(
        16, static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(length) + 1)));
    const at::Tensor whole = newBuffer(next.sizes().vec(), dim, capacity,
                                       at::promote_types(past.scalar_type(), next.scalar_type()));
    static_cast<Buffer*>(whole.storage().data_ptr().get_context())->length = length;
    whole.narrow(dim, 0, held).copy_(past);
    whole.narrow(dim, held, next.size(dim)).copy_(next);
    return whole.narrow(dim, 0, length);
}

at::Tensor growingCopy(const at::Tensor& t, std::int64_t dim, std::int64_t capacity) {
    if (dim < 0) dim += t.dim();
    if (dim < 0 || dim >= t.dim()) platform::programmingError("growingCopy: no such axis");
    const std::int64_t length = t.size(dim);
    const at::Tensor whole =
        newBuffer(t.sizes().vec(), dim, std::max(capacity, length), t.scalar_type());
    static_cast<Buffer*>(whole.storage().data_ptr().get_context())->length = length;
    whole.narrow(dim, 0, length).copy_(t);
    return whole.narrow(dim, 0, length);
}

at::Tensor growInPlace(const at::Tensor& past, std::int64_t count, std::int64_t dim) {
    if (dim < 0) dim += past.dim();
    Buffer* buffer = bufferBehind(past, dim);
    if (buffer == nullptr || count < 0) return {};
    const std::int64_t held = past.size(dim);
    const std::int64_t length = held + count;
    std::int64_t expected = held;
    if (length > buffer->sizes[static_cast<std::size_t>(dim)] ||
        !buffer->length.compare_exchange_strong(expected, length)) {
        return {};
    }
    // One view of the buffer at the new length: a decoder step grows two
    // caches a layer, and each view libtorch makes costs microseconds.
    c10::SmallVector<std::int64_t, 8> sizes(buffer->sizes.begin(), buffer->sizes.end());
    sizes[static_cast<std::size_t>(dim)] = length;
    return past.as_strided(sizes, c10::contiguous_strides(buffer->sizes), 0);
}

std::int64_t growingCapacity(const at::Tensor& t, std::int64_t dim) {
    if (dim < 0) dim += t.dim();
    const Buffer* buffer = bufferBehind(t, dim);
    return buffer != nullptr ? buffer->sizes[static_cast<std::size_t>(dim)] : t.size(dim);
}

}  // namespace MLXCommon
