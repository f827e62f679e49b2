// The demo library's glossary edits, kept in memory.

#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include <algorithm>

namespace OrvoUI::Model {

// Glossary edits work on this object's own copy of the demo glossary, made by the first call of
// any of these methods. The library's keep and drop helpers then change that copy, and their true
// result decides whether the topic is announced.
void SampleMeetingStore::saveGlossaryTerm(const GlossaryTerm& term) {
    assertMainThread();
    if (!editedGlossary_) editedGlossary_ = SampleData::glossary();
    if (keepLibraryTerm(*editedGlossary_, term)) emit changed(Topic::glossary);
}

void SampleMeetingStore::deleteGlossaryTerm(const std::string& term) {
    assertMainThread();
    if (!editedGlossary_) editedGlossary_ = SampleData::glossary();
    if (dropLibraryTerm(*editedGlossary_, term)) emit changed(Topic::glossary);
}

void SampleMeetingStore::editGlossary(const std::vector<std::string>& deleting,
                                      const std::vector<GlossaryTerm>& saving) {
    assertMainThread();
    if (!editedGlossary_) editedGlossary_ = SampleData::glossary();
    bool edited = false;
    // The helper stands left of the `||`, so it still runs for each term once `edited` is true.
    for (const std::string& term : deleting)
        edited = dropLibraryTerm(*editedGlossary_, term) || edited;
    for (const GlossaryTerm& term : saving)
        edited = keepLibraryTerm(*editedGlossary_, term) || edited;
    if (edited) emit changed(Topic::glossary);
}

}  // namespace OrvoUI::Model
