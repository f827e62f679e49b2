// The declared defaults of the module's records and model logic: each made
// without the arguments it may leave out, every defaulted field compared with
// the value it must start from.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/Banner.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/ContextDiscovery.h"
#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/LiveSummary.h"
#include "OrvoUI/Model/LiveSummaryScheduler.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/SearchFilters.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/Services/SummarizerRecords.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptParagraph.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using namespace OrvoUI::Model;

namespace {

// One row of the table. The comparison is already reduced to a bool, so fields of unrelated types
// fit into one array; in return, a failure can name the field but not print the value it had.
struct Default {
    const char* field;
    bool holds;
};

}  // namespace

// Works in two stages: one object of each type is built with as little as its construction
// demands, then the table compares the fields that were left out. A default that is changed on
// purpose has to be changed in the table as well.
TEST(ModuleDefaults, RecordsMadeWithoutOptionalArgumentsStartFromTheirDeclaredValues) {
    // The empty braces matter for the aggregates here: a member without an initializer of its own
    // then starts from zero or empty, where a plain declaration would leave a bool or a number
    // indeterminate.
    const Meeting meeting{};
    const TranscriptLine line{};
    const ActionItem item{};
    // Has no default constructor, which a row of the table pins, so the three required arguments
    // are given and only the label is left out. The live summary item below reuses this citation.
    const Citation cite("l1", "00:01", "m1");
    const CloudRequestLog log{};
    const SearchFilters filters{};
    // Members left out of a designated initializer take their declared default, or start empty if
    // they have none. The owner, the due date and the three flags are left out here, and those are
    // what the table reads.
    const LiveSummaryItem liveItem{.id = "i", .text = "t", .cite = cite};
    const SummaryItem summaryItem{};
    const SearchHit hit{};
    const Banner banner{};
    const SpeakerOverrides overrides{};
    const MeetingSpeakerInfo speaker{};
    const DraftActionItem draft{};
    const SummaryContext context{};
    const LiveSummaryUpdate update{};
    // Serves twice: its fields are compared with literal numbers, and the whole is compared with
    // the policy of a scheduler made without one. Together the rows tie the scheduler's own
    // default to those same numbers.
    const LiveSummaryScheduler::Policy policy{};
    // Nothing is called on the scheduler before the table reads it, so the rows see its state
    // straight after construction.
    const LiveSummaryScheduler scheduler{};
    // The zero content to compare with: a fresh scheduler has to report it both for the content it
    // started with and for the content at its last success.
    const LiveSummaryScheduler::Content empty{0, 0, 0};
    // Used like the policy above: literals pin each field, and equality then pins the rules a
    // paragrapher carries when it is made without any.
    const TranscriptParagraphRules rules{};
    const TranscriptParagrapher paragrapher{};
    const AttachedContext::Item attached{};
    // Built in a lambda that is called at once, so the folder can be const although its id and
    // name are assigned one by one. Color and icon stay untouched, which is what the table checks.
    const MeetingFolder folder = [] {
        MeetingFolder made;
        made.id = "f";
        made.name = "Q1";
        return made;
    }();
    const GlossaryImport::Item importItem{};
    const ContextDiscovery::Candidate candidate{};

    // For an optional, `!` is true only when it holds nothing, so one holding 0 or false fails its
    // row. Rows joined with && leave open which part failed. Numeric rows compare exactly: a
    // default of 1.2 kept as a double equals the literal 1.2, whereas one narrowed to float would
    // not, though 2.5 would pass either way.
    const Default defaults[] = {
        // Application records.
        {"Meeting.folderID", !meeting.folderID},
        {"Meeting.roomVoices", !meeting.roomVoices},
        {"Meeting.speakerEngine", !meeting.speakerEngine},
        {"Meeting.startedAt", !meeting.startedAt},
        {"TranscriptLine.startSeconds", !line.startSeconds},
        {"TranscriptLine.endSeconds", !line.endSeconds},
        {"TranscriptLine.source", !line.source},
        {"TranscriptLine.speakerUID", !line.speakerUID},
        {"ActionItem.key", !item.key},
        // A citation names its meeting; only its label may be left out.
        {"Citation needs its meeting", !std::is_default_constructible_v<Citation>},
        {"Citation.label", !cite.label},
        {"CloudRequestLog.meetingID", !log.meetingID},
        {"CloudRequestLog.model", !log.model},
        {"CloudRequestLog.inputTokens", !log.inputTokens},
        {"CloudRequestLog.outputTokens", !log.outputTokens},
        {"CloudRequestLog.costUSD", !log.costUSD},
        {"CloudRequestLog.sourceContextHash", !log.sourceContextHash},
        {"SearchFilters.personID", !filters.personID},
        {"SearchFilters.template", !filters.template_},
        {"SearchFilters.folder", !filters.folder},
        {"LiveSummaryItem.ownerID", !liveItem.ownerID},
        {"LiveSummaryItem.due", !liveItem.due},
        {"LiveSummaryItem flags", !liveItem.isNew && !liveItem.edited && !liveItem.pinned},
        {"SummaryItem.number", !summaryItem.number},
        {"SummaryItem.owner", !summaryItem.owner},
        {"SummaryItem.priority", !summaryItem.priority},
        {"SummaryItem flags", !summaryItem.bullet && !summaryItem.edited},
        {"SearchHit.meetingID", !hit.meetingID},
        {"SearchHit.lineID", !hit.lineID},
        {"SearchHit.actionItemID", !hit.actionItemID},
        {"Banner.action", !banner.action},
        {"SpeakerOverrides maps", overrides.merged.empty() && overrides.mergedIDs.empty() &&
                                      overrides.lines.empty() && overrides.names.empty()},
        {"MeetingSpeakerInfo.meEvidence", !speaker.meEvidence},
        {"MeetingSpeakerInfo.voice", !speaker.voice},
        {"DraftActionItem.ownerID", !draft.ownerID},
        {"DraftActionItem.due", !draft.due},
        {"DraftActionItem.dueDate", !draft.dueDate},
        {"DraftActionItem.cite", !draft.cite},
        {"SummaryContext.instruction", context.instruction.empty()},
        {"SummaryContext.attached", context.attached.empty()},
        {"SummaryContext.startedAt", !context.startedAt},
        {"LiveSummaryUpdate.error", !update.error},
        {"LiveSummaryUpdate.failure", !update.failure},
        {"LiveSummaryUpdate.retryAfter", !update.retryAfter},
        // Model logic.
        {"Policy.firstUpdateMinChars", policy.firstUpdateMinChars == 400},
        {"Policy.firstUpdateMinSpan", policy.firstUpdateMinSpan == 45},
        {"Policy.firstUpdateEnoughChars", policy.firstUpdateEnoughChars == 1500},
        {"Policy.minimumGap", policy.minimumGap == 60},
        {"Policy.minNewChars", policy.minNewChars == 80},
        {"Policy.backoff", policy.backoff == std::vector<double>{15, 30, 60, 120, 300}},
        {"Policy.idleRecheck", policy.idleRecheck == 15},
        {"Policy.unchangedLimit", policy.unchangedLimit == 3},
        {"LiveSummaryScheduler flags",
         !scheduler.inFlight() && !scheduler.hasSummary() && !scheduler.stoppedUntilManual()},
        {"LiveSummaryScheduler counts",
         scheduler.consecutiveFailures() == 0 && scheduler.unchangedStreak() == 0},
        {"LiveSummaryScheduler.lastSuccessAt", !scheduler.lastSuccessAt()},
        {"LiveSummaryScheduler.notBefore", !scheduler.notBefore()},
        {"LiveSummaryScheduler.waitingForLinesBeyond", !scheduler.waitingForLinesBeyond()},
        {"LiveSummaryScheduler.pause", !scheduler.pause()},
        {"LiveSummaryScheduler.startedAt", scheduler.startedAt() == 0},
        {"LiveSummaryScheduler.startedWith", scheduler.startedWith() == empty},
        {"LiveSummaryScheduler.contentAtSuccess", scheduler.contentAtSuccess() == empty},
        {"LiveSummaryScheduler.policy", scheduler.policy() == policy},
        {"Rules.pauseSeconds", rules.pauseSeconds == 2.5},
        {"Rules.sentencePauseSeconds", rules.sentencePauseSeconds == 1.2},
        {"Rules.softMaxSeconds", rules.softMaxSeconds == 50},
        {"Rules.softMaxWords", rules.softMaxWords == 90},
        {"Rules.hardMaxSeconds", rules.hardMaxSeconds == 75},
        {"Rules.hardMaxWords", rules.hardMaxWords == 140},
        {"Rules.languageSwitchMinWords", rules.languageSwitchMinWords == 8},
        {"Rules.fragmentMaxWords", rules.fragmentMaxWords == 3},
        {"Rules.secondsPerWord", rules.secondsPerWord == 0.4},
        {"Rules.minimumLineSeconds", rules.minimumLineSeconds == 0.6},
        {"Rules.languageShare", rules.languageShare == 0.8},
        {"TranscriptParagrapher.paragraphs", paragrapher.paragraphs().empty()},
        {"TranscriptParagrapher.dominantLanguage", !paragrapher.dominantLanguage()},
        {"TranscriptParagrapher.rules", paragrapher.rules() == rules},
        {"AttachedContext.Item.origin", !attached.origin},
        {"MeetingFolder.color", !folder.color},
        {"MeetingFolder.icon", !folder.icon},
        {"GlossaryImport.Item.existing", !importItem.existing},
        // Library operations.
        {"ContextDiscovery.Candidate lists", candidate.pictures.empty() && candidate.notes.empty()},
    };
    // EXPECT rather than ASSERT lets the loop go on, so one run reports every default that has
    // moved.
    for (const auto& d : defaults) EXPECT_TRUE(d.holds) << d.field;
}

TEST(ModuleDefaults, AgentActionsAndEventsAreMadeWithFreshIDs) {
    // a and b get the same arguments, as do e and f below, so an id derived from the content alone
    // would come out equal and fail.
    const AgentAction a = AgentAction::make(AgentAction::Kind::readFile, "Read", false, false);
    const AgentAction b = AgentAction::make(AgentAction::Kind::readFile, "Read", false, false);
    const AgentEvent e = AgentEvent::make(AgentEvent::Thought{"Looking"});
    const AgentEvent f = AgentEvent::make(AgentEvent::Thought{"Looking"});
    // The inequality that follows would also pass with one empty id, so this one is checked by
    // itself.
    EXPECT_FALSE(a.id.empty());
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(e.id.empty());
    EXPECT_NE(e.id, f.id);
}
