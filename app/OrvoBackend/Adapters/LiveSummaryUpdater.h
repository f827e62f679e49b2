#pragma once
// The rolling outline of a recording in progress. Each update takes in the
// transcript lines not handled yet and, once there is enough text, sends
// them redacted with the outline held so far to the service's live summary
// job; the answer replaces the outline, cut down to what cites lines that
// were really sent. Lines seen while AI is off are never sent later. Lives on
// the main thread; it has no timer and never retries by itself.

#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Adapters/CitationResolver.h"
#include "OrvoBackend/Adapters/SpeakerDirectory.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include "RawValue/RawValue.h"

#include <qcoro/qcorotask.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace OrvoBackend::Adapters {

// The outline's sections, in display order.
enum class OutlineSectionKind { topics, decisions, openQuestions, actionItems };

constexpr auto rawValueTable(OutlineSectionKind) {
    return platform::rawValues<OutlineSectionKind>({
        {OutlineSectionKind::topics, "topics"},
        {OutlineSectionKind::decisions, "decisions"},
        {OutlineSectionKind::openQuestions, "questions"},
        {OutlineSectionKind::actionItems, "actions"},
    });
}
using platform::fromRawValue;
using platform::rawValue;

std::string_view title(OutlineSectionKind kind);

struct OutlineItem {
    std::string id;  // unique within its section
    std::string text;
    std::vector<ResolvedCitation> citations;
    std::optional<std::string> ownerSpeakerID;  // action items only
    std::optional<std::string> owner;           // every action item
    std::optional<std::string> due;
    // The text occurred nowhere in the outline sent as the previous one.
    bool isNew = false;

    bool operator==(const OutlineItem&) const = default;
};

struct OutlineSection {
    OutlineSectionKind kind = OutlineSectionKind::topics;
    std::vector<OutlineItem> items;

    std::string_view id() const { return rawValue(kind); }
    bool operator==(const OutlineSection&) const = default;
};

class LiveSummaryUpdater {
  public:
    struct Snapshot {
        std::optional<API::LiveOutline> outline;  // filtered, of the last applied answer
        std::vector<OutlineSection> sections;
        bool serverCitationsVerified = true;
        bool allCitationsResolved = true;
        OrvoUI::Model::LiveSummaryState state = OrvoUI::Model::LiveSummaryState::waiting;
        std::optional<double> lastUpdated;  // seconds since 1970
        std::optional<double> retryAfter;   // seconds
        std::optional<API::OrvoAPIError> lastError;

        bool operator==(const Snapshot&) const = default;
    };

    using Clock = std::function<double()>;  // seconds since 1970
    using Recorder = std::function<void(const OrvoUI::Model::CloudRequestLog&)>;
    using SpeakerName = std::function<std::string(const std::string& speakerID)>;

    static constexpr std::array<double, 3> cadences{300, 600, 1200};

    LiveSummaryUpdater(std::shared_ptr<API::OrvoAPIClient> client, std::string meetingID,
                       std::vector<std::string> glossary, std::function<bool()> isAIEnabled,
                       SpeakerName speakerName, Clock now = API::OrvoAPIClient::systemWallClock);
    ~LiveSummaryUpdater();
    LiveSummaryUpdater(const LiveSummaryUpdater&) = delete;
    LiveSummaryUpdater& operator=(const LiveSummaryUpdater&) = delete;

    // Takes in the lines not handled yet (normally the whole transcript so
    // far) and, past the gates, sends them; never fails. A call made while a
    // request is in flight only takes in (or withholds) lines. The updater
    // may be destroyed while the call waits; the call then ends on its own.
    QCoro::Task<Snapshot> update(std::vector<OrvoUI::Model::TranscriptLine> lines);
    // Renames a speaker in the outline and its sections as whole words.
    void renameSpeaker(const std::string& from, const std::string& to);
    // Forgets every line and the outline; the answer of a request still in
    // flight is then dropped (its record is still written).
    void reset();

    const Snapshot& snapshot() const;
    bool isUpdating() const;
    std::int64_t requestsSent() const;
    const std::string& meetingID() const;

    const std::vector<std::string>& glossary() const;
    void setGlossary(std::vector<std::string> glossary);
    // Extra text sent with every request; an empty text is not sent.
    void setContext(std::function<std::string()> context);
    std::int64_t minimumFirstUpdateChars() const;
    void setMinimumFirstUpdateChars(std::int64_t chars);
    // Gets one record per logged request, on the main thread.
    void setRecorder(Recorder recorder);

    // Seconds between updates for the account's setting: 300 to 1200.
    static double interval(const std::optional<API::UserSettings>& settings);

    // The outline reduced to the citations of `known` lines; a point or
    // action item left without one is dropped.
    static API::LiveOutline keepingKnownCitations(const API::LiveOutline& outline,
                                                  const std::unordered_set<std::string>& known);
    // Point texts of every list, then the action items' tasks.
    static std::vector<std::string> allTexts(const API::LiveOutline& outline);
    // kind:text, then kind:text#2, #3… for a text already used.
    static std::string uniqueID(OutlineSectionKind kind, const std::string& text,
                                std::unordered_set<std::string>& used);
    // The four sections of a filtered outline, items marked new against the
    // outline sent as the previous one.
    static std::vector<OutlineSection> sections(const API::LiveOutline& outline,
                                                const std::optional<API::LiveOutline>& previous,
                                                const CitationResolver& resolver,
                                                const SpeakerDirectory& directory);

  private:
    struct State;
    static QCoro::Task<Snapshot> run(std::shared_ptr<State> state,
                                     std::vector<OrvoUI::Model::TranscriptLine> lines);

    std::shared_ptr<State> state_;
};

}  // namespace OrvoBackend::Adapters
