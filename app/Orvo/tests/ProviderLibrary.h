#pragma once
// A small real library for the composition root's tests: budget meetings m1
// and m2 with AI on, m3 with AI off, m4 without lines, one named person,
// two glossary terms and a saved note in each of m1, m2 and m3.

#include "OrvoStore/OrvoStore.h"

#include <filesystem>
#include <memory>

namespace Orvo::testing {

inline std::shared_ptr<OrvoStore::OrvoStore> seededProviderLibrary(
    const std::filesystem::path& root) {
    using namespace OrvoStore;
    auto store = std::make_shared<OrvoStore::OrvoStore>(root);
    const double now = OrvoStore::OrvoStore::systemNow();
    for (const auto* id : {"m1", "m2", "m3", "m4"}) {
        MeetingRecord m;
        m.id = id;
        m.title = std::string("Budget review ") + id;
        m.startedAt = now - 3600;
        m.lifecycle = MeetingLifecycle::finished;
        m.privacy = std::string(id) == "m3" ? PrivacyState::localOnly : PrivacyState::cloudAllowed;
        store->createMeeting(m);
    }
    for (const auto* id : {"m1", "m2", "m3"}) {
        store->appendLines(id, {NewLine::make("L1", 0, 2000, "p-ann", std::nullopt,
                                              LineLanguage::en, "The budget is approved"),
                                NewLine::make("L2", 3000, 5000, "s1", std::nullopt,
                                              LineLanguage::en, "I send the budget deck")});
    }
    store->upsertPerson(
        PersonRecord::make("p-ann", "Ann Lee", std::nullopt, "", 1, VoiceProfile::none));
    store->upsertGlossaryTerm({"Orvo", "Product", "", "", "EN", 0, "local"});
    store->upsertGlossaryTerm({"Q3", "Term", "", "", "EN", 0, "local"});
    store->saveKnowledge({"k1", "m1", "What about the budget?", "Approved", "typed", 0});
    store->saveKnowledge({"k2", "m2", "Is the budget final?", "Yes", "typed", 0});
    store->saveKnowledge({"k3", "m3", "Whose budget is secret?", "HR", "typed", 0});
    return store;
}

}  // namespace Orvo::testing
