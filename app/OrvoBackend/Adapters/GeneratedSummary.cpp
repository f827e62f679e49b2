/*
 * Flattens a finished summary into titled sections and maps known spellings of template names to
 * template ids. Both functions only read their input and share no state.
 */
#include "OrvoBackend/Adapters/GeneratedSummary.h"

#include "Text/Text.h"

#include <array>
#include <utility>

namespace OrvoBackend::Adapters {

std::vector<GeneratedSummary::Section> GeneratedSummary::sections() const {
    std::vector<Section> all;
    if (overview) all.push_back({std::string(overviewTitle), {*overview}});
    for (const auto& subject : subjects) {
        // The details become the first point, so a subject without points of its own still has one
        // entry and survives the erase below.
        Section section{subject.title, {subject.details}};
        section.points.insert(section.points.end(), subject.points.begin(), subject.points.end());
        all.push_back(std::move(section));
    }
    all.push_back({"Topics", topics});
    all.push_back({"Decisions", decisions});
    all.push_back({"Open questions", openQuestions});
    // The three fixed lists are pushed even when empty and removed here.
    std::erase_if(all, [](const Section& section) { return section.points.empty(); });
    return all;
}

std::optional<API::TemplateID> templateIDForName(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> names{{
        {"requirement workshop", "requirement-workshop"},
        {"requirement-workshop", "requirement-workshop"},
        {"stand-up", "standup"},
        {"standup", "standup"},
        {"daily stand-up", "standup"},
        {"client call", "client-call"},
        {"client-call", "client-call"},
        {"technical discussion", "tech-discussion"},
        {"tech discussion", "tech-discussion"},
        {"tech-discussion", "tech-discussion"},
    }};
    // The table is compared exactly, so its texts must stay in lower case. Inner spaces and
    // hyphens count: " Client-Call " matches, "client  call" with two spaces does not.
    const std::string key =
        platform::text::lowercased(platform::text::trimmedHorizontalSpace(name));
    for (const auto& [text, id] : names) {
        if (text == key) return API::TemplateID{std::string(id)};
    }
    return std::nullopt;
}

}  // namespace OrvoBackend::Adapters
