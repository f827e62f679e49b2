// Glossary edits from the glossary screen, the term sheet and the import
// sheet: a term saved new or edited, a planned import, and a deletion, each
// told in a toast with undo where something can be put back.

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/GlossaryTerm.h"

#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Model {

namespace {

// Told apart as the import planner tells terms apart.
bool sameTerm(std::string_view a, std::string_view b) {
    return GlossaryImport::termKey(a) == GlossaryImport::termKey(b);
}

// The store answers a refused write with silence; the glossary read back
// tells whether the row it keeps under the term now holds what was saved.
bool holds(const std::vector<GlossaryTerm>& glossary, const GlossaryTerm& saved) {
    return std::any_of(glossary.begin(), glossary.end(), [&](const GlossaryTerm& stored) {
        return stored.term == saved.term && stored.aliases == saved.aliases &&
               stored.definition == saved.definition && stored.language == saved.language;
    });
}

}  // namespace

std::optional<std::string> AppModelLibrary::saveGlossaryTerm(
    const std::string& term, const std::string& aliases, const std::string& definition,
    const std::string& language, const std::optional<std::string>& replacing) {
    assertMainThread();
    const std::string t = GlossaryImport::storedText(term);
    if (t.empty()) return "Type the term";
    if (platform::text::graphemeCount(t) > GlossaryImport::maximumTermCharacters)
        return "That is too long for a term";
    const std::vector<GlossaryTerm> glossary = store().glossary();
    if (!replacing || !sameTerm(*replacing, t)) {
        const std::string key = GlossaryImport::termKey(t);
        const bool taken = std::any_of(
            glossary.begin(), glossary.end(),
            [&](const GlossaryTerm& g) { return GlossaryImport::termKey(g.term) == key; });
        if (taken) return unicode::quoted(t) + " is already in the glossary";
    }
    // The sheet edits neither how often the term was heard nor its
    // category: an edit keeps both.
    std::string seen = "0";
    std::string type = "Term";
    if (replacing) {
        const auto old = std::find_if(glossary.begin(), glossary.end(),
                                      [&](const GlossaryTerm& g) { return g.term == *replacing; });
        if (old != glossary.end()) {
            seen = old->seen;
            type = old->type;
        }
    }
    const GlossaryTerm saved{t,
                             type,
                             GlossaryImport::storedText(aliases),
                             std::string(platform::text::trimmedWhiteSpace(definition)),
                             language,
                             seen};
    // The new form goes in first, so that a refused save leaves the old term
    // where it was; only then does the old form go, unless the library keeps
    // both under one key, where deleting the old would delete the new.
    // A change of letter case alone stays under the library's key, where a
    // save keeps the stored spelling: the old row goes and the new one comes
    // in the same write.
    if (replacing && *replacing != t && sameLibraryTermKey(*replacing, t))
        store().editGlossary({*replacing}, {saved});
    else
        store().saveGlossaryTerm(saved);
    if (!holds(store().glossary(), saved)) {
        std::string problem = "Couldn\u2019t save " + unicode::quoted(t);
        toasts_.showFailureToast(problem);
        return problem;
    }
    if (replacing && !sameLibraryTermKey(*replacing, t)) store().deleteGlossaryTerm(*replacing);
    toasts_.showToast(replacing ? "Saved " + unicode::quoted(t)
                                : "Added " + unicode::quoted(t) + " to the glossary");
    return std::nullopt;
}

std::int64_t AppModelLibrary::importGlossary(const GlossaryImport::Plan& plan,
                                             const std::string& defaultLanguage) {
    assertMainThread();
    std::vector<std::string> added;
    std::vector<GlossaryTerm> replaced;
    std::vector<GlossaryTerm> saving;
    for (const GlossaryImport::Item& item : plan.items) {
        std::optional<GlossaryTerm> result = GlossaryImport::result(item, defaultLanguage);
        if (!result) continue;
        if (item.existing) {
            replaced.push_back(*item.existing);
        } else {
            added.push_back(result->term);
        }
        saving.push_back(std::move(*result));
    }
    const std::size_t count = added.size() + replaced.size();
    if (count == 0) {
        toasts_.showGuidanceToast("Nothing to import");
        return 0;
    }
    // One write for the whole import: saved term by term, each save read
    // the glossary back and a few thousand terms held the window for minutes.
    store().editGlossary({}, saving);
    std::string message = "Imported " + std::to_string(count) + (count == 1 ? " term" : " terms");
    if (!replaced.empty()) message += " \u00B7 " + std::to_string(replaced.size()) + " updated";
    toasts_.showToast(
        std::move(message),
        weakAction(model_, [added = std::move(added), replaced = std::move(replaced)](AppModel& m) {
            storeOf(m).editGlossary(added, replaced);
        }));
    return static_cast<std::int64_t>(count);
}

void AppModelLibrary::deleteGlossaryTerm(const std::string& term) {
    assertMainThread();
    const std::vector<GlossaryTerm> glossary = store().glossary();
    const auto found = std::find_if(glossary.begin(), glossary.end(),
                                    [&](const GlossaryTerm& g) { return g.term == term; });
    if (found == glossary.end()) return;
    store().deleteGlossaryTerm(term);
    toasts_.showToast(
        "Deleted " + unicode::quoted(term),
        weakAction(model_, [copy = *found](AppModel& m) { storeOf(m).saveGlossaryTerm(copy); }));
}

}  // namespace OrvoUI::Model
