// The demo library's glossary edits, kept in memory.

#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include <algorithm>

namespace OrvoUI::Model {

namespace {

// Whether the glossary changed.
bool keepTerm(std::vector<GlossaryTerm>& glossary, const GlossaryTerm& term) {
    const auto known = std::find_if(glossary.begin(), glossary.end(), [&](const GlossaryTerm& g) {
        return sameLibraryTermKey(g.term, term.term);
    });
    if (known != glossary.end()) {
        if (*known == term) return false;
        *known = term;
    } else {
        glossary.push_back(term);
    }
    return true;
}

bool dropTerm(std::vector<GlossaryTerm>& glossary, const std::string& term) {
    return std::erase_if(glossary, [&](const GlossaryTerm& g) {
               return sameLibraryTermKey(g.term, term);
           }) > 0;
}

}  // namespace

void SampleMeetingStore::saveGlossaryTerm(const GlossaryTerm& term) {
    assertMainThread();
    if (!editedGlossary_) editedGlossary_ = SampleData::glossary();
    if (keepTerm(*editedGlossary_, term)) emit changed(Topic::glossary);
}

void SampleMeetingStore::deleteGlossaryTerm(const std::string& term) {
    assertMainThread();
    if (!editedGlossary_) editedGlossary_ = SampleData::glossary();
    if (dropTerm(*editedGlossary_, term)) emit changed(Topic::glossary);
}

void SampleMeetingStore::editGlossary(const std::vector<std::string>& deleting,
                                      const std::vector<GlossaryTerm>& saving) {
    assertMainThread();
    if (!editedGlossary_) editedGlossary_ = SampleData::glossary();
    bool edited = false;
    for (const std::string& term : deleting) edited = dropTerm(*editedGlossary_, term) || edited;
    for (const GlossaryTerm& term : saving) edited = keepTerm(*editedGlossary_, term) || edited;
    if (edited) emit changed(Topic::glossary);
}

}  // namespace OrvoUI::Model
