/*
 * Turns the template library, the suggestion and the user's choice into the entries and texts of
 * the sheet's last steps. The functions are independent and keep no state beyond the constant
 * default list. Templates are matched by exact name, so templates sharing a name are all marked
 * alike in entries(), while sections() reads only the first of them.
 */
#include "OrvoUI/Model/EndOfMeetingTemplates.h"

#include "OrvoUI/Model/ClockText.h"

#include <algorithm>

namespace OrvoUI::Model::EndOfMeetingTemplates {

std::vector<Entry> entries(const std::vector<SummaryTemplate>& templates,
                           const std::optional<std::string>& suggested,
                           const std::optional<std::string>& chosen) {
    std::vector<Entry> first;
    std::vector<Entry> rest;
    // Splitting into two lists keeps library order within each group: with B suggested, A, B, C
    // becomes B, A, C. Without a suggestion the order is unchanged.
    for (const SummaryTemplate& t : templates) {
        const bool isSuggested = suggested && t.name == *suggested;
        Entry entry{t, isSuggested, chosen && t.name == *chosen};
        (isSuggested ? first : rest).push_back(std::move(entry));
    }
    first.insert(first.end(), std::make_move_iterator(rest.begin()),
                 std::make_move_iterator(rest.end()));
    return first;
}

std::string secondLine(const SummaryTemplate& summaryTemplate) {
    std::string line = summaryTemplate.description;
    if (summaryTemplate.sections.empty()) return line;
    std::string list = "Sections: ";
    for (std::size_t i = 0; i < summaryTemplate.sections.size(); ++i) {
        if (i > 0) list += ", ";
        list += summaryTemplate.sections[i];
    }
    list += ".";
    return line.empty() ? list : line + " " + list;
}

const std::vector<std::string>& defaultSections() {
    static const std::vector<std::string> list{"Topics", "Decisions", "Open questions",
                                               "Action items"};
    return list;
}

std::vector<std::string> sections(const std::vector<SummaryTemplate>& templates,
                                  const std::optional<std::string>& chosen) {
    if (!chosen) return defaultSections();
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [&](const SummaryTemplate& t) { return t.name == *chosen; });
    // A name missing from the library gets the defaults too, although templateName() still shows
    // that name. If the first match has no sections, a later namesake is not tried.
    if (found == templates.end() || found->sections.empty()) return defaultSections();
    return found->sections;
}

std::string templateName(const std::optional<std::string>& chosen) {
    return chosen ? *chosen : std::string("General");
}

std::string countLine(std::int64_t lineCount, std::int64_t elapsedSeconds) {
    return std::to_string(lineCount) + " line" + (lineCount == 1 ? "" : "s") + " · " +
           formatShortClock(elapsedSeconds);
}

GenerateTexts generateTexts(bool aiEnabled) {
    // Each explanation opens with the label of its finish button, so the two strings must change
    // together.
    if (aiEnabled)
        return {"Ready to write the summary",
                "Write summary writes these sections in the meeting’s Summary tab. Every point "
                "cites the transcript line it comes from; action items arrive as suggestions to "
                "confirm.",
                "Sends transcript text only, never audio · emails and phone numbers are redacted",
                "Write summary"};
    return {"AI is off for this meeting",
            "Open meeting saves the transcript only. Turn AI on for this meeting later to "
            "generate a summary.",
            "Nothing leaves this computer", "Open meeting"};
}

}  // namespace OrvoUI::Model::EndOfMeetingTemplates
