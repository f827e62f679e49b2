// Reading a glossary file or pasted text into rows: JSON, TSV, CSV or one
// term a line.
#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/GlossaryImportText.h"

#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace OrvoUI::Model::GlossaryImport {
namespace {

using platform::text::trimmedHorizontalSpace;
using platform::text::trimmedWhiteSpace;
using Json = nlohmann::ordered_json;

// Turns glossary text into rows, plus skipped entries that carry a message and a place. parse()
// repairs the bytes, then picks a reader from the file extension and the first characters:
// parseJSON(), parseTable() or parseList(). JSON that fails to parse or has an unsuitable shape is
// handed on to the table and list readers instead of being refused. Each reader passes its terms
// through problem() and files them under rows or skipped, so one bad term never stops the rest. No
// state outlives a call.
constexpr std::array<std::string_view, 6> termNames = {"term",   "word", "name",
                                                       "phrase", "text", "keyword"};
constexpr std::array<std::string_view, 8> aliasNames = {
    "aliases", "alias", "heard as", "heard_as", "misheard", "mis-hearings", "variants", "synonyms"};
constexpr std::array<std::string_view, 6> definitionNames = {"definition", "meaning", "description",
                                                             "note",       "notes",   "gloss"};
constexpr std::array<std::string_view, 6> languageNames = {"language", "languages", "lang",
                                                           "langs",    "locale",    "locales"};
// Looked up exactly as written, unlike the field names, which are compared with lower-cased keys.
// The order is the priority when several of them hold arrays.
constexpr std::array<std::string_view, 5> listKeys = {"terms", "glossary", "items", "entries",
                                                      "words"};

template <std::size_t N>
bool inSet(const std::array<std::string_view, N>& set, std::string_view name) {
    return std::find(set.begin(), set.end(), name) != set.end();
}

// An object item with lower-cased keys; of keys that lower-case alike the
// first one written is kept.
std::vector<std::pair<std::string, const Json*>> lowerCasedKeys(const Json& object) {
    // The value pointers point into the object, so it must outlive the result and stay unchanged.
    // insert() copies the key, which leaves it whole for the move after it.
    std::vector<std::pair<std::string, const Json*>> out;
    std::unordered_set<std::string> seen;
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::string key = platform::text::lowercased(it.key());
        if (seen.insert(key).second) out.emplace_back(std::move(key), &it.value());
    }
    return out;
}

// The first value, in the set's order, that `accept` takes.
template <std::size_t N, class Accept>
const Json* valueOf(const std::vector<std::pair<std::string, const Json*>>& keys,
                    const std::array<std::string_view, N>& names, Accept accept) {
    // The names form the outer loop, so their order decides and not the file's: {"word": "b",
    // "term": "a"} gives "a". A rejected value doesn't end the search: {"term": 5, "word": "b"}
    // gives "b".
    for (std::string_view name : names)
        for (const auto& [key, value] : keys)
            if (key == name && accept(*value)) return value;
    return nullptr;
}

// Of several keys of one set holding text, the first with more than white space.
bool isText(const Json& v) {
    return v.is_string() && !trimmedWhiteSpace(v.get_ref<const std::string&>()).empty();
}

// One element that isn't a string rejects the whole array; an empty array passes.
bool isStringArray(const Json& v) {
    return v.is_array() &&
           std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_string(); });
}

// Null stands for a field not found and reads as empty. Another kind than a string would make
// get() throw, so callers pick the value with isText first.
std::string stringOf(const Json* v) {
    return v ? v->get<std::string>() : std::string();
}

// Adds exactly one entry for each item, either a row or a skipped one, under the position the
// caller counted.
void readItem(const Json& item, std::int64_t position, Parsed& parsed) {
    if (item.is_string()) {
        const std::string term(trimmedWhiteSpace(item.get<std::string>()));
        if (auto message = problem(term)) {
            parsed.skipped.push_back({position, std::move(*message)});
        } else {
            parsed.rows.push_back({term, "", "", {}, position});
        }
        return;
    }
    if (!item.is_object()) {
        parsed.skipped.push_back({position, "Not a term"});
        return;
    }
    const auto keys = lowerCasedKeys(item);
    // A missing term, one that isn't a string and one of white space all arrive here as an empty
    // string, so problem() is the one place that judges them.
    const std::string term(trimmedWhiteSpace(stringOf(valueOf(keys, termNames, isText))));
    if (auto message = problem(term)) {
        parsed.skipped.push_back({position, std::move(*message)});
        return;
    }
    // Text under any alias name goes before an array under any other: {"aliases": ["a"], "alias":
    // "b"} gives "b". Arrays are looked at only when no text is found.
    std::string aliases(trimmedWhiteSpace(stringOf(valueOf(keys, aliasNames, isText))));
    if (aliases.empty()) {
        if (const Json* list = valueOf(keys, aliasNames, isStringArray)) {
            std::vector<std::string> pieces;
            for (const Json& e : *list) pieces.push_back(e.get<std::string>());
            // Joined to one text so that both shapes go through the same normalisedAliases()
            // below.
            aliases = unicode::join(pieces, ", ");
        }
    }
    std::vector<std::string> codes =
        languages(trimmedWhiteSpace(stringOf(valueOf(keys, languageNames, isText))));
    // Also reached when there was text but languages() found no code in it.
    if (codes.empty()) {
        if (const Json* list = valueOf(keys, languageNames, isStringArray)) {
            std::unordered_set<std::string> seen;
            for (const Json& e : *list) {
                for (std::string& code : languages(e.get<std::string>())) {
                    // One element may give several codes, and two elements the same one; the first
                    // appearance sets the order.
                    if (seen.insert(code).second) codes.push_back(std::move(code));
                }
            }
        }
    }
    const std::string definition(
        trimmedWhiteSpace(stringOf(valueOf(keys, definitionNames, isText))));
    parsed.rows.push_back(
        {term, normalisedAliases(aliases), definition, std::move(codes), position});
}

// Builds the document for the parser's events. The library's own builder
// looks every key up in the ordered object it fills, which is quadratic in
// the number of keys; here each open object keeps an index of its keys, so a
// repeated key still overwrites the first one's value in place, as it would
// there, in constant time.
class DocumentBuilder {
  public:
    // Stays null until the first value arrives, then holds the whole document.
    Json root;

    // Every event answers whether to go on: false ends the parse and makes sax_parse return false.
    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(Json::number_integer_t v) { return value(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(v); }
    bool string(Json::string_t& v) { return value(std::move(v)); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // Finds or makes the member and points the frame's slot at its value, which the next value
    // event fills. The depth is tested here too, so a key in a too deep object ends the parse
    // before it is stored.
    bool key(Json::string_t& name) {
        if (open_.size() > maximumJSONDepth) return false;
        Frame& frame = open_.back();
        // The ordered object is a vector of pairs underneath. Appending through that base skips
        // the key search its own insertion would do, so the index in the frame is what keeps keys
        // unique.
        auto& members =
            static_cast<Json::object_t::Container&>(frame.container->get_ref<Json::object_t&>());
        // The size before appending is the new member's index. For keys a, b, a the index holds a
        // at 0 and b at 1; the second a finds 0, and its value replaces the first while the order
        // stays a, b.
        const auto [at, added] = frame.keys.try_emplace(name, members.size());
        if (added) members.emplace_back(std::move(name), nullptr);
        // Taken after the append, which may move the members in memory.
        frame.slot = &members[at->second].second;
        return true;
    }
    // Malformed text ends as an ordinary false instead of an exception, which lets parse() try
    // another format.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

  private:
    // One container still being filled. The pointers hold because a parent gets no new element or
    // member until the child inside it is closed.
    struct Frame {
        Json* container;
        Json* slot = nullptr;  // where an object's next value goes
        std::unordered_map<std::string, std::size_t> keys;
    };
    // Innermost container last; the size is the current nesting depth.
    std::vector<Frame> open_;

    // Values nested deeper than the limit end the parse.
    Json* place(Json v) {
        // A container one level past the limit can still open but must stay empty: with a limit of
        // 2, [[[]]] would pass and [[[1]]] would end the parse.
        if (open_.size() > maximumJSONDepth) return nullptr;
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        Frame& frame = open_.back();
        if (frame.container->is_array()) {
            auto& items = frame.container->get_ref<Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *frame.slot = std::move(v);
        return frame.slot;
    }
    bool value(Json v) { return place(std::move(v)) != nullptr; }
    bool open(Json v) {
        Json* container = place(std::move(v));
        if (!container) return false;
        open_.push_back({container, nullptr, {}});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
};

// Accepts an array of items, an object with such an array under one of listKeys, or a flat object
// of strings. Nothing returned means the text should be read some other way; an empty array or
// object is a valid result without rows.
std::optional<Parsed> parseJSON(std::string_view text) {
    DocumentBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    const Json& root = builder.root;
    if (!(root.is_array() || root.is_object())) return std::nullopt;

    Parsed parsed{Format::json, {}, {}};
    // Counts from 1 and includes skipped items, so the numbers match places in the list.
    std::int64_t position = 0;
    const Json* items = root.is_array() ? &root : nullptr;
    for (std::size_t k = 0; !items && k < listKeys.size(); ++k) {
        const auto it = root.find(std::string(listKeys[k]));
        if (it != root.end() && it->is_array()) items = &*it;
    }
    if (items) {
        for (const Json& item : *items) readItem(item, ++position, parsed);
        return parsed;
    }
    // A map from term to definition, in order of the terms' code points; each
    // entry reads as an item of a term and a definition.
    struct Entry {
        // Normalised, so composed and decomposed spellings sort together. Comparing UTF-8 bytes
        // gives the same order as comparing code points.
        std::string sortKey;
        // Points into the builder's document, which lives until this function returns; the term
        // keeps its spelling as written.
        const std::string* term;
        const std::string* definition;
    };
    std::vector<Entry> entries;
    entries.reserve(root.size());
    for (auto it = root.begin(); it != root.end(); ++it) {
        // A single value that isn't a string means this is no term map, and the whole object is
        // refused rather than read in part.
        if (!it->is_string()) return std::nullopt;
        entries.push_back(
            {platform::text::nfc(it.key()), &it.key(), &it.value().get_ref<const std::string&>()});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });
    for (const Entry& e : entries) {
        const std::string term(trimmedWhiteSpace(*e.term));
        if (auto message = problem(term)) {
            // The position is the place after sorting: {"b": "2", "a": "1"} gives a at 1 and b at
            // 2.
            parsed.skipped.push_back({++position, std::move(*message)});
        } else {
            parsed.rows.push_back(
                {term, "", std::string(trimmedWhiteSpace(*e.definition)), {}, ++position});
        }
    }
    return parsed;
}

// Column indexes from 0. A column that is absent reads as an empty cell, but there is always a
// term column.
struct Columns {
    std::size_t term = 0;
    std::optional<std::size_t> aliases, definition, language;
};

Parsed parseTable(std::string_view text, std::string_view delimiter, Format format) {
    Parsed parsed{format, {}, {}};
    const std::vector<Record> all = records(text, delimiter);
    if (all.empty()) return parsed;

    std::vector<std::string> header;
    for (const std::string& cell : all.front().fields)
        header.push_back(platform::text::lowercased(trimmedHorizontalSpace(cell)));
    const auto named = [&](const std::string& cell) {
        return inSet(termNames, cell) || inSet(aliasNames, cell) || inSet(definitionNames, cell) ||
               inSet(languageNames, cell);
    };
    // One known name is enough to make the first record a header, and a header gives no row.
    const bool hasHeader = std::any_of(header.begin(), header.end(), named);
    Columns columns;
    if (hasHeader) {
        // The leftmost match wins, whatever the order of the names: in "note,word,term" the term
        // is column 1 and the definition column 0.
        const auto first = [&](const auto& names) -> std::optional<std::size_t> {
            for (std::size_t i = 0; i < header.size(); ++i)
                if (inSet(names, header[i])) return i;
            return std::nullopt;
        };
        columns.term = first(termNames).value_or(0);
        columns.aliases = first(aliasNames);
        columns.definition = first(definitionNames);
        columns.language = first(languageNames);
    } else {
        // Without a header the order is term, aliases, definition, language, and the first
        // record's width decides for all: if it has two cells, a third cell further down is
        // ignored.
        const std::size_t n = all.front().fields.size();
        if (n >= 2) columns.aliases = 1;
        if (n >= 3) columns.definition = 2;
        if (n >= 4) columns.language = 3;
    }
    for (std::size_t r = hasHeader ? 1 : 0; r < all.size(); ++r) {
        const Record& record = all[r];
        // Blank records are passed over silently instead of being reported as skipped.
        if (std::all_of(record.fields.begin(), record.fields.end(),
                        [](const std::string& f) { return trimmedHorizontalSpace(f).empty(); }))
            continue;
        // A record shorter than the header reads as empty in its missing cells. The view points
        // into the record, so what is kept must be copied.
        const auto cell = [&](std::optional<std::size_t> column) -> std::string_view {
            if (!column || *column >= record.fields.size()) return {};
            return trimmedWhiteSpace(record.fields[*column]);
        };
        const std::string term(cell(columns.term));
        if (auto message = problem(term)) {
            parsed.skipped.push_back({record.line, std::move(*message)});
            continue;
        }
        parsed.rows.push_back({term, normalisedAliases(cell(columns.aliases)),
                               std::string(cell(columns.definition)),
                               languages(cell(columns.language)), record.line});
    }
    return parsed;
}

Parsed parseList(std::string_view text) {
    Parsed parsed{Format::list, {}, {}};
    std::int64_t number = 0;
    for (std::string_view line : detail::lines(text)) {
        // Counted before blank lines and # lines are dropped, so the numbers match the lines of
        // the text.
        ++number;
        const std::string_view trimmed = trimmedHorizontalSpace(line);
        if (trimmed.empty() || trimmed.starts_with("#")) continue;
        const std::string term(trimmedWhiteSpace(trimmed));
        if (auto message = problem(term)) {
            parsed.skipped.push_back({number, std::move(*message)});
        } else {
            parsed.rows.push_back({term, "", "", {}, number});
        }
    }
    return parsed;
}

}  // namespace

Parsed parse(std::string_view input, std::optional<std::string_view> fileExtension) {
    // Measured on the raw input, before the repair below, which can make the text longer.
    if (input.size() > maximumInputBytes)
        throw GlossaryImportError("glossary import text over the size limit",
                                  "That file is over 2 MB: a glossary is a list of words.");
    // Invalid bytes become U+FFFD, so every row holds UTF-8.
    std::string owned = unicode::validUtf8(std::string(input));
    std::string_view text = owned;
    // Left in place, a byte order mark would stick to the first term or header name and hide an
    // opening bracket.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string_view trimmed = trimmedWhiteSpace(text);
    const std::string ext =
        fileExtension ? platform::text::lowercased(*fileExtension) : std::string();

    // A list whose first line merely starts with a bracket comes here too, fails as JSON and goes
    // on below.
    if (ext == "json" || trimmed.starts_with("[") || trimmed.starts_with("{")) {
        if (auto json = parseJSON(trimmed)) return std::move(*json);
    }
    if (ext == "tsv") return parseTable(text, "\t", Format::tsv);
    if (ext == "csv") return parseTable(text, delimiter(trimmed), Format::csv);
    // With no deciding extension the first line does it, tab before comma or semicolon: "a\tb,c"
    // is read as TSV.
    const std::string first = firstLine(trimmed);
    if (detail::containsCharacter(first, "\t")) return parseTable(text, "\t", Format::tsv);
    if (detail::containsCharacter(first, ",") || detail::containsCharacter(first, ";"))
        return parseTable(text, delimiter(trimmed), Format::csv);
    return parseList(text);
}

}  // namespace OrvoUI::Model::GlossaryImport
