/*
 * Builds checkpoint bytes in memory as strings and touches the disk only to write a zip or read a
 * file back. saveStateDict drives PickleBytes to get a pickle and its storages, checkpointMembers
 * gives these their names in the archive, and writeZip stores them; writePyTorchCheckpoint runs
 * that whole path. A tar is made by joining tarEntry results and ending with tarEnd. The proto
 * helpers nest: the string one returns can be the value passed to bytes for an enclosing message.
 */
#pragma once
// Checkpoints in publishers' formats as the tests write them: pickle bytes
// built opcode by opcode, the zip a PyTorch save makes of a dict of tensors
// (written with libzip), the uncompressed tar around one, and protobuf
// messages for ONNX models. Test-only; the programs that use it link libzip.

#include <ATen/ATen.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace MLXCommon::testing {

// Pickle bytes, written in the order the calls come.
class PickleBytes {
  public:
    PickleBytes& op(std::uint8_t opcode) {
        bytes_.push_back(static_cast<char>(opcode));
        return *this;
    }
    PickleBytes& raw(const std::string& bytes) {
        bytes_ += bytes;
        return *this;
    }
    PickleBytes& proto(int version) { return op(0x80).op(static_cast<std::uint8_t>(version)); }
    PickleBytes& mark() { return op('('); }
    // The length goes out as four little-endian bytes before the text, so "ab" becomes X 02 00 00
    // 00 61 62.
    PickleBytes& text(const std::string& value) {
        op('X');
        little(value.size(), 4);
        return raw(value);
    }
    // The length has a single byte, so the value may be at most 255 bytes long; longer strings
    // need text.
    PickleBytes& shortText(const std::string& value) {
        op(0x8c).op(static_cast<std::uint8_t>(value.size()));
        return raw(value);
    }
    // Takes the first form that fits: 200 is K c8, 300 is M 2c 01, and -1 or 65536 take the signed
    // four-byte J. Anything wider uses 0x8a with an explicit length of 8.
    PickleBytes& integer(std::int64_t value) {
        if (value >= 0 && value < 256) return op('K').op(static_cast<std::uint8_t>(value));
        if (value >= 0 && value < 65536) {
            op('M');
            return little(static_cast<std::uint64_t>(value), 2);
        }
        if (value >= INT32_MIN && value <= INT32_MAX) {
            op('J');
            return little(static_cast<std::uint32_t>(value), 4);
        }
        op(0x8a).op(8);
        return little(static_cast<std::uint64_t>(value), 8);
    }
    // Both names end at a newline in the stream, so neither may contain one.
    PickleBytes& global(const std::string& module, const std::string& name) {
        return op('c').raw(module + "\n" + name + "\n");
    }
    PickleBytes& put(std::uint8_t index) { return op('q').op(index); }
    PickleBytes& get(std::uint8_t index) { return op('h').op(index); }
    // The closing 't' gathers everything above the latest mark, so no count is written and an
    // empty list gives an empty tuple.
    PickleBytes& tuple(const std::vector<std::int64_t>& numbers) {
        mark();
        for (std::int64_t number : numbers) integer(number);
        return op('t');
    }
    // The class is pushed, then an empty argument tuple, and 'R' calls the one with the other.
    PickleBytes& emptyOrderedDict() { return global("collections", "OrderedDict").op(')').op('R'); }
    // The persistent id of a storage and the tensor rebuilt from it, as a
    // PyTorch save writes one value of a state dict.
    PickleBytes& tensor(const std::string& storageClass, const std::string& key,
                        std::int64_t elements, std::int64_t offset,
                        const std::vector<std::int64_t>& shape,
                        const std::vector<std::int64_t>& strides) {
        global("torch._utils", "_rebuild_tensor_v2");
        mark();
        // This second mark sits inside the first. Its 't' closes only the persistent id, which 'Q'
        // swaps for the storage; the outer mark stays open to collect the rebuild function's
        // arguments.
        mark()
            .text("storage")
            .global("torch", storageClass)
            .text(key)
            .text("cpu")
            .integer(elements);
        op('t').op('Q');
        // The order is that of the function's parameters: offset, shape, strides, a false
        // requires_grad (0x89) and empty backward hooks.
        integer(offset).tuple(shape).tuple(strides).op(0x89).emptyOrderedDict();
        return op('t').op('R');
    }
    std::string bytes() const { return bytes_; }

  private:
    // Low byte first; bits above `count` bytes are dropped, so callers choose a count that holds
    // the value.
    PickleBytes& little(std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        return *this;
    }
    std::string bytes_;
};

// The pickle states a tensor's element type only through this class name, so a type missing here
// throws instead of being saved under another's name.
inline std::string storageClassOf(at::ScalarType type) {
    switch (type) {
        case at::kFloat:
            return "FloatStorage";
        case at::kHalf:
            return "HalfStorage";
        case at::kBFloat16:
            return "BFloat16Storage";
        case at::kDouble:
            return "DoubleStorage";
        case at::kLong:
            return "LongStorage";
        case at::kInt:
            return "IntStorage";
        case at::kShort:
            return "ShortStorage";
        case at::kChar:
            return "CharStorage";
        case at::kByte:
            return "ByteStorage";
        case at::kBool:
            return "BoolStorage";
        default:
            throw std::runtime_error("fixture: no storage class for this type");
    }
}

using ZipMembers = std::vector<std::pair<std::string, std::string>>;

// A zip of the members in order, each stored uncompressed as PyTorch does,
// or deflated when `deflate` says so.
inline void writeZip(const std::filesystem::path& path, const ZipMembers& members,
                     bool deflate = false) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("fixture: cannot make a zip");
    for (const auto& [name, bytes] : members) {
        // The final 0 leaves the buffer with the caller: libzip reads it later, so `members` must
        // stay alive and unchanged until zip_close returns.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // A failed add is caught first, so -1 is never cast to an unsigned index.
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                     deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0) {
            throw std::runtime_error("fixture: cannot add to a zip");
        }
    }
    // libzip writes the archive out on closing, so write errors show up here.
    if (zip_close(archive) != 0) throw std::runtime_error("fixture: cannot write a zip");
}

// The members of a PyTorch save of the pickle with the given storages.
inline ZipMembers checkpointMembers(const std::string& pickle,
                                    const std::map<std::string, std::string>& storages,
                                    const std::string& archive = "archive") {
    ZipMembers members{{archive + "/data.pkl", pickle}, {archive + "/byteorder", "little"}};
    // The map yields keys in string order, so "10" comes before "2".
    for (const auto& [key, bytes] : storages) members.emplace_back(archive + "/data/" + key, bytes);
    members.emplace_back(archive + "/version", "3\n");
    return members;
}

// The pickle and storages a PyTorch save makes of {name: tensor} in order:
// tensors sharing a storage (views, tied weights) share its key.
struct SavedStateDict {
    std::string pickle;
    std::map<std::string, std::string> storages;
};

inline SavedStateDict saveStateDict(
    const std::vector<std::pair<std::string, at::Tensor>>& tensors) {
    SavedStateDict saved;
    // Storages are recognised by the address of their data, which is what lets two views find one
    // key.
    std::map<const void*, std::string> keys;
    PickleBytes pickle;
    // The mark opens the list of names and tensors that the closing 'u' puts into the dict in one
    // step.
    pickle.proto(2).emptyOrderedDict().put(0).mark();
    for (const auto& [name, tensor] : tensors) {
        const auto storage = tensor.storage();
        const void* base = storage.data();
        auto found = keys.find(base);
        if (found == keys.end()) {
            // The size is taken before the insertion, so keys run "0", "1", "2" in order of first
            // use.
            found = keys.emplace(base, std::to_string(keys.size())).first;
            saved.storages[found->second] =
                std::string(static_cast<const char*>(base), storage.nbytes());
        }
        // Counts the whole storage, not the view: a 6-element view of a 96-byte float storage
        // still records 24.
        const auto elements = static_cast<std::int64_t>(storage.nbytes() / tensor.element_size());
        pickle.text(name).tensor(storageClassOf(tensor.scalar_type()), found->second, elements,
                                 tensor.storage_offset(), tensor.sizes().vec(),
                                 tensor.strides().vec());
    }
    pickle.op('u').op('.');
    saved.pickle = pickle.bytes();
    return saved;
}

inline void writePyTorchCheckpoint(const std::filesystem::path& path,
                                   const std::vector<std::pair<std::string, at::Tensor>>& tensors) {
    const SavedStateDict saved = saveStateDict(tensors);
    writeZip(path, checkpointMembers(saved.pickle, saved.storages));
}

inline std::string fileBytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One ustar header and the member's padded data; `type` '0' for a file.
// GNU's own header keeps an access time where POSIX keeps a name prefix.
inline std::string tarEntry(const std::string& name, const std::string& data, char type = '0',
                            bool gnu = false) {
    std::string header(512, '\0');
    // The name field holds 100 bytes; a longer name is cut there.
    std::memcpy(header.data(), name.data(), std::min<std::size_t>(name.size(), 100));
    // Writes width - 1 digits from the right, padded with zeros, and leaves the field's last byte
    // alone. A size of 1000 in a field of 12 becomes 00000001750.
    const auto octal = [&](std::size_t at, std::size_t width, std::uint64_t value) {
        std::string digits(width - 1, '0');
        for (std::size_t i = width - 1; i-- > 0; value >>= 3)
            digits[i] = static_cast<char>('0' + (value & 7));
        std::memcpy(header.data() + at, digits.data(), digits.size());
    };
    octal(100, 8, 0644);
    octal(108, 8, 0);
    octal(116, 8, 0);
    octal(124, 12, data.size());
    octal(136, 12, 0);
    header[156] = type;
    if (gnu) {
        std::memcpy(header.data() + 257, "ustar  ", 8);
        std::memcpy(header.data() + 345, "14712345670", 11);
    } else {
        // The literal is split because "\000" would be read as one octal escape, losing the two
        // version digits.
        std::memcpy(header.data() + 257,
                    "ustar\0"
                    "00",
                    8);
    }
    // The checksum is defined with its own field read as spaces, and it must come after every
    // other field is set.
    std::memset(header.data() + 148, ' ', 8);
    std::uint64_t sum = 0;
    // Bytes are summed as unsigned, so a non-ASCII name does not subtract.
    for (char c : header) sum += static_cast<std::uint8_t>(c);
    octal(148, 7, sum);
    header[155] = ' ';
    std::string padded = data;
    // Rounds up to whole 512-byte blocks: 0 stays 0, 1 becomes 512 and 513 becomes 1024.
    padded.resize((data.size() + 511) / 512 * 512, '\0');
    return header + padded;
}

// Two zero blocks mark the end of a tar.
inline std::string tarEnd() {
    return std::string(1024, '\0');
}

// Protobuf wire format, for ONNX models.
namespace proto {

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes ac 02. The
// loop tests at its end so that 0 still gives one byte.
inline std::string varint(std::uint64_t value) {
    std::string out;
    do {
        std::uint8_t byte = value & 0x7f;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out.push_back(static_cast<char>(byte));
    } while (value != 0);
    return out;
}
inline std::string number(std::uint32_t field, std::uint64_t value) {
    return varint(field << 3) + varint(value);
}
// Wire type 2 serves strings, nested messages and packed lists alike: field 1 holding "ab" is 0a
// 02 61 62.
inline std::string bytes(std::uint32_t field, const std::string& value) {
    return varint((field << 3) | 2) + varint(value.size()) + value;
}
// A negative value is widened to 64 bits and takes ten bytes; an empty list still writes the
// field, with length 0.
inline std::string packed(std::uint32_t field, const std::vector<std::int64_t>& values) {
    std::string body;
    for (std::int64_t value : values) body += varint(static_cast<std::uint64_t>(value));
    return bytes(field, body);
}
// Copies the values as they lie in memory, so the result is little-endian on a little-endian host.
template <typename T>
std::string littleEndian(const std::vector<T>& values) {
    std::string out(values.size() * sizeof(T), '\0');
    if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
    return out;
}

}  // namespace proto

}  // namespace MLXCommon::testing
