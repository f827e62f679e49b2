/*
 * Opens a zip-form PyTorch checkpoint, checks its directory, and hands out tensors by name on
 * demand. The constructors funnel into open, which finds the archive's single top folder, parses
 * its data.pkl into tensor and storage descriptions, and matches each storage to a zip member
 * whose recorded size is plausible. No tensor data is read at that stage. read later uses those
 * tables to pull one tensor's span from its member, under a mutex, because the open zip handle is
 * shared by the calls. Failures found here are thrown as CheckpointError with a kind and the path.
 */
#include "MLXCommon/PyTorchCheckpoint.h"

#include "Files/ZipLibrary.h"
#include "MLXCommon/Utf8Text.h"
#include "Text/Text.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>

namespace MLXCommon {

namespace fs = std::filesystem;

namespace {

using Kind = CheckpointError::Kind;

constexpr zip_int64_t maxZipMembers = zip_int64_t{1} << 20;
// Deflate's longest match yields 258 bytes and costs at least two bits, so one packed byte gives
// at most 4 * 258 = 1032 bytes.
constexpr std::uint64_t maxDeflateRatio = 1032;

// No name in the archive is ever used as a path, but one that would climb
// out of a folder marks an archive made to be unpacked somewhere harmful.
bool isConfinedMemberName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) {
        return false;
    }
    // Whole components are compared, so "a/..b" passes while "a/../b" is refused. The bound is <=
    // because a name ending in a slash leaves start equal to its size, where substr still gives an
    // empty piece; one past that would throw.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

[[noreturn]] void refuseCheckpoint(const std::filesystem::path& path, Kind kind,
                                   const std::string& detail) {
    throw CheckpointError(kind, path, detail);
}

// Turns a failure to obtain the zip library into a CheckpointError, so callers opening a
// checkpoint meet one error type for it.
const platform::files::ZipLibrary& checkpointZip(const std::filesystem::path& path) {
    try {
        return platform::files::zipLibrary();
    } catch (const platform::Error& error) {
        throw CheckpointError(Kind::unreadable, path, error.what());
    }
}

}  // namespace

// Owns the zip handle. Since the object already belongs to archive_ when the handle is opened, a
// refusal later in open releases the handle as the constructor unwinds. zip must be set before
// handle, as the destructor calls through it; zip_discard closes without writing anything.
struct PyTorchCheckpoint::Archive {
    zip_t* handle = nullptr;
    const platform::files::ZipLibrary* zip = nullptr;
    std::mutex reading;  // one libzip handle serves every read

    ~Archive() {
        if (handle != nullptr) zip->zip_discard(handle);
    }
};

at::ScalarType scalarType(PickledDType dtype) {
    switch (dtype) {
        case PickledDType::F64:
            return at::kDouble;
        case PickledDType::F32:
            return at::kFloat;
        case PickledDType::F16:
            return at::kHalf;
        case PickledDType::BF16:
            return at::kBFloat16;
        case PickledDType::I64:
            return at::kLong;
        case PickledDType::I32:
            return at::kInt;
        case PickledDType::I16:
            return at::kShort;
        case PickledDType::I8:
            return at::kChar;
        case PickledDType::U8:
            return at::kByte;
        case PickledDType::Bool:
            return at::kBool;
    }
    // Reached only by a value outside the cases above.
    return at::kByte;
}

PyTorchCheckpoint::PyTorchCheckpoint(const std::filesystem::path& path) : path_(path) {
    open(path, std::nullopt);
}

PyTorchCheckpoint::PyTorchCheckpoint(const std::filesystem::path& path,
                                     std::vector<PickledClass> inert)
    : path_(path), inert_(std::move(inert)) {
    // inert_ has to be filled before this call, because open passes it to the pickle parser.
    open(path, std::nullopt);
}

// Opens an archive that lies inside a larger file, at bytes [start, start + length).
PyTorchCheckpoint::PyTorchCheckpoint(const std::filesystem::path& path, std::uint64_t start,
                                     std::uint64_t length)
    : path_(path) {
    open(path, std::pair{start, length});
}

PyTorchCheckpoint::~PyTorchCheckpoint() = default;

void PyTorchCheckpoint::open(const std::filesystem::path& path,
                             std::optional<std::pair<std::uint64_t, std::uint64_t>> slice) {
    const auto& zip = checkpointZip(path);
    archive_ = std::make_unique<Archive>();
    archive_->zip = &zip;
    const auto fail = [&](Kind kind, const std::string& detail) {
        refuseCheckpoint(path, kind, detail);
    };
    if (slice) {
        // libzip takes the length as a signed number, so a larger value would turn negative in the
        // cast below.
        if (slice->second > static_cast<std::uint64_t>(std::numeric_limits<zip_int64_t>::max())) {
            fail(Kind::tooLarge, "the archive member is too large");
        }
        zip_source_t* source = zip.zip_source_file_create(
            path.c_str(), slice->first, static_cast<zip_int64_t>(slice->second), nullptr);
        if (source == nullptr) fail(Kind::unreadable, "cannot open the archive");
        archive_->handle = zip.zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
        if (archive_->handle == nullptr) {
            // zip_open_from_source takes over the source only when it succeeds; after a failure it
            // is still ours to free.
            zip.zip_source_free(source);
            fail(Kind::malformed, "not a zip archive");
        }
    } else {
        int code = 0;
        archive_->handle = zip.zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (archive_->handle == nullptr) {
            if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_NOENT)
                fail(Kind::unreadable, "cannot open the file");
            // Saves before the zip form are a bare pickle: say so rather
            // than call the file damaged.
            std::ifstream start(path, std::ios::binary);
            char head[2] = {};
            start.read(head, 2);
            // A pickle of protocol 2 or later begins with byte 0x80 and then the protocol number,
            // so 80 02 is reported as the older format, while a file of fewer than two bytes fails
            // the read and falls through to malformed.
            if (start && static_cast<unsigned char>(head[0]) == 0x80 && head[1] >= 2 &&
                head[1] <= 5) {
                fail(Kind::unsupported, "it was saved in PyTorch's older format, not a zip");
            }
            fail(Kind::malformed, "not a zip archive");
        }
    }
    zip_t* handle = archive_->handle;
    std::error_code sizeError;
    // The upper bound for the member sizes checked below: the slice's length when there is one,
    // not the size of the file around it.
    const std::uint64_t archiveBytes = slice ? slice->second : fs::file_size(path, sizeError);
    if (sizeError) fail(Kind::unreadable, "cannot read the file's size");
    const zip_int64_t count = zip.zip_get_num_entries(handle, 0);
    if (count < 0 || count > maxZipMembers) fail(Kind::tooLarge, "too many archive members");
    std::optional<std::string> prefix;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip.zip_get_name(handle, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (raw == nullptr) fail(Kind::malformed, "a member without a name");
        const std::string_view name(raw);
        if (!isConfinedMemberName(name)) {
            fail(Kind::outOfBounds,
                 "member \"" + utf8::repaired(name) + "\" leaves the archive's folder");
        }
        // "/data.pkl" has 9 characters, and the first slash must be the one that starts it, so the
        // file sits exactly one folder deep. "model/data.pkl" has 14 characters and its slash at 5
        // = 14 - 9, giving the prefix "model"; "a/b/data.pkl" is passed over.
        if (name.ends_with("/data.pkl") && name.find('/') == name.size() - 9) {
            if (prefix) fail(Kind::malformed, "two state dicts in one archive");
            prefix = std::string(name.substr(0, name.size() - 9));
        }
    }
    if (!prefix) fail(Kind::malformed, "no data.pkl in the archive");

    // Reads a small member whole. The recorded size is held against limit before the buffer is
    // allocated, and the member is closed before a short read is reported.
    const auto memberBytes = [&](zip_int64_t index, std::uint64_t limit) {
        zip_stat_t stat;
        zip.zip_stat_init(&stat);
        if (zip.zip_stat_index(handle, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0) {
            fail(Kind::malformed, "a member of unknown size");
        }
        if (stat.size > limit) fail(Kind::tooLarge, "data.pkl is too long");
        std::vector<std::uint8_t> bytes(stat.size);
        zip_file_t* member = zip.zip_fopen_index(handle, static_cast<zip_uint64_t>(index), 0);
        if (member == nullptr) fail(Kind::unsupported, "a member that cannot be opened");
        const zip_int64_t got = zip.zip_fread(member, bytes.data(), bytes.size());
        zip.zip_fclose(member);
        if (got < 0 || static_cast<std::uint64_t>(got) != bytes.size()) {
            fail(Kind::truncated, "a member shorter than recorded");
        }
        return bytes;
    };

    // The byteorder member is optional: without it the archive is accepted. When present, its text
    // must match exactly.
    const zip_int64_t order = zip.zip_name_locate(handle, (*prefix + "/byteorder").c_str(), 0);
    if (order >= 0) {
        const auto bytes = memberBytes(order, 16);
        if (std::string(bytes.begin(), bytes.end()) != "little") {
            fail(Kind::unsupported, "its tensors are not little-endian");
        }
    }
    const zip_int64_t pickle = zip.zip_name_locate(handle, (*prefix + "/data.pkl").c_str(), 0);
    state_ = parseStateDictPickle(memberBytes(pickle, maxPickleBytes), path, inert_);

    for (const PickledStorage& storage : state_.storages) {
        const std::string member = *prefix + "/data/" + storage.key;
        const zip_int64_t index = zip.zip_name_locate(handle, member.c_str(), 0);
        if (index < 0) fail(Kind::outOfBounds, "storage " + storage.key + " is not in the archive");
        zip_stat_t stat;
        zip.zip_stat_init(&stat);
        if (zip.zip_stat_index(handle, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0) {
            fail(Kind::malformed, "storage " + storage.key + " of unknown size");
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
            stat.encryption_method != ZIP_EM_NONE) {
            fail(Kind::unsupported, "storage " + storage.key + " is encrypted");
        }
        if (stat.size < storage.elements * elementBytes(storage.dtype)) {
            fail(Kind::outOfBounds, "storage " + storage.key + " is shorter than declared");
        }
        // The sizes come from the archive's directory and a tensor's buffer
        // is allocated by them: a stored member must fit in the archive, and
        // a compressed one cannot expand beyond what deflate ever reaches.
        const bool stored =
            (stat.valid & ZIP_STAT_COMP_METHOD) != 0 && stat.comp_method == ZIP_CM_STORE;
        const std::uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
        // Dividing the claimed size avoids the overflow that packed * 1032 could reach. With 100
        // packed bytes, a claim of 103200 gives 100 and passes, while 104232 gives 101 and is
        // refused. A missing packed size counts as 0, which leaves room for at most 1031 bytes.
        if (stored ? stat.size > archiveBytes
                   : (packed > archiveBytes || stat.size / maxDeflateRatio > packed)) {
            fail(Kind::tooLarge,
                 "storage " + storage.key + " claims more bytes than the archive holds");
        }
        // Pushed in the order of state_.storages, so read can index both with the same
        // tensor.storage.
        storageMembers_.push_back(static_cast<std::uint64_t>(index));
    }
    for (std::size_t i = 0; i < state_.tensors.size(); ++i) {
        const PickledTensor& tensor = state_.tensors[i];
        records_.push_back(
            {tensor.name, scalarType(state_.storages[tensor.storage].dtype), tensor.shape});
        byName_.emplace(tensor.name, i);
    }
}

// Returns a contiguous tensor with its own memory. It computes the span of elements between the
// tensor's first and last, reads those bytes into a buffer, then lays shape and strides over it.
at::Tensor PyTorchCheckpoint::read(const std::string& name) const {
    const auto found = byName_.find(name);
    if (found == byName_.end()) {
        throw CheckpointError(Kind::malformed, path_, "no tensor named " + name);
    }
    const PickledTensor& tensor = state_.tensors[found->second];
    const PickledStorage& storage = state_.storages[tensor.storage];
    const at::ScalarType type = scalarType(storage.dtype);
    std::int64_t elements = 1;
    // Index of the furthest element the tensor touches. Shape [4] with stride 10 at offset 2 gives
    // 2 + 3 * 10 = 32, hence a span of 31 elements for 4 values. Zero dimensions are skipped since
    // shape - 1 would wrap around; a scalar keeps its offset and a span of 1.
    std::uint64_t last = tensor.offset;
    for (std::size_t i = 0; i < tensor.shape.size(); ++i) {
        elements *= tensor.shape[i];
        if (tensor.shape[i] > 0) {
            last += static_cast<std::uint64_t>(tensor.shape[i] - 1) *
                    static_cast<std::uint64_t>(tensor.strides[i]);
        }
    }
    if (elements == 0) return at::empty(tensor.shape, at::TensorOptions().dtype(type));
    // Only the span the tensor covers is read, so a checkpoint whose tensors
    // share one large storage is not read whole for each of them.
    const std::uint64_t span = last - tensor.offset + 1;
    const std::size_t width = elementBytes(storage.dtype);
    at::Tensor buffer =
        at::empty({static_cast<std::int64_t>(span)}, at::TensorOptions().dtype(type));
    const auto& zip = *archive_->zip;
    // Held until return or throw, so seeking, reading and closing one member are not interleaved
    // with another thread's use of the handle.
    const std::lock_guard lock(archive_->reading);
    zip_file_t* member = zip.zip_fopen_index(archive_->handle, storageMembers_[tensor.storage], 0);
    if (member == nullptr) {
        throw CheckpointError(Kind::unsupported, path_,
                              "storage " + storage.key + " cannot be opened");
    }
    auto* out = static_cast<std::uint8_t*>(buffer.data_ptr());
    std::uint64_t skip = tensor.offset * width;
    // On success nothing is left to skip; otherwise the bytes before the tensor are read and
    // dropped below.
    if (skip > 0 && zip.zip_fseek(member, static_cast<zip_int64_t>(skip), SEEK_SET) == 0) skip = 0;
    std::uint64_t wanted = span * width;
    bool complete = true;
    while (skip > 0) {  // a compressed member cannot seek
        // The tensor's own buffer serves as scratch, so a piece is never longer than it. With 100
        // bytes to skip and 40 wanted, full reads take 40, 40 and 20. out stays put, and the real
        // data then overwrites them.
        const std::uint64_t part = std::min<std::uint64_t>(skip, wanted);
        const zip_int64_t got = zip.zip_fread(member, out, part);
        if (got <= 0) {
            complete = false;
            break;
        }
        skip -= static_cast<std::uint64_t>(got);
    }
    // zip_fread may return less than asked, so it is repeated; zero or a negative result before
    // the end means the data ran out or failed.
    while (complete && wanted > 0) {
        const zip_int64_t got = zip.zip_fread(member, out, wanted);
        if (got <= 0) {
            complete = false;
            break;
        }
        out += got;
        wanted -= static_cast<std::uint64_t>(got);
    }
    zip.zip_fclose(member);
    if (!complete) {
        throw CheckpointError(Kind::truncated, path_, "storage " + storage.key + " ends early");
    }
    // The offset is 0 because the buffer already begins at the tensor's first element.
    // contiguous() copies only when the strides are not row-major, as in the stride 10 case, where
    // the larger span buffer is then let go.
    return buffer.as_strided(tensor.shape, tensor.strides, 0).contiguous();
}

}  // namespace MLXCommon
