/*
 * Collects chunks in a pending buffer, cuts off each line whose terminator is complete and keeps
 * the unfinished rest for the next call. Two flags carry state between chunks: one for a CR that
 * ended the last chunk, one for a line already over the limit. Call feed for each chunk in order,
 * then finish once the output ends, which returns the rest and resets both flags.
 */
#include "Process/LineSplitter.h"

#include <unicode/utf8.h>

namespace platform::process {
namespace {

// Each ill-formed sequence becomes the three bytes of U+FFFD, so "a" followed by 0xFF grows from
// two bytes to four.
std::string repaired(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT_OR_FFFD(s, i, length, c);
        char buffer[4];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, c);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// The length of the terminator at `at`: 0 for none, and -1 when the bytes
// so far could still become one (a lead byte of NEL, LS or PS at the end).
int terminatorAt(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const std::size_t left = bytes.size() - at;
    const unsigned char c = byte(at);
    if (c == '\n' || c == '\r') return 1;
    if (c == 0xC2) {
        if (left < 2) return -1;
        return byte(at + 1) == 0x85 ? 2 : 0;
    }
    if (c == 0xE2) {
        if (left < 2) return -1;
        if (byte(at + 1) != 0x80) return 0;
        if (left < 3) return -1;
        return byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9 ? 3 : 0;
    }
    return 0;
}

}  // namespace

std::vector<std::string> LineSplitter::feed(std::string_view chunk) {
    std::vector<std::string> lines;
    if (afterCarriageReturn_ && !chunk.empty()) {
        if (chunk.front() == '\n') chunk.remove_prefix(1);
        afterCarriageReturn_ = false;
    }
    // Earlier bytes were already scanned; only the last two can begin an unfinished terminator.
    // With "abc" E2 80 pending, the scan resumes at 3, and a chunk starting with A8 completes the
    // line "abc".
    const std::size_t scanFrom = pending_.size() >= 2 ? pending_.size() - 2 : 0;
    pending_.append(chunk);
    std::size_t lineStart = 0;
    for (std::size_t i = scanFrom; i < pending_.size();) {
        const int length = terminatorAt(pending_, i);
        if (length < 0) break;  // wait for the rest of the terminator
        if (length == 0) {
            ++i;
            continue;
        }
        // This terminator ends a line that was counted when it passed the limit, so it is not
        // counted again.
        if (dropping_) {
            dropping_ = false;
        } else if (maxLineBytes_ != 0 && i - lineStart > maxLineBytes_) {
            ++overlongLines_;
        } else {
            lines.push_back(repaired(std::string_view(pending_).substr(lineStart, i - lineStart)));
        }
        if (pending_[i] == '\r') {
            if (i + 1 < pending_.size()) {
                if (pending_[i + 1] == '\n') ++i;
            } else {
                afterCarriageReturn_ = true;
            }
        }
        i += static_cast<std::size_t>(length);
        lineStart = i;
    }
    pending_.erase(0, lineStart);
    if (maxLineBytes_ != 0 && !dropping_ && pending_.size() > maxLineBytes_) {
        ++overlongLines_;
        dropping_ = true;
    }
    // The last two bytes may begin a terminator; the rest of a dropped line
    // is not kept.
    if (dropping_ && pending_.size() > 2) pending_.erase(0, pending_.size() - 2);
    return lines;
}

std::vector<std::string> LineSplitter::finish() {
    std::vector<std::string> lines;
    // A rest still being dropped is left out, as it has already been counted.
    if (!pending_.empty() && !dropping_) lines.push_back(repaired(pending_));
    pending_.clear();
    afterCarriageReturn_ = false;
    dropping_ = false;
    return lines;
}

}  // namespace platform::process
