#pragma once
// Writers of tiny NumPy archives for the tests: NPY members of any version,
// order and element type, packed into stored ZIP members whose local headers
// can be bent (method, flags, ZIP64 sizes).

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "testing/TemporaryFolder.h"

#include <stdlib.h>

namespace SpeechEnhancement::testing {

inline void appendLittleEndian(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string floatBytes(const std::vector<float>& values) {
    std::string out(values.size() * 4, '\0');
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

enum class Order { c, fortran };

// An NPY file; `shape` is the text between the parentheses, e.g. "2, 3".
inline std::string npyBytes(const std::string& descr, const std::string& shape,
                            const std::string& payload, Order order = Order::c, int version = 1) {
    std::string header = "{'descr': '" + descr +
                         "', 'fortran_order': " + (order == Order::fortran ? "True" : "False") +
                         ", 'shape': (" + shape + "), }";
    while ((header.size() + 11) % 64 != 0) header.push_back(' ');
    header.push_back('\n');
    std::string out = "\x93NUMPY";
    out.push_back(static_cast<char>(version));
    out.push_back('\0');
    appendLittleEndian(out, header.size(), version == 1 ? 2 : 4);
    return out + header + payload;
}

inline std::string npyOf(const std::vector<float>& values) {
    return npyBytes("<f4", std::to_string(values.size()) + ",", floatBytes(values));
}

struct Member {
    std::string name;
    std::string data;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    bool zip64 = false;          // both sizes in a ZIP64 extra record
    int zip64RecordLength = 16;  // bytes of the record's data

    Member(std::string name, std::string data) : name(std::move(name)), data(std::move(data)) {}
    Member withMethod(std::uint16_t value) const {
        Member copy = *this;
        copy.method = value;
        return copy;
    }
    Member withFlags(std::uint16_t value) const {
        Member copy = *this;
        copy.flags = value;
        return copy;
    }
    Member withZip64(int recordLength = 16) const {
        Member copy = *this;
        copy.zip64 = true;
        copy.zip64RecordLength = recordLength;
        return copy;
    }
};

inline std::string zipMember(const Member& member) {
    std::string out("PK\x03\x04", 4);
    appendLittleEndian(out, 45, 2);
    appendLittleEndian(out, member.flags, 2);
    appendLittleEndian(out, member.method, 2);
    appendLittleEndian(out, 0, 4);  // time and date
    appendLittleEndian(out, 0, 4);  // CRC, never checked
    const std::uint64_t size = member.data.size();
    appendLittleEndian(out, member.zip64 ? 0xFFFFFFFFu : size, 4);
    appendLittleEndian(out, member.zip64 ? 0xFFFFFFFFu : size, 4);
    appendLittleEndian(out, member.name.size(), 2);
    std::string extra;
    if (member.zip64) {
        appendLittleEndian(extra, 1, 2);
        appendLittleEndian(extra, member.zip64RecordLength, 2);
        std::string sizes;
        appendLittleEndian(sizes, size, 8);
        appendLittleEndian(sizes, size, 8);
        extra += sizes.substr(0, member.zip64RecordLength);
    }
    appendLittleEndian(out, extra.size(), 2);
    return out + member.name + extra + member.data;
}

inline std::string archive(const std::vector<Member>& members) {
    std::string out;
    for (const Member& member : members) out += zipMember(member);
    return out + std::string("PK\x01\x02", 4) + std::string(42, '\0');
}

// The shared self-removing folder, named after this module's tests.
struct TemporaryFolder : ::platform::testing::TemporaryFolder {
    TemporaryFolder() : ::platform::testing::TemporaryFolder("orvo-enhance") {}
};

}  // namespace SpeechEnhancement::testing
