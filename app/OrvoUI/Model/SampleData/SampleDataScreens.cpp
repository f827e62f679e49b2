/*
 * Serves the fixed content of several demo screens from tables that are built once. Each table
 * function fills a function-local static on its first call and hands it out by const reference, so
 * the reference holds until the program ends and a caller must copy before changing anything.
 * Several sources and citations repeat line ids and times of the sample transcripts, so an edit to
 * those lines has to be carried over here.
 */
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"

#include "OrvoUI/Model/SampleData/SampleDataCites.h"

namespace OrvoUI::Model::SampleData {
using detail::cite;

// The Loan Origination times are those of transcript lines l5, l8 and l12 without the hour:
// 00:12:04 becomes 12:04.
const std::vector<AskPoint>& askPoints() {
    static const std::vector<AskPoint> points{
        {"Customers will upload documents directly in the mobile app; no branch visit needed.",
         "Loan Origination · 12:04"},
        {"Phase 1 is upload plus manual review. e-KYC moves to Phase 2 because of the vendor API "
         "timeline.",
         "Loan Origination · 12:41"},
        {"Accepted formats are PDF, JPG and PNG, up to 10 MB per file.",
         "Loan Origination · 13:52"},
        {"Upload test cases are needed before UAT starts on 14 Oct.", "UAT Sync · 08:12"},
    };
    return points;
}

const std::vector<Suggestion>& askSuggestions() {
    static const std::vector<Suggestion> suggestions{
        {"What did the client decide about the login flow?", "All meetings"},
        {"List all open questions from this week’s workshops",
         "Last 7 days · Requirement workshop"},
        {"What did Zofia commit to this month?", "@Zofia Marsk · Last 30 days"},
        {"Summarize risks raised about the payment gateway", "#payments"},
    };
    return suggestions;
}

const std::vector<ChatHistoryEntry>& chatHistory() {
    // A flat list in display order: a row flagged true heads the rows after it up to the next such
    // row, so moving a row can change its section.
    static const std::vector<ChatHistoryEntry> entries{
        {"Today", true},
        {"Client decision on document upload", false},
        {"Open questions this week", false},
        {"Previous 7 days", true},
        {"What did Zofia commit to?", false},
        {"VQB go-live risks", false},
        {"Payment callback retry policy", false},
    };
    return entries;
}

const std::vector<Citation>& chatCites() {
    // Not in time order. l10 and l12 are in meetingLines() but not in liveLines(), so these
    // citations fit the finished meeting, not the live one.
    static const std::vector<Citation> cites{
        cite("l8", "12:41"),
        cite("l7", "12:27"),
        cite("l10", "13:02"),
        cite("l12", "13:52"),
    };
    return cites;
}

const std::vector<SmartFolder>& smartFolders() {
    using Kind = SmartFolder::Kind;
    static const std::vector<SmartFolder> folders{
        SmartFolder(Kind::today(), std::nullopt, 2),
        SmartFolder(Kind::thisWeek(), std::nullopt, 5),
        SmartFolder(Kind::starred(), std::nullopt, 2),
        SmartFolder(Kind::template_("Requirement workshop"), "Workshops", 3),
        SmartFolder(Kind::tag("loan-app"), std::nullopt, 2),
    };
    return folders;
}

std::string voiceText(VoiceProfile state) {
    switch (state) {
        case VoiceProfile::enrolled:
            return "Recognized automatically in new meetings. Accuracy 96% across the last 10 "
                   "meetings.";
        case VoiceProfile::learning:
            return "Orvo has 2 of 5 recommended clips. Recognition improves as you confirm names "
                   "after meetings.";
        case VoiceProfile::none:
            return "No voice data. This person is labelled “Speaker N” until you name them.";
    }
    // Reached only by a value outside the three cases. With no default label, a compiler can warn
    // when a new state has no text.
    return {};
}

const std::vector<VoiceClip>& voiceClips() {
    static const std::vector<VoiceClip> clips{
        {"OK, mình để e-KYC là phase 2.", "Loan Origination · 12:41"},
        {"Let’s move to the document part.", "Loan Origination · 10:48"},
    };
    return clips;
}

}  // namespace OrvoUI::Model::SampleData
