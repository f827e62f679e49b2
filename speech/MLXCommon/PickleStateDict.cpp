#include "MLXCommon/PickleStateDict.h"

#include "MLXCommon/Utf8Text.h"
#include "Text/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace MLXCommon {

namespace {

using Kind = CheckpointError::Kind;

// Far above any real state dict (a few thousand tensors, a handful of nested
// dicts), far below what would exhaust memory or the call stack.
constexpr std::size_t maxValues = std::size_t{1} << 20;
constexpr std::size_t maxMarks = 4096;
constexpr std::size_t maxGlobalName = 256;
constexpr std::size_t maxDictDepth = 32;
constexpr std::size_t maxVisits = std::size_t{1} << 22;
constexpr std::size_t maxDimensions = 16;
constexpr std::uint64_t maxElements = std::uint64_t{1} << 40;
constexpr std::size_t maxNameBytes = 4096;

enum class Callable { rebuildTensor, rebuildParameter, orderedDict, storageType, inertClass };

struct StorageClass {
    std::string_view name;
    PickledDType dtype;
};

constexpr std::array<StorageClass, 10> storageClasses = {{
    {"FloatStorage", PickledDType::F32},
    {"HalfStorage", PickledDType::F16},
    {"BFloat16Storage", PickledDType::BF16},
    {"DoubleStorage", PickledDType::F64},
    {"LongStorage", PickledDType::I64},
    {"IntStorage", PickledDType::I32},
    {"ShortStorage", PickledDType::I16},
    {"CharStorage", PickledDType::I8},
    {"ByteStorage", PickledDType::U8},
    {"BoolStorage", PickledDType::Bool},
}};

// Values live in one arena and refer to each other by index, so a dict that
// holds itself, or a chain of a million lists, costs neither a leak nor a
// deep recursion when it is freed.
struct Value {
    enum class Type {
        none,
        boolean,
        integer,
        real,
        text,
        tuple,
        list,
        dict,
        global,
        storage,
        tensor,
        object  // an instance of an inert class: never looked into
    };
    Type type = Type::none;
    std::int64_t integer = 0;
    std::string text;
    // Elements of a tuple or list; keys and values in turn for a dict.
    std::vector<std::uint32_t> items;
    Callable callable = Callable::orderedDict;
    PickledDType dtype = PickledDType::F32;  // of a storage class
    std::size_t index = 0;                   // of a storage or a tensor
};

class PickleMachine {
  public:
    PickleMachine(std::span<const std::uint8_t> bytes, const std::filesystem::path& file,
                  std::span<const PickledClass> inert)
        : bytes_(bytes), file_(file), inert_(inert) {}

    PickledStateDict run() {
        if (bytes_.size() > maxPickleBytes) fail(Kind::tooLarge, "the pickle is too long");
        for (;;) {
            const std::uint8_t opcode = take(1)[0];
            if (step(opcode)) break;
        }
        // As Python's own reader does, the value is the top of the stack
        // and whatever lies below it is left.
        if (stack_.empty()) fail(Kind::malformed, "the pickle holds nothing");
        const Value& top = at(stack_.back());
        if (top.type != Value::Type::dict) fail(Kind::malformed, "the pickle holds no dict");
        flatten(stack_.back(), "", 0);
        PickledStateDict result;
        result.storages = std::move(storages_);
        result.tensors = std::move(named_);
        return result;
    }

  private:
    [[noreturn]] void fail(Kind kind, const std::string& detail) const {
        throw CheckpointError(kind, file_, detail + " (data.pkl byte " + std::to_string(at_) + ")");
    }

    std::span<const std::uint8_t> take(std::size_t count) {
        if (count > bytes_.size() - at_) fail(Kind::truncated, "the pickle ends inside a record");
        const auto part = bytes_.subspan(at_, count);
        at_ += count;
        return part;
    }

    std::uint64_t littleEndian(std::size_t count) {
        const auto part = take(count);
        std::uint64_t value = 0;
        for (std::size_t i = count; i-- > 0;) value = (value << 8) | part[i];
        return value;
    }

    const Value& at(std::uint32_t index) const { return values_[index]; }
    Value& at(std::uint32_t index) { return values_[index]; }

    std::uint32_t make(Value value) {
        if (values_.size() >= maxValues) fail(Kind::tooLarge, "too many values");
        values_.push_back(std::move(value));
        return static_cast<std::uint32_t>(values_.size() - 1);
    }

    void push(std::uint32_t index) {
        if (stack_.size() >= maxValues) fail(Kind::tooLarge, "the stack is too deep");
        stack_.push_back(index);
    }

    void pushNew(Value value) { push(make(std::move(value))); }

    std::uint32_t pop() {
        if (stack_.empty() || (!marks_.empty() && stack_.size() <= marks_.back())) {
            fail(Kind::malformed, "a value is taken from an empty stack");
        }
        const std::uint32_t top = stack_.back();
        stack_.pop_back();
        return top;
    }

    std::uint32_t top() {
        if (stack_.empty() || (!marks_.empty() && stack_.size() <= marks_.back())) {
            fail(Kind::malformed, "a value is looked at on an empty stack");
        }
        return stack_.back();
    }

    // The values above the last mark, which is dropped.
    std::vector<std::uint32_t> popToMark() {
        if (marks_.empty()) fail(Kind::malformed, "no mark to pop to");
        const std::size_t mark = marks_.back();
        marks_.pop_back();
        std::vector<std::uint32_t> items(stack_.begin() + static_cast<std::ptrdiff_t>(mark),
                                         stack_.end());
        stack_.resize(mark);
        return items;
    }

    void remember(std::uint64_t key) {
        if (memo_.size() >= maxValues && !memo_.contains(key))
            fail(Kind::tooLarge, "memo too large");
        memo_[key] = top();
    }

    void recall(std::uint64_t key) {
        const auto found = memo_.find(key);
        if (found == memo_.end()) fail(Kind::malformed, "a memo entry that was never stored");
        push(found->second);
    }

    std::string text(std::size_t length) {
        const auto part = take(length);
        std::string value(reinterpret_cast<const char*>(part.data()), part.size());
        if (!platform::text::isValidUtf8(value))
            fail(Kind::malformed, "a string that is not UTF-8");
        return value;
    }

    void pushText(std::string value) {
        Value made;
        made.type = Value::Type::text;
        made.text = std::move(value);
        pushNew(std::move(made));
    }

    void pushInteger(std::int64_t number) {
        Value made;
        made.type = Value::Type::integer;
        made.integer = number;
        pushNew(std::move(made));
    }

    void pushContainer(Value::Type type, std::vector<std::uint32_t> items) {
        Value made;
        made.type = type;
        made.items = std::move(items);
        pushNew(std::move(made));
    }

    std::string line() {
        std::string value;
        for (;;) {
            const char c = static_cast<char>(take(1)[0]);
            if (c == '\n') return value;
            if (value.size() >= maxGlobalName) fail(Kind::malformed, "a global name is too long");
            value.push_back(c);
        }
    }

    void pushGlobal(const std::string& module, const std::string& name) {
        Value made;
        made.type = Value::Type::global;
        if (module == "torch._utils" && name == "_rebuild_tensor_v2") {
            made.callable = Callable::rebuildTensor;
        } else if (module == "torch._utils" && name == "_rebuild_parameter") {
            made.callable = Callable::rebuildParameter;
        } else if (module == "collections" && name == "OrderedDict") {
            made.callable = Callable::orderedDict;
        } else if (std::any_of(inert_.begin(), inert_.end(), [&](const PickledClass& known) {
                       return known.module == module && known.name == name;
                   })) {
            made.callable = Callable::inertClass;
        } else {
            bool found = false;
            if (module == "torch") {
                for (const StorageClass& entry : storageClasses) {
                    if (entry.name == name) {
                        made.callable = Callable::storageType;
                        made.dtype = entry.dtype;
                        found = true;
                    }
                }
            }
            if (!found) {
                fail(Kind::forbidden, "it names " + utf8::repaired(module) + "." +
                                          utf8::repaired(name) +
                                          ", which is not a tensor storage record");
            }
        }
        pushNew(std::move(made));
    }

    void setItems(std::vector<std::uint32_t> items) {
        if (items.size() % 2 != 0) fail(Kind::malformed, "a key without a value");
        Value& dict = at(top());
        if (dict.type != Value::Type::dict)
            fail(Kind::malformed, "items set on something not a dict");
        if (dict.items.size() + items.size() > maxValues) fail(Kind::tooLarge, "a dict too large");
        dict.items.insert(dict.items.end(), items.begin(), items.end());
    }

    void append(std::vector<std::uint32_t> items) {
        Value& list = at(top());
        if (list.type != Value::Type::list)
            fail(Kind::malformed, "an append to something not a list");
        if (list.items.size() + items.size() > maxValues) fail(Kind::tooLarge, "a list too large");
        list.items.insert(list.items.end(), items.begin(), items.end());
    }

    std::int64_t integerOf(std::uint32_t index, const char* what) const {
        const Value& value = at(index);
        if (value.type != Value::Type::integer && value.type != Value::Type::boolean) {
            fail(Kind::malformed, std::string(what) + " is not an integer");
        }
        return value.integer;
    }

    std::vector<std::int64_t> integers(std::uint32_t index, const char* what) const {
        const Value& value = at(index);
        if (value.type != Value::Type::tuple)
            fail(Kind::malformed, std::string(what) + " is not a tuple");
        if (value.items.size() > maxDimensions)
            fail(Kind::tooLarge, std::string(what) + " has too many dimensions");
        std::vector<std::int64_t> numbers;
        for (std::uint32_t item : value.items) numbers.push_back(integerOf(item, what));
        return numbers;
    }

    void persistentLoad() {
        const Value& id = at(pop());
        const auto refuse = [&] {
            fail(Kind::forbidden, "a persistent id that is not a storage record");
        };
        if (id.type != Value::Type::tuple || id.items.size() != 5) refuse();
        const Value& tag = at(id.items[0]);
        const Value& type = at(id.items[1]);
        const Value& key = at(id.items[2]);
        const Value& location = at(id.items[3]);
        if (tag.type != Value::Type::text || tag.text != "storage") refuse();
        if (type.type != Value::Type::global || type.callable != Callable::storageType) refuse();
        if (key.type != Value::Type::text || location.type != Value::Type::text) refuse();
        const std::int64_t elements = integerOf(id.items[4], "a storage size");
        const bool plainKey =
            !key.text.empty() && key.text.size() <= 64 &&
            key.text.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                std::string::npos;
        if (!plainKey) {
            fail(Kind::outOfBounds,
                 "storage \"" + utf8::repaired(key.text) + "\" names no member of the archive");
        }
        if (elements < 0 || static_cast<std::uint64_t>(elements) > maxElements) {
            fail(Kind::tooLarge,
                 "storage " + key.text + " declares " + std::to_string(elements) + " elements");
        }
        // Tensors sharing a storage (views, tied weights) name it again.
        const auto [known, added] = storageIndex_.try_emplace(key.text, storages_.size());
        const std::size_t index = known->second;
        if (added) {
            if (storages_.size() >= maxValues) fail(Kind::tooLarge, "too many storages");
            storages_.push_back({key.text, type.dtype, static_cast<std::uint64_t>(elements)});
        } else if (storages_[index].dtype != type.dtype ||
                   storages_[index].elements != static_cast<std::uint64_t>(elements)) {
            fail(Kind::malformed, "storage " + key.text + " declared twice, differently");
        }
        Value made;
        made.type = Value::Type::storage;
        made.index = index;
        pushNew(std::move(made));
    }

    void rebuildTensor(const Value& arguments) {
        if (arguments.items.size() < 6 || arguments.items.size() > 7) {
            fail(Kind::malformed,
                 "a tensor record with " + std::to_string(arguments.items.size()) + " arguments");
        }
        const Value& storage = at(arguments.items[0]);
        if (storage.type != Value::Type::storage)
            fail(Kind::malformed, "a tensor without a storage");
        const PickledStorage& record = storages_[storage.index];
        const std::int64_t offset = integerOf(arguments.items[1], "a storage offset");
        PickledTensor tensor;
        tensor.storage = storage.index;
        tensor.shape = integers(arguments.items[2], "a tensor's size");
        tensor.strides = integers(arguments.items[3], "a tensor's stride");
        if (tensor.shape.size() != tensor.strides.size()) {
            fail(Kind::malformed, "a tensor's size and stride differ in length");
        }
        if (offset < 0) fail(Kind::outOfBounds, "a negative storage offset");
        tensor.offset = static_cast<std::uint64_t>(offset);
        unsigned __int128 elements = 1;
        unsigned __int128 last = tensor.offset;
        for (std::size_t i = 0; i < tensor.shape.size(); ++i) {
            if (tensor.shape[i] < 0 || tensor.strides[i] < 0) {
                fail(Kind::malformed, "a negative size or stride");
            }
            elements *= static_cast<std::uint64_t>(tensor.shape[i]);
            if (elements > maxElements) fail(Kind::tooLarge, "a tensor of too many elements");
            if (tensor.shape[i] > 0) {
                last += static_cast<unsigned __int128>(tensor.shape[i] - 1) *
                        static_cast<std::uint64_t>(tensor.strides[i]);
            }
        }
        if (elements > 0 && last >= record.elements) {
            fail(Kind::outOfBounds, "a tensor reaches past the end of storage " + record.key);
        }
        if (tensors_.size() >= maxValues) fail(Kind::tooLarge, "too many tensors");
        tensors_.push_back(std::move(tensor));
        Value made;
        made.type = Value::Type::tensor;
        made.index = tensors_.size() - 1;
        pushNew(std::move(made));
    }

    void reduce() {
        const std::uint32_t argumentsIndex = pop();
        const Value& callable = at(pop());
        const Value& arguments = at(argumentsIndex);
        if (callable.type != Value::Type::global)
            fail(Kind::forbidden, "a call of something not a global");
        if (arguments.type != Value::Type::tuple)
            fail(Kind::malformed, "call arguments that are not a tuple");
        switch (callable.callable) {
            case Callable::orderedDict:
                if (!arguments.items.empty())
                    fail(Kind::malformed, "an OrderedDict made from items");
                pushContainer(Value::Type::dict, {});
                return;
            case Callable::rebuildTensor:
                rebuildTensor(arguments);
                return;
            case Callable::rebuildParameter:
                if (arguments.items.empty() || at(arguments.items[0]).type != Value::Type::tensor) {
                    fail(Kind::malformed, "a parameter without a tensor");
                }
                push(arguments.items[0]);
                return;
            case Callable::storageType:
                fail(Kind::forbidden, "a storage class called as a function");
            case Callable::inertClass:
                pushInstance();
                return;
        }
    }

    // NEWOBJ: cls.__new__(cls, *args), allowed for inert classes only.
    void newObject() {
        const std::uint32_t argumentsIndex = pop();
        const Value& type = at(pop());
        if (at(argumentsIndex).type != Value::Type::tuple)
            fail(Kind::malformed, "constructor arguments that are not a tuple");
        if (type.type != Value::Type::global || type.callable != Callable::inertClass)
            fail(Kind::forbidden, "an object of a class that is not expected");
        pushInstance();
    }

    void pushInstance() {
        Value made;
        made.type = Value::Type::object;
        pushNew(std::move(made));
    }

    void build() {
        pop();  // the state: a dict's attributes or a tensor's hooks, not wanted
        const Value& object = at(top());
        if (object.type != Value::Type::dict && object.type != Value::Type::tensor &&
            object.type != Value::Type::object) {
            fail(Kind::forbidden, "state set on something other than a dict or a tensor");
        }
    }

    // Returns true at STOP.
    bool step(std::uint8_t opcode) {
        switch (opcode) {
            case 0x80: {  // PROTO
                const std::uint8_t version = take(1)[0];
                if (version < 2 || version > 5) {
                    fail(Kind::unsupported, "pickle protocol " + std::to_string(version));
                }
                return false;
            }
            case 0x95:  // FRAME: a length hint, not needed when all bytes are here
                take(8);
                return false;
            case '.':  // STOP
                return true;
            case '(':  // MARK
                if (marks_.size() >= maxMarks) fail(Kind::tooLarge, "marks nested too deeply");
                marks_.push_back(stack_.size());
                return false;
            case '}':  // EMPTY_DICT
                pushContainer(Value::Type::dict, {});
                return false;
            case ']':  // EMPTY_LIST
                pushContainer(Value::Type::list, {});
                return false;
            case ')':  // EMPTY_TUPLE
                pushContainer(Value::Type::tuple, {});
                return false;
            case 't':  // TUPLE
                pushContainer(Value::Type::tuple, popToMark());
                return false;
            case 0x85:
            case 0x86:
            case 0x87: {  // TUPLE1 TUPLE2 TUPLE3
                std::vector<std::uint32_t> items(opcode - 0x84u);
                for (std::size_t i = items.size(); i-- > 0;) items[i] = pop();
                pushContainer(Value::Type::tuple, std::move(items));
                return false;
            }
            case 'X':  // BINUNICODE
                pushText(text(littleEndian(4)));
                return false;
            case 0x8c:  // SHORT_BINUNICODE
                pushText(text(take(1)[0]));
                return false;
            case 'J':  // BININT
                pushInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(littleEndian(4))));
                return false;
            case 'K':  // BININT1
                pushInteger(take(1)[0]);
                return false;
            case 'M':  // BININT2
                pushInteger(static_cast<std::int64_t>(littleEndian(2)));
                return false;
            case 0x8a: {  // LONG1: little-endian two's complement of n bytes
                const std::size_t count = take(1)[0];
                if (count > 8) fail(Kind::tooLarge, "an integer of more than 64 bits");
                std::uint64_t raw = count == 0 ? 0 : littleEndian(count);
                if (count > 0 && count < 8 && (raw >> (8 * count - 1)) != 0) {
                    raw |= ~std::uint64_t{0} << (8 * count);
                }
                pushInteger(static_cast<std::int64_t>(raw));
                return false;
            }
            case 'G': {  // BINFLOAT, big-endian
                const auto part = take(8);
                std::uint64_t raw = 0;
                for (std::uint8_t byte : part) raw = (raw << 8) | byte;
                Value made;
                made.type = Value::Type::real;
                made.integer = static_cast<std::int64_t>(raw);
                pushNew(std::move(made));
                return false;
            }
            case 'N':  // NONE
                pushNew(Value{});
                return false;
            case 0x88:
            case 0x89: {  // NEWTRUE NEWFALSE
                Value made;
                made.type = Value::Type::boolean;
                made.integer = opcode == 0x88 ? 1 : 0;
                pushNew(std::move(made));
                return false;
            }
            case 'q':  // BINPUT
                remember(take(1)[0]);
                return false;
            case 'r':  // LONG_BINPUT
                remember(littleEndian(4));
                return false;
            case 0x94:  // MEMOIZE
                remember(memo_.size());
                return false;
            case 'h':  // BINGET
                recall(take(1)[0]);
                return false;
            case 'j':  // LONG_BINGET
                recall(littleEndian(4));
                return false;
            case 's': {  // SETITEM
                const std::uint32_t value = pop();
                const std::uint32_t key = pop();
                setItems({key, value});
                return false;
            }
            case 'u':  // SETITEMS
                setItems(popToMark());
                return false;
            case 'a': {  // APPEND
                const std::uint32_t value = pop();
                append({value});
                return false;
            }
            case 'e':  // APPENDS
                append(popToMark());
                return false;
            case 'R':  // REDUCE
                reduce();
                return false;
            case 'b':  // BUILD
                build();
                return false;
            case 0x81:  // NEWOBJ
                newObject();
                return false;
            case 'Q':  // BINPERSID
                persistentLoad();
                return false;
            case 'c': {  // GLOBAL
                const std::string module = line();
                const std::string name = line();
                pushGlobal(module, name);
                return false;
            }
            case 0x93: {  // STACK_GLOBAL
                const Value& name = at(pop());
                const Value& module = at(pop());
                if (module.type != Value::Type::text || name.type != Value::Type::text) {
                    fail(Kind::malformed, "a global named by something not a string");
                }
                const std::string moduleText = module.text;
                const std::string nameText = name.text;
                pushGlobal(moduleText, nameText);
                return false;
            }
            default: {
                static constexpr char digits[] = "0123456789abcdef";
                fail(Kind::forbidden, std::string("pickle opcode 0x") + digits[opcode >> 4] +
                                          digits[opcode & 15] + ", which a state dict never uses");
            }
        }
    }

    void flatten(std::uint32_t index, const std::string& prefix, std::size_t depth) {
        if (depth > maxDictDepth) fail(Kind::tooLarge, "dicts nested too deeply");
        const std::vector<std::uint32_t>& items = at(index).items;
        for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
            if (++visits_ > maxVisits) fail(Kind::tooLarge, "too many entries");
            const Value& key = at(items[i]);
            if (key.type != Value::Type::text) continue;
            if (prefix.size() + key.text.size() > maxNameBytes)
                fail(Kind::tooLarge, "a name too long");
            const std::string name = prefix + key.text;
            const Value& value = at(items[i + 1]);
            if (value.type == Value::Type::dict) {
                flatten(items[i + 1], name + ".", depth + 1);
            } else if (value.type == Value::Type::tensor) {
                if (!names_.insert(name).second) fail(Kind::malformed, "two tensors named " + name);
                PickledTensor tensor = tensors_[value.index];
                tensor.name = name;
                named_.push_back(std::move(tensor));
            }
        }
    }

    std::span<const std::uint8_t> bytes_;
    const std::filesystem::path& file_;
    std::span<const PickledClass> inert_;
    std::size_t at_ = 0;
    std::vector<Value> values_;
    std::vector<std::uint32_t> stack_;
    std::vector<std::size_t> marks_;
    std::unordered_map<std::uint64_t, std::uint32_t> memo_;
    std::vector<PickledStorage> storages_;
    std::unordered_map<std::string, std::size_t> storageIndex_;
    std::vector<PickledTensor> tensors_;
    std::vector<PickledTensor> named_;
    std::set<std::string> names_;
    std::size_t visits_ = 0;
};

}  // namespace

std::size_t elementBytes(PickledDType dtype) {
    switch (dtype) {
        case PickledDType::F64:
        case PickledDType::I64:
            return 8;
        case PickledDType::F32:
        case PickledDType::I32:
            return 4;
        case PickledDType::F16:
        case PickledDType::BF16:
        case PickledDType::I16:
            return 2;
        case PickledDType::I8:
        case PickledDType::U8:
        case PickledDType::Bool:
            return 1;
    }
    return 1;
}

PickledStateDict parseStateDictPickle(std::span<const std::uint8_t> bytes,
                                      const std::filesystem::path& file,
                                      std::span<const PickledClass> inert) {
    return PickleMachine(bytes, file, inert).run();
}

}  // namespace MLXCommon
