/*
 * Turns text into token ids and back, using byte-level merge rules read from a model folder. load
 * fills the two token maps from the vocabulary, lets the added tokens beside it override them,
 * then reads the merge rules, ranked by line number. encode cuts text at whitespace, rewrites each
 * word's bytes as printable characters, merges them by rank and looks the pieces up; decode goes
 * from ids to those characters to bytes. Loading must finish before other threads use the
 * tokenizer, because the const methods read the same maps without a lock.
 */
#include "MLXCommon/Qwen3Tokenizer.h"

#include "Files/Files.h"
#include "MLXCommon/Utf8Text.h"
#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <limits>
#include <mutex>

namespace MLXCommon {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Writes one to three bytes, so codePoint must not exceed 0xFFFF. U+0120 takes the middle branch:
// 0xC0 | 4 and 0x80 | 0x20 give the bytes C4 A0.
std::string utf8Of(char32_t codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

struct ByteTables {
    std::array<std::string, 256> byteToUnicode;
    std::unordered_map<std::string, std::uint8_t> unicodeToByte;
};

// Built on the first call and shared from then on; initialization of a local static is
// thread-safe, and nothing here writes to the tables afterwards.
const ByteTables& byteTables() {
    static const ByteTables tables = [] {
        ByteTables t;
        char32_t next = 0x100;
        for (int b = 0; b < 256; ++b) {
            // These bytes stand for themselves; the other 68 (controls, space, 0x7F to 0xA0, 0xAD)
            // take U+0100 onwards in byte order. Space is the 33rd of them, so 0x20 becomes U+0120
            // "Ġ", and no symbol contains a raw space or newline.
            const bool printable =
                (b >= 0x21 && b <= 0x7E) || (b >= 0xA1 && b <= 0xAC) || (b >= 0xAE && b <= 0xFF);
            const char32_t codePoint = printable ? static_cast<char32_t>(b) : next++;
            t.byteToUnicode[b] = utf8Of(codePoint);
            t.unicodeToByte[t.byteToUnicode[b]] = static_cast<std::uint8_t>(b);
        }
        return t;
    }();
    return tables;
}

json parseJson(const std::string& bytes, const fs::path& path) {
    try {
        return json::parse(bytes);
    } catch (const json::exception& error) {
        throw TokenizerError::invalidFormat(path.filename().string() + " is not valid JSON (" +
                                            error.what() + ")");
    }
}

// An optional sign and one or more ASCII digits, within the 64-bit range.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    // Only one sign has been removed, so "+-5" stops here; without this check it would reach
    // from_chars as a valid "-5".
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // from_chars accepts a leading minus but not a plus.
    if (text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Line separators: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
// Each splits on its own, so CR LF leaves an empty line between them.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t width = 0;
        if (c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            width = 1;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x85) {
            width = 2;
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            width = 3;
        }
        if (width == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += width;
        start = i;
    }
    // A final separator yields a last empty line, and empty text yields one empty line. The views
    // point into text, which must outlive them.
    lines.push_back(text.substr(start));
    return lines;
}

// Keeps empty parts, so two spaces between symbols give three parts and loadMerges skips the line.
std::vector<std::string_view> splitAtSpaces(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            parts.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The space keeps "ab" + "c" apart from "a" + "bc". The key is unambiguous as long as neither
// symbol holds a space, which is true of byte-level symbols and of parts split at spaces.
std::string ruleKey(std::string_view first, std::string_view second) {
    std::string key;
    key.reserve(first.size() + second.size() + 1);
    key.append(first).append(" ").append(second);
    return key;
}

// Whitespace starts a new word and stays at its front: "hi there" gives "hi" and " there". Of two
// spaces in a row, the first becomes a word of its own.
std::vector<std::string> preTokenize(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    for (std::string_view character : utf8::graphemes(text)) {
        if (character == " " || character == "\n" || character == "\t") {
            if (!current.empty()) words.push_back(std::move(current));
            current.assign(character);
        } else {
            current.append(character);
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

std::string encodeByteLevelToken(const std::string& word) {
    const auto& table = byteTables().byteToUnicode;
    std::string out;
    // The unsigned type matters: where char is signed, bytes from 0x80 up would give negative
    // indices.
    for (unsigned char byte : word) out += table[byte];
    return out;
}

}  // namespace

const std::array<std::string, 256>& Qwen3Tokenizer::byteToUnicode() {
    return byteTables().byteToUnicode;
}

std::optional<std::uint8_t> Qwen3Tokenizer::unicodeToByte(std::string_view character) {
    const auto& map = byteTables().unicodeToByte;
    auto found = map.find(std::string(character));
    if (found == map.end()) return std::nullopt;
    return found->second;
}

std::shared_ptr<Qwen3Tokenizer> Qwen3Tokenizer::loadIfPresent(const fs::path& folder) {
    const fs::path vocabulary = folder / "vocab.json";
    // With an error code, exists does not throw; a failed check counts as no vocabulary. Errors
    // from load still reach the caller.
    std::error_code error;
    if (!fs::exists(vocabulary, error)) return nullptr;
    auto tokenizer = std::make_shared<Qwen3Tokenizer>();
    tokenizer->load(vocabulary);
    return tokenizer;
}

void Qwen3Tokenizer::load(const fs::path& vocabPath) {
    const json vocab = parseJson(platform::files::readFile(vocabPath), vocabPath);
    // Every id is checked to be an integer before the first is stored, so a wrong type leaves the
    // maps as they were.
    bool wellFormed = vocab.is_object();
    if (wellFormed) {
        for (const auto& [token, id] : vocab.items()) {
            if (!id.is_number_integer()) {
                wellFormed = false;
                break;
            }
        }
    }
    if (!wellFormed) throw TokenizerError::invalidFormat("Expected {token: id} dictionary");
    for (const auto& [token, id] : vocab.items()) {
        // Ids above the signed range cannot be token ids; treat them as malformed.
        if (id.is_number_unsigned() &&
            id.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw TokenizerError::invalidFormat("Expected {token: id} dictionary");
        }
        const auto value = id.get<std::int64_t>();
        idToToken_[value] = token;
        tokenToId_[token] = value;
    }

    // Added tokens come after the vocabulary so that they win for an id or text found in both.
    // While no merge rules are loaded, encode looks characters up one by one.
    const fs::path folder = vocabPath.parent_path();
    std::error_code error;
    if (fs::exists(folder / "tokenizer_config.json", error)) {
        loadAddedTokens(folder / "tokenizer_config.json");
    }
    if (fs::exists(folder / "merges.txt", error)) loadMerges(folder / "merges.txt");
    std::cerr << "Loaded tokenizer with " << idToToken_.size() << " tokens, " << bpeMerges_.size()
              << " merges\n";
}

void Qwen3Tokenizer::loadAddedTokens(const fs::path& path) {
    const json config = parseJson(platform::files::readFile(path), path);
    if (!config.is_object()) return;
    auto decoder = config.find("added_tokens_decoder");
    if (decoder == config.end() || !decoder->is_object()) return;
    // One entry that is not an object drops the whole set, before any of it is stored.
    for (const auto& [key, entry] : decoder->items()) {
        if (!entry.is_object()) return;
    }
    std::size_t taken = 0;
    for (const auto& [key, entry] : decoder->items()) {
        // JSON keys are strings, so the id must be parsed. An entry with a bad key or without a
        // text "content" is skipped alone.
        const auto id = decimalInteger(key);
        auto content = entry.find("content");
        if (!id || content == entry.end() || !content->is_string()) continue;
        const auto& text = content->get_ref<const std::string&>();
        idToToken_[*id] = text;
        tokenToId_[text] = *id;
        ++taken;
    }
    std::cerr << "Loaded " << taken << " added tokens from tokenizer_config.json\n";
}

void Qwen3Tokenizer::loadMerges(const fs::path& path) {
    // The lines and parts below are views into this string, so it must live until the loop ends.
    const std::string text = platform::files::readFile(path);
    if (!platform::text::isValidUtf8(text)) {
        throw TokenizerError::invalidFormat("merges.txt is not UTF-8 text");
    }
    const auto lines = splitLines(text);
    for (std::size_t number = 0; number < lines.size(); ++number) {
        const std::string_view line = lines[number];
        // Only the version header is a comment: real merges such as "# #" or
        // "# include" also begin with "#".
        if (line.empty() || (number == 0 && line.starts_with("#version"))) continue;
        const auto parts = splitAtSpaces(line);
        if (parts.size() != 2) continue;
        bpeMerges_.emplace_back(std::string(parts[0]), std::string(parts[1]));
        // The rank is the raw line number, counting the header and blank lines. Gaps do no harm
        // because bpe only compares ranks: CR LF endings double the numbers but keep their order.
        bpeMergeRanks_[ruleKey(parts[0], parts[1])] = static_cast<std::int64_t>(number);
    }
}

std::optional<std::int64_t> Qwen3Tokenizer::mergeRank(const std::string& first,
                                                      const std::string& second) const {
    auto found = bpeMergeRanks_.find(ruleKey(first, second));
    if (found == bpeMergeRanks_.end()) return std::nullopt;
    return found->second;
}

// Starts from single characters and, round by round, joins the adjacent pair of lowest rank until
// no pair has a rule. With "l o" at rank 1 and "lo w" at rank 2, "low" goes from l, o, w to lo, w
// and then low. Each round removes at least one part, so the loop ends; an empty word gives no
// parts.
std::vector<std::string> Qwen3Tokenizer::bpe(const std::string& word) const {
    std::vector<std::string> parts;
    for (std::string_view character : utf8::graphemes(word)) parts.emplace_back(character);
    while (parts.size() > 1) {
        std::optional<std::int64_t> bestRank;
        std::size_t best = 0;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            auto found = bpeMergeRanks_.find(ruleKey(parts[i], parts[i + 1]));
            if (found == bpeMergeRanks_.end()) continue;
            if (!bestRank || found->second < *bestRank) {
                bestRank = found->second;
                best = i;
            }
        }
        if (!bestRank) break;
        const std::string first = parts[best];
        const std::string second = parts[best + 1];
        std::vector<std::string> merged;
        merged.reserve(parts.size());
        // Joins each occurrence of the pair in one pass, left to right without overlap: a, a, a
        // under the rule "a a" becomes aa, a. Parts can be moved out because i only goes forward.
        for (std::size_t i = 0; i < parts.size();) {
            if (i + 1 < parts.size() && parts[i] == first && parts[i + 1] == second) {
                merged.push_back(first + second);
                i += 2;
            } else {
                merged.push_back(std::move(parts[i]));
                i += 1;
            }
        }
        parts = std::move(merged);
    }
    return parts;
}

// No step searches the text for added tokens, so "<|im_end|>" inside it is split like other text;
// getTokenId gives the id of such a token.
std::vector<std::int64_t> Qwen3Tokenizer::encode(const std::string& text) const {
    std::vector<std::int64_t> ids;
    if (bpeMerges_.empty()) {
        // Without rules, characters are looked up as written, not in byte-level form.
        for (std::string_view character : utf8::graphemes(text)) {
            auto found = tokenToId_.find(std::string(character));
            if (found != tokenToId_.end()) ids.push_back(found->second);
        }
        return ids;
    }
    for (const std::string& word : preTokenize(text)) {
        for (const std::string& piece : bpe(encodeByteLevelToken(word))) {
            auto found = tokenToId_.find(piece);
            if (found != tokenToId_.end()) ids.push_back(found->second);
        }
    }
    return ids;
}

std::string Qwen3Tokenizer::decode(const std::vector<std::int64_t>& tokens) const {
    // The bytes of all tokens are gathered before the UTF-8 check, because one character can be
    // spread over tokens: one may end in C3 and the next begin with A9, which together make "é".
    std::string bytes;
    for (std::int64_t id : tokens) {
        auto found = idToToken_.find(id);
        if (found == idToToken_.end()) continue;
        const std::string& token = found->second;
        if (token.starts_with("<|") && token.ends_with("|>")) continue;
        // Copied literally, since the byte table would change some text: an "é" inside such a
        // token would shrink to the single byte E9.
        if (token.starts_with("<") && token.ends_with(">") &&
            token.find('|') == std::string::npos) {
            bytes += token;
            continue;
        }
        for (std::string_view character : utf8::graphemes(token)) {
            if (auto byte = unicodeToByte(character)) {
                bytes += static_cast<char>(*byte);
            } else {
                bytes.append(character);
            }
        }
    }
    if (!platform::text::isValidUtf8(bytes)) bytes = utf8::repaired(bytes);
    return utf8::trimmedHorizontalSpace(bytes);
}

// Matches the stored spelling exactly, with no byte-level conversion: a vocabulary entry "Ġuser"
// is not found as " user".
std::optional<std::int64_t> Qwen3Tokenizer::getTokenId(const std::string& token) const {
    auto found = tokenToId_.find(token);
    if (found == tokenToId_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> Qwen3Tokenizer::getToken(std::int64_t id) const {
    auto found = idToToken_.find(id);
    if (found == idToToken_.end()) return std::nullopt;
    return found->second;
}

void Qwen3Tokenizer::debugTokenMappings() const {
    // Some words are probed with and without "Ġ", and the newline both raw and as "Ċ" (byte 0x0A
    // maps to U+010A), to show which spelling the loaded maps hold.
    static const char* const probes[] = {"<|im_start|>",
                                         "<|im_end|>",
                                         "<|audio_start|>",
                                         "<|audio_end|>",
                                         "<|audio_pad|>",
                                         "<asr_text>",
                                         "<|endoftext|>",
                                         "system",
                                         "user",
                                         "assistant",
                                         "language",
                                         "English",
                                         "Ġsystem",
                                         "Ġuser",
                                         "Ġassistant",
                                         "Ġlanguage",
                                         "ĠEnglish",
                                         "\n",
                                         "Ċ"};
    std::cout << "Token ID mappings:\n";
    for (const char* probe : probes) {
        std::cout << "  '" << probe << "' -> ";
        if (auto id = getTokenId(probe)) {
            std::cout << *id << "\n";
        } else {
            std::cout << "NOT FOUND\n";
        }
    }
}

}  // namespace MLXCommon
