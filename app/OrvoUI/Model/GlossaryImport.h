#pragma once
// Importing a glossary from a file or pasted text: splitting delimited text
// into records, reading JSON, tables and one-term-a-line lists into rows,
// normalising terms, aliases and languages, and planning the rows against
// the stored glossary so that nothing is overwritten silently.

#include "Error/Error.h"
#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/RawValues.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class GlossaryImportError : public platform::Error {
  public:
    using Error::Error;
};

namespace GlossaryImport {

// Delimited text records

struct Record {
    std::vector<std::string>
        fields;             // as written: untrimmed, quotes removed, doubled quotes collapsed
    std::int64_t line = 1;  // the 1-based line on which the record begins

    bool operator==(const Record&) const = default;
};

// ";" when the first non-empty line holds more semicolons than commas, else ",".
std::string_view delimiter(std::string_view text);
// Cuts text into records of fields; `delimiter` is one character. Quoted
// fields may hold delimiters, doubled quotes and line breaks. Never fails.
std::vector<Record> records(std::string_view text, std::string_view delimiter);
// The first line that is not empty (white space is not trimmed).
std::string firstLine(std::string_view text);

// Field normalisation

inline constexpr std::size_t maximumTermCharacters = 80;

// A term or heard-as text as the glossary keeps it, typed or imported: on
// one line as platform::text::singleLine makes it, canonically composed
// (NFC), without the invisible characters that pasted and exported text
// carries along (zero-width space, word joiner, byte order mark, soft
// hyphen). The joiners U+200C and U+200D stay: they shape words in some
// scripts and hold emoji sequences together.
std::string storedText(std::string_view text);
// What a term is compared by wherever the glossary looks for the same term:
// its stored text, fully lower-cased.
std::string termKey(std::string_view term);

// "No term" or "Longer than 80 characters", or nothing for a usable term.
std::optional<std::string> problem(std::string_view term);
// Aliases split at "," ";" "|" and line feeds, trimmed, repeats that differ
// only in letter case dropped (the first spelling wins), joined by ", ".
std::string normalisedAliases(std::string_view aliases);
std::vector<std::string> aliasList(std::string_view aliases);
// Language codes named in free text ("English, vi", "en|vi", "vi-VN"):
// upper-case two-letter codes or "ALL", without repeats, in order.
std::vector<std::string> languages(std::string_view text);

// Parsing

// The largest input read, as the import sheet allows for files.
inline constexpr std::size_t maximumInputBytes = 2 * 1024 * 1024;
// JSON nested deeper than this is not read as JSON.
inline constexpr std::size_t maximumJSONDepth = 32;

enum class Format { csv, tsv, json, list };

struct Row {
    std::string term;
    std::string aliases;  // canonical alias text
    std::string definition;
    std::vector<std::string> languages;
    std::int64_t line = 0;  // 1-based text line, or item position for JSON

    std::string languageText() const;  // the languages joined by "|"

    bool operator==(const Row&) const = default;
};

struct Skipped {
    std::int64_t line = 0;
    std::string reason;  // "No term", "Longer than 80 characters" or "Not a term"

    bool operator==(const Skipped&) const = default;
};

struct Parsed {
    Format format = Format::list;
    std::vector<Row> rows;
    std::vector<Skipped> skipped;

    bool operator==(const Parsed&) const = default;
};

// Reads JSON, TSV, CSV or one term a line, chosen by the file extension
// (without the dot, any case; none for pasted text) and by the text. Rows
// that cannot be read are reported in `skipped`. Throws GlossaryImportError
// for input over maximumInputBytes; anything smaller is always read.
Parsed parse(std::string_view text, std::optional<std::string_view> fileExtension);

// Planning

struct Kind {
    enum class Case { new_, same, conflict, duplicateInFile };

    Case case_ = Case::new_;
    std::vector<std::string> fields;  // conflict: "aliases", "meaning", "language", in that order
    std::int64_t firstLine = 0;       // duplicateInFile: the line of the earlier row

    static Kind new_() { return {}; }
    static Kind same() { return {Case::same, {}, 0}; }
    static Kind conflict(std::vector<std::string> fields) {
        return {Case::conflict, std::move(fields), 0};
    }
    static Kind duplicateInFile(std::int64_t firstLine) {
        return {Case::duplicateInFile, {}, firstLine};
    }

    bool operator==(const Kind&) const = default;
};

enum class Resolution { keepExisting, useImported, merge };

struct Item {
    std::int64_t index = 0;  // position among the parsed rows
    Row row;
    Kind kind;
    std::optional<GlossaryTerm> existing;  // the stored term with the same term text
    Resolution resolution = Resolution::useImported;

    std::int64_t id() const { return row.line * 100000 + index; }
    bool willWrite() const;

    bool operator==(const Item&) const = default;
};

struct Plan {
    std::vector<Item> items;
    std::vector<Skipped> skipped;
    Format format = Format::list;

    std::size_t newCount() const;
    std::size_t sameCount() const;
    std::size_t conflictCount() const;
    std::size_t duplicateCount() const;
    std::size_t writeCount() const;

    bool operator==(const Plan&) const = default;
};

// Classifies each row against the stored glossary by termKey, its term and
// aliases first brought to their stored text (a term left empty by that is
// skipped as "No term").
Plan plan(Parsed parsed, const std::vector<GlossaryTerm>& stored);
// The fields in which the row differs from the stored term; fields the row
// leaves empty never differ.
std::vector<std::string> differences(const Row& row, const GlossaryTerm& stored);
// The term an item saves, or nothing when it writes nothing. Using the
// imported row keeps the stored aliases and definition where the row has
// none.
std::optional<GlossaryTerm> result(const Item& item, std::string_view defaultLanguage);

constexpr auto rawValueTable(Format) {
    return platform::rawValues<Format>({
        {Format::csv, "csv"},
        {Format::tsv, "tsv"},
        {Format::json, "json"},
        {Format::list, "list"},
    });
}

constexpr auto rawValueTable(Resolution) {
    return platform::rawValues<Resolution>({
        {Resolution::keepExisting, "keepExisting"},
        {Resolution::useImported, "useImported"},
        {Resolution::merge, "merge"},
    });
}

}  // namespace GlossaryImport

}  // namespace OrvoUI::Model
