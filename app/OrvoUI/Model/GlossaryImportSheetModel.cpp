/*
 * Turns a glossary file or edited text into an import plan, keeps the user's choices on it, and
 * words what the import sheet shows. The text from readFile goes to loaded, which stores it with
 * its name and extension and calls read; read parses it, plans it against the stored terms and
 * sets plan_ and problem_. The choice methods change items inside plan_, and the titles, counts
 * and lists are worked out from it on each call. Without a plan they fall back to plain answers
 * such as an empty list.
 */
#include "OrvoUI/Model/GlossaryImportSheetModel.h"

#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

namespace OrvoUI::Model {

namespace {

using GlossaryImport::Item;
using GlossaryImport::Kind;
using GlossaryImport::Resolution;

constexpr std::string_view enDash = "\u2013";

std::string orDash(std::string text) {
    return text.empty() ? std::string(enDash) : text;
}

// Works on its own copy, so a stored term passed in is left as it was.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    unicode::replaceAll(text, from, to);
    return text;
}

}  // namespace

// Gives either the text or a message, not both, and changes nothing in the model; the text takes
// effect once it is passed to loaded.
GlossaryImportSheetModel::FileRead GlossaryImportSheetModel::readFile(
    const std::filesystem::path& path) {
    bool more = false;
    // One byte past the limit tells a file that is too large, however it grew
    // since anyone looked at its size.
    const std::optional<std::string> bytes =
        FileToText::detail::readPrefix(path, GlossaryImport::maximumInputBytes + 1, &more);
    if (!bytes) return {std::nullopt, "Couldn\u2019t read that file"};
    // A file of exactly 2,097,152 bytes is accepted; one byte more is refused.
    if (more || bytes->size() > GlossaryImport::maximumInputBytes)
        return {std::nullopt, "That file is over 2 MB: a glossary is a list of words."};
    // No bytes are no text, and no reason to call the file something else.
    if (bytes->empty()) return {std::string(), std::nullopt};
    // False because the whole file was read: nothing was cut off in the middle of a character.
    std::optional<std::string> text = FileToText::detail::decode(*bytes, false);
    if (!text) return {std::nullopt, "That file isn\u2019t text"};
    return {std::move(text), std::nullopt};
}

// Must run again whenever the text or the stored terms change. Blank or oversized text drops the
// plan, and the choices made on it are lost.
void GlossaryImportSheetModel::read(const std::vector<GlossaryTerm>& stored) {
    problem_.reset();
    if (platform::text::trimmedWhiteSpace(text_).empty()) {
        plan_.reset();
        return;
    }
    GlossaryImport::Parsed parsed;
    try {
        parsed = GlossaryImport::parse(text_, fileExtension_
                                                  ? std::optional<std::string_view>(*fileExtension_)
                                                  : std::nullopt);
    } catch (const GlossaryImportError&) {
        plan_.reset();
        problem_ = "That text is over 2 MB: a glossary is a list of words.";
        return;
    }
    GlossaryImport::Plan fresh = GlossaryImport::plan(std::move(parsed), stored);
    if (plan_) {
        // A conflict keeps the choice made for its term in the plan before
        // (the first item of that term there).
        std::unordered_map<std::string, std::optional<Resolution>> chosen;
        // The first pass collects the conflicting terms with no choice yet, the second fills in
        // choices from the plan before, and the third applies them. Keys are lower-cased, so
        // "Orvo" retyped as "ORVO" keeps its choice, while a term not in the earlier plan keeps
        // what the new plan gave it.
        for (const Item& item : fresh.items) {
            if (item.kind.case_ == Kind::Case::conflict)
                chosen.emplace(platform::text::lowercased(item.row.term), std::nullopt);
        }
        if (!chosen.empty()) {
            for (const Item& item : plan_->items) {
                const auto found = chosen.find(platform::text::lowercased(item.row.term));
                if (found != chosen.end() && !found->second) found->second = item.resolution;
            }
            for (Item& item : fresh.items) {
                if (item.kind.case_ != Kind::Case::conflict) continue;
                // The key is there for certain: the first pass added every conflicting term under
                // the same lower-cased text.
                const auto& earlier = chosen.at(platform::text::lowercased(item.row.term));
                if (earlier) item.resolution = *earlier;
            }
        }
    }
    // Replaced only now, because the choices above are read from the old plan.
    plan_ = std::move(fresh);
    // Skipped rows alone are no problem here, since listShown still shows the list for them.
    if (plan_->items.empty() && plan_->skipped.empty()) problem_ = "No terms found in that text";
}

void GlossaryImportSheetModel::loaded(const std::filesystem::path& path, std::string text,
                                      const std::vector<GlossaryTerm>& stored) {
    fileName_ = path.filename().string();
    std::string extension = path.extension().string();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    // Set before read, which passes it to the parser to help choose the format. "words.csv" gives
    // "csv"; a name without an extension gives an empty string, not none.
    fileExtension_ = std::move(extension);
    text_ = std::move(text);
    read(stored);
    // Blank text is read without a word, as when the user clears the editor;
    // a file chosen should say why nothing shows.
    if (platform::text::trimmedWhiteSpace(text_).empty()) problem_ = "That file is empty";
}

Resolution GlossaryImportSheetModel::choice(std::int64_t itemID) const {
    if (!plan_) return Resolution::keepExisting;
    for (const Item& item : plan_->items)
        if (item.id() == itemID) return item.resolution;
    return Resolution::keepExisting;
}

void GlossaryImportSheetModel::setChoice(std::int64_t itemID, Resolution resolution) {
    if (!plan_) return;
    for (Item& item : plan_->items) {
        if (item.id() != itemID) continue;
        item.resolution = resolution;
        return;
    }
}

void GlossaryImportSheetModel::setAll(Resolution resolution) {
    if (!plan_) return;
    // Only conflicts take the common choice; new, identical and repeated rows keep theirs.
    for (Item& item : plan_->items)
        if (item.kind.case_ == Kind::Case::conflict) item.resolution = resolution;
}

std::string GlossaryImportSheetModel::applyTitle() const {
    if (!plan_) return "Import";
    const std::size_t count = plan_->writeCount();
    if (count == 0) return "Nothing to import";
    return "Import " + std::to_string(count) + (count == 1 ? " term" : " terms");
}

std::string GlossaryImportSheetModel::summary() const {
    const auto n = [](std::size_t v) { return std::to_string(v); };
    // With no plan, every count in the sentence reads 0.
    const GlossaryImport::Plan empty;
    const GlossaryImport::Plan& p = plan_ ? *plan_ : empty;
    return n(p.newCount()) + " new, " + n(p.conflictCount()) + " conflicts, " + n(p.sameCount()) +
           " already there, " + n(p.duplicateCount()) + " listed twice, " + n(p.skipped.size()) +
           " skipped";
}

bool GlossaryImportSheetModel::filterShown() const {
    if (!plan_) return false;
    const bool calm =
        plan_->conflictCount() == 0 && plan_->duplicateCount() == 0 && plan_->skipped.empty();
    return !(calm && onlyProblems_);
}

// The pointers lead into plan_ and are invalid once read replaces or drops it; changing a choice
// leaves them valid.
std::vector<const Item*> GlossaryImportSheetModel::shownItems() const {
    std::vector<const Item*> shown;
    if (!plan_) return shown;
    for (const Item& item : plan_->items) {
        const bool problem = item.kind.case_ == Kind::Case::conflict ||
                             item.kind.case_ == Kind::Case::duplicateInFile;
        if (!onlyProblems_ || problem) shown.push_back(&item);
    }
    return shown;
}

bool GlossaryImportSheetModel::listShown() const {
    // Skipped rows count whatever the filter says, so a plan with nothing else still shows a list.
    return plan_ && (!shownItems().empty() || !plan_->skipped.empty());
}

std::string GlossaryImportSheetModel::kindLabel(const Item& item) {
    switch (item.kind.case_) {
        case Kind::Case::conflict:
            return "Conflict \u00B7 " + unicode::join(item.kind.fields, ", ");
        case Kind::Case::duplicateInFile:
            return "Listed twice";
        case Kind::Case::same:
            return "Already there";
        case Kind::Case::new_:
            break;
    }
    return "New";
}

std::string GlossaryImportSheetModel::kindToken(const Item& item) {
    switch (item.kind.case_) {
        // These are the same two kinds that shownItems keeps when only problems are shown.
        case Kind::Case::conflict:
        case Kind::Case::duplicateInFile:
            return "warnText";
        case Kind::Case::same:
            return "t3";
        case Kind::Case::new_:
            break;
    }
    return "localText";
}

std::string GlossaryImportSheetModel::importValue(std::string_view field,
                                                  const GlossaryImport::Row& row) {
    if (field == "aliases") return row.aliases;
    if (field == "meaning") return row.definition;
    // Every field name other than the two above is read as the language.
    return unicode::join(row.languages, ", ");
}

std::vector<GlossaryImportSheetModel::Comparison> GlossaryImportSheetModel::comparison(
    const Item& item) {
    std::vector<Comparison> lines;
    // Only conflicts are built with fields, so the other kinds give no lines.
    for (const std::string& field : item.kind.fields) {
        std::string label = field;
        if (!label.empty())
            label.front() =
                static_cast<char>(std::toupper(static_cast<unsigned char>(label.front())));
        std::string yours;
        if (item.existing) {
            // Stored languages are one text: "EN|VI" becomes "EN, VI", in the form importValue
            // gives the row's list, so both sides read alike.
            yours = field == "aliases"   ? item.existing->aliases
                    : field == "meaning" ? item.existing->definition
                                         : replaced(item.existing->language, "|", ", ");
        }
        lines.push_back({label, orDash(std::move(yours)), orDash(importValue(field, item.row))});
    }
    return lines;
}

std::string GlossaryImportSheetModel::resolutionLabel(Resolution resolution) {
    switch (resolution) {
        case Resolution::keepExisting:
            return "Keep mine";
        case Resolution::useImported:
            return "Use import";
        case Resolution::merge:
            break;
    }
    return "Merge both";
}

}  // namespace OrvoUI::Model
