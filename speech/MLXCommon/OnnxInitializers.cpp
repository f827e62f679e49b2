/*
 * Walks the protobuf encoding of an ONNX model and gathers the initializers of its graph and of
 * the subgraphs nested in node attributes. forEachField splits a message into fields and hands
 * each to a callback; readGraph and readNode call each other down the nesting, and readTensor
 * checks one initializer and appends it. Messages are passed as views into the file, so raw tensor
 * data is recorded as an offset and not copied, while typed number lists are turned into bytes of
 * their own. A failed check throws CheckpointError, so no partial list is returned.
 */
#include "MLXCommon/OnnxInitializers.h"

#include "Text/Text.h"

#include <cstring>
#include <optional>
#include <set>
#include <string_view>

namespace MLXCommon {

namespace {

using Kind = CheckpointError::Kind;

// The main graph has depth 0, so sixteen levels of subgraphs below it are read and a seventeenth
// is refused, which bounds the recursion of readGraph and readNode.
constexpr std::size_t maxGraphDepth = 16;
constexpr std::size_t maxInitializers = std::size_t{1} << 20;
constexpr std::size_t maxOnnxDimensions = 32;
constexpr std::uint64_t maxOnnxElements = std::uint64_t{1} << 40;
constexpr std::size_t maxQualifiedName = 4096;

enum class Wire { varint = 0, fixed64 = 1, bytes = 2, fixed32 = 5 };

struct Field {
    std::uint32_t number = 0;
    Wire wire = Wire::varint;
    std::uint64_t value = 0;  // of a varint or fixed field
    std::span<const std::uint8_t> bytes;
};

class OnnxReader {
  public:
    OnnxReader(std::span<const std::uint8_t> file, const std::filesystem::path& path)
        : file_(file), path_(path) {}

    // The graph is only noted while the fields go by and read afterwards, so a second graph is
    // refused before any tensor is decoded. The result is moved out of the reader, so a reader
    // serves one run.
    std::vector<OnnxInitializer> run() {
        std::optional<std::span<const std::uint8_t>> graph;
        forEachField(file_, [&](const Field& field) {
            if (field.number != 7) return;
            if (field.wire != Wire::bytes) fail(Kind::malformed, "the graph is not a message");
            if (graph) fail(Kind::malformed, "two graphs in one model");
            graph = field.bytes;
        });
        if (!graph) fail(Kind::malformed, "no graph in the model");
        readGraph(*graph, "", 0);
        return std::move(initializers_);
    }

  private:
    [[noreturn]] void fail(Kind kind, const std::string& detail) const {
        throw CheckpointError(kind, path_, detail);
    }

    // Seven bits a byte, lowest first, with the high bit set on every byte but the last: AC 02
    // gives 0x2c + (2 << 7) = 300. On return `at` stands just past the number.
    std::uint64_t varint(std::span<const std::uint8_t> bytes, std::size_t& at) const {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            if (at >= bytes.size()) fail(Kind::truncated, "the model ends inside a number");
            const std::uint8_t byte = bytes[at++];
            // Nine bytes have filled 63 bits, so the tenth may add only one; a value above 1 would
            // overflow or, with its high bit set, ask for an eleventh byte.
            if (shift == 63 && byte > 1) fail(Kind::malformed, "a number of more than 64 bits");
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        fail(Kind::malformed, "a number of more than 64 bits");
    }

    // Visits the fields in the order they are stored, which protobuf does not fix, so callers
    // collect what they need before using it. A repeated field is visited once for each time it
    // occurs, and numbers a caller does not know are its to ignore.
    template <typename Visit>
    void forEachField(std::span<const std::uint8_t> message, Visit&& visit) const {
        std::size_t at = 0;
        while (at < message.size()) {
            const std::uint64_t tag = varint(message, at);
            Field field;
            // A tag is the field number shifted left by three, plus the wire type: 0x3a is 58 = 7
            // * 8 + 2, field 7 with a length. Numbers above 2^29 - 1, protobuf's largest, are
            // refused along with 0.
            if ((tag >> 3) == 0 || (tag >> 3) > 0x1fffffff)
                fail(Kind::malformed, "a field numbered 0");
            field.number = static_cast<std::uint32_t>(tag >> 3);
            const auto need = [&](std::uint64_t count) {
                // `at` never passes the end, so the subtraction cannot wrap, whereas at + count
                // could for a length near 2^64.
                if (count > message.size() - at)
                    fail(Kind::truncated, "the model ends inside a field");
            };
            switch (tag & 7) {
                case 0:
                    field.wire = Wire::varint;
                    field.value = varint(message, at);
                    break;
                case 1:
                case 5: {
                    const std::size_t width = (tag & 7) == 1 ? 8 : 4;
                    field.wire = width == 8 ? Wire::fixed64 : Wire::fixed32;
                    need(width);
                    // Little-endian, so the last byte is taken first and ends up highest: 01 02 00
                    // 00 gives 0x0201 = 513.
                    for (std::size_t i = width; i-- > 0;) {
                        field.value = (field.value << 8) | message[at + i];
                    }
                    field.bytes = message.subspan(at, width);
                    at += width;
                    break;
                }
                case 2: {
                    field.wire = Wire::bytes;
                    const std::uint64_t length = varint(message, at);
                    need(length);
                    field.bytes = message.subspan(at, static_cast<std::size_t>(length));
                    at += static_cast<std::size_t>(length);
                    break;
                }
                default:
                    fail(Kind::malformed, "a field of an unknown wire type");
            }
            visit(field);
        }
    }

    std::string text(const Field& field, const char* what) const {
        if (field.wire != Wire::bytes)
            fail(Kind::malformed, std::string(what) + " is not a string");
        std::string value(reinterpret_cast<const char*>(field.bytes.data()), field.bytes.size());
        if (!platform::text::isValidUtf8(value)) {
            fail(Kind::malformed, std::string(what) + " is not UTF-8");
        }
        return value;
    }

    // The numbers of a repeated varint field, packed or one a field.
    void varints(const Field& field, std::vector<std::uint64_t>& into) const {
        if (field.wire == Wire::varint) {
            into.push_back(field.value);
        } else if (field.wire == Wire::bytes) {
            std::size_t at = 0;
            while (at < field.bytes.size()) into.push_back(varint(field.bytes, at));
        } else {
            fail(Kind::malformed, "a list of integers of the wrong wire type");
        }
    }

    // The little-endian bytes of a repeated fixed-width field.
    void fixed(const Field& field, std::size_t width, std::vector<std::uint8_t>& into) const {
        const Wire single = width == 8 ? Wire::fixed64 : Wire::fixed32;
        if (field.wire != single && field.wire != Wire::bytes) {
            fail(Kind::malformed, "a list of numbers of the wrong wire type");
        }
        if (field.bytes.size() % width != 0)
            fail(Kind::malformed, "a packed list of partial numbers");
        into.insert(into.end(), field.bytes.begin(), field.bytes.end());
    }

    // A graph's own initializers enter the result before those of its subgraphs, as nodes wait
    // until all its fields are seen. The prefix is empty for the main graph and otherwise ends in
    // a slash.
    void readGraph(std::span<const std::uint8_t> graph, const std::string& prefix,
                   std::size_t depth) {
        if (depth > maxGraphDepth) fail(Kind::tooLarge, "subgraphs nested too deeply");
        std::vector<std::span<const std::uint8_t>> nodes;
        forEachField(graph, [&](const Field& field) {
            if (field.number != 5 && field.number != 1) return;
            if (field.wire != Wire::bytes) fail(Kind::malformed, "a graph entry is not a message");
            if (field.number == 5) {
                readTensor(field.bytes, prefix);
            } else {
                nodes.push_back(field.bytes);
            }
        });
        for (std::size_t index = 0; index < nodes.size(); ++index) {
            readNode(nodes[index], index, prefix, depth);
        }
    }

    // Only subgraphs matter in a node. Attributes are set aside until the node's name and type are
    // known, as the label made from them goes into the prefix of every initializer below.
    void readNode(std::span<const std::uint8_t> node, std::size_t index, const std::string& prefix,
                  std::size_t depth) {
        std::string name;
        std::string type;
        std::vector<std::span<const std::uint8_t>> attributes;
        forEachField(node, [&](const Field& field) {
            if (field.number == 3) name = text(field, "a node name");
            if (field.number == 4) type = text(field, "an operator name");
            if (field.number == 5) {
                if (field.wire != Wire::bytes)
                    fail(Kind::malformed, "an attribute is not a message");
                attributes.push_back(field.bytes);
            }
        });
        // A node without a name is told apart by its position among the graph's nodes, counted
        // from 0: tensor w in attribute then_branch of an unnamed If, third in the graph, becomes
        // If#2/then_branch/w.
        const std::string label = name.empty() ? type + "#" + std::to_string(index) : name;
        for (const auto& attribute : attributes) {
            std::string attributeName;
            std::optional<std::span<const std::uint8_t>> graph;
            std::vector<std::span<const std::uint8_t>> graphs;
            forEachField(attribute, [&](const Field& field) {
                if (field.number == 1) attributeName = text(field, "an attribute name");
                if (field.number != 6 && field.number != 11) return;
                if (field.wire != Wire::bytes) fail(Kind::malformed, "a subgraph is not a message");
                if (field.number == 6) {
                    graph = field.bytes;
                } else {
                    graphs.push_back(field.bytes);
                }
            });
            // Measured before the strings are joined, and for attributes without a subgraph too.
            // Slashes and list indexes are not counted here; readTensor measures the whole prefix.
            if (prefix.size() + label.size() + attributeName.size() > maxQualifiedName) {
                fail(Kind::tooLarge, "subgraph names too long");
            }
            const std::string path = prefix + label + "/" + attributeName;
            if (graph) readGraph(*graph, path + "/", depth + 1);
            for (std::size_t i = 0; i < graphs.size(); ++i) {
                readGraph(graphs[i], path + "[" + std::to_string(i) + "]/", depth + 1);
            }
        }
    }

    // Gathers the fields first and judges them afterwards, since type, shape and data may come in
    // any order. Data must come in one form, either raw bytes or one typed list that suits the
    // element type, and must fill the shape exactly.
    void readTensor(std::span<const std::uint8_t> message, const std::string& prefix) {
        OnnxInitializer tensor;
        std::uint64_t type = 0;
        std::optional<std::span<const std::uint8_t>> raw;
        std::vector<std::uint64_t> dims;
        std::vector<std::uint64_t> int32s;
        std::vector<std::uint64_t> int64s;
        std::vector<std::uint8_t> floats;
        std::vector<std::uint8_t> doubles;
        std::string name;
        forEachField(message, [&](const Field& field) {
            switch (field.number) {
                case 1:
                    varints(field, dims);
                    if (dims.size() > maxOnnxDimensions)
                        fail(Kind::tooLarge, "a tensor of too many dimensions");
                    break;
                case 2:
                    if (field.wire != Wire::varint)
                        fail(Kind::malformed, "a data type that is not a number");
                    type = field.value;
                    break;
                case 3:
                    fail(Kind::unsupported, "a tensor stored in segments");
                case 4:
                    fixed(field, 4, floats);
                    break;
                case 5:
                    varints(field, int32s);
                    break;
                case 6:
                    fail(Kind::unsupported, "a tensor of strings");
                case 7:
                    varints(field, int64s);
                    break;
                case 8:
                    name = text(field, "an initializer name");
                    break;
                case 9:
                    if (field.wire != Wire::bytes)
                        fail(Kind::malformed, "raw data that is not bytes");
                    raw = field.bytes;
                    break;
                case 10:
                    fixed(field, 8, doubles);
                    break;
                case 11:
                    fail(Kind::unsupported, "a tensor of unsigned 32- or 64-bit integers");
                case 14:
                    if (field.wire != Wire::varint)
                        fail(Kind::malformed, "a data location that is not a number");
                    if (field.value != 0) {
                        fail(Kind::unsupported,
                             "initializer \"" + name + "\" keeps its data in another file");
                    }
                    break;
                default:
                    break;
            }
        });
        if (name.empty()) fail(Kind::malformed, "an initializer without a name");
        if (prefix.size() + name.size() > maxQualifiedName) fail(Kind::tooLarge, "a name too long");
        tensor.name = prefix + name;
        constexpr OnnxDType known[] = {
            OnnxDType::F32, OnnxDType::U8,   OnnxDType::I8,  OnnxDType::I16, OnnxDType::I32,
            OnnxDType::I64, OnnxDType::Bool, OnnxDType::F16, OnnxDType::F64, OnnxDType::BF16};
        bool typeKnown = false;
        for (OnnxDType candidate : known) {
            // Compared in full 64 bits before the cast to OnnxDType, so a large number cannot be
            // cut down to a known type. A missing type is compared as 0.
            if (static_cast<std::uint64_t>(candidate) == type) typeKnown = true;
        }
        if (!typeKnown) {
            fail(Kind::unsupported,
                 "initializer " + tensor.name + " has element type " + std::to_string(type));
        }
        tensor.dtype = static_cast<OnnxDType>(type);
        // A scalar has no dimensions and keeps the 1; a dimension of 0 makes an empty tensor,
        // while 2 by 3 in F32 gives 6 elements and 24 bytes.
        std::uint64_t elements = 1;
        for (std::uint64_t dim : dims) {
            // A negative dimension is encoded as a number of at least 2^63, so it is refused here
            // as well.
            if (dim > maxOnnxElements)
                fail(Kind::tooLarge, "initializer " + tensor.name + " is too large");
            elements *= dim;
            if (elements > maxOnnxElements)
                fail(Kind::tooLarge, "initializer " + tensor.name + " is too large");
            tensor.shape.push_back(static_cast<std::int64_t>(dim));
        }
        const std::size_t width = elementBytes(tensor.dtype);
        const std::uint64_t bytes = elements * width;
        const std::size_t typedFields =
            !int32s.empty() + !int64s.empty() + !floats.empty() + !doubles.empty();
        const auto mismatch = [&] {
            fail(Kind::malformed,
                 "initializer " + tensor.name + " holds data that does not match its shape");
        };
        if (raw) {
            if (typedFields != 0 || raw->size() != bytes) mismatch();
            // raw is a view into file_, so the difference is the data's position from the start of
            // the file, the one OnnxInitializerSource adds to its mapping.
            tensor.offset = static_cast<std::uint64_t>(raw->data() - file_.data());
            tensor.size = bytes;
        } else {
            tensor.inFile = false;
            if (typedFields > 1) mismatch();
            const bool fromFloats = tensor.dtype == OnnxDType::F32;
            const bool fromDoubles = tensor.dtype == OnnxDType::F64;
            const bool fromInt64s = tensor.dtype == OnnxDType::I64;
            // The 32-bit list also carries the narrower types: U8, I8, I16, Bool and, as bit
            // patterns, F16 and BF16.
            const bool fromInt32s = !fromFloats && !fromDoubles && !fromInt64s;
            if ((!floats.empty() && !fromFloats) || (!doubles.empty() && !fromDoubles) ||
                (!int64s.empty() && !fromInt64s) || (!int32s.empty() && !fromInt32s)) {
                mismatch();
            }
            if (fromFloats || fromDoubles) {
                tensor.decoded = fromFloats ? std::move(floats) : std::move(doubles);
                // With no list at all this passes only for a tensor of no elements.
                if (tensor.decoded.size() != bytes) mismatch();
            } else {
                const auto& numbers = fromInt64s ? int64s : int32s;
                if (numbers.size() != elements) mismatch();
                tensor.decoded.resize(static_cast<std::size_t>(bytes));
                for (std::size_t i = 0; i < numbers.size(); ++i) {
                    // On a little-endian machine the first `width` bytes are the low ones, so the
                    // sign extension falls away: -2 as I16 arrives as 0xfffffffffffffffe and
                    // leaves fe ff.
                    std::memcpy(tensor.decoded.data() + i * width, &numbers[i], width);
                }
            }
            tensor.size = bytes;
        }
        if (initializers_.size() >= maxInitializers) fail(Kind::tooLarge, "too many initializers");
        // Names are compared with their prefix, so a subgraph may reuse an outer name. Unique
        // names let a caller look a tensor up by name alone.
        if (!names_.insert(tensor.name).second)
            fail(Kind::malformed, "two initializers named " + tensor.name);
        initializers_.push_back(std::move(tensor));
    }

    std::span<const std::uint8_t> file_;
    const std::filesystem::path& path_;
    std::vector<OnnxInitializer> initializers_;
    std::set<std::string> names_;
};

}  // namespace

std::size_t elementBytes(OnnxDType dtype) {
    switch (dtype) {
        case OnnxDType::F64:
        case OnnxDType::I64:
            return 8;
        case OnnxDType::F32:
        case OnnxDType::I32:
            return 4;
        case OnnxDType::F16:
        case OnnxDType::BF16:
        case OnnxDType::I16:
            return 2;
        case OnnxDType::U8:
        case OnnxDType::I8:
        case OnnxDType::Bool:
            return 1;
    }
    return 1;
}

// The returned offsets count from the start of `file`, so the caller keeps those bytes for as long
// as it reads tensors with raw data.
std::vector<OnnxInitializer> parseOnnxInitializers(std::span<const std::uint8_t> file,
                                                   const std::filesystem::path& path) {
    return OnnxReader(file, path).run();
}

}  // namespace MLXCommon
