#pragma once
// What the service's question answering and agent learn of the library and
// the running recording: one meeting's or the recording's transcript, the
// excerpts of a library-wide question, the saved notes a question sends
// along, and the agent's view of the library. None of them fails: a missing
// meeting, a gone store or a gone model gives none, an empty list or empty
// notes. Main thread only.

#include "Orvo/ModelRef.h"
#include "OrvoBackend/Adapters/BackendAskService.h"
#include "OrvoBackend/Agent/AgentLoop.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/Model/Services/AskScope.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvo {

// The attached-context text of a meeting, or of the next recording when
// there is no meeting id yet.
using AttachedText = std::function<std::string(const std::optional<std::string>& meetingID)>;

// A meeting question gets that meeting's transcript (none without lines); a
// live one the recording's, under the meeting id "live" until the recording
// has one. Workspace and library questions get none: the library provider
// serves them.
std::optional<OrvoBackend::Adapters::AskTranscript> askTranscript(
    const OrvoUI::Model::AskScope& scope, const OrvoUI::Model::MeetingStore& store,
    const OrvoUI::Model::LiveSession* live, const AttachedText& attached);

// The excerpts of at most five meetings for a library question, titled
// "short · when"; an excerpt whose meeting is gone is skipped.
std::vector<OrvoBackend::Adapters::AskTranscript> askLibrary(
    const std::string& question, const std::optional<std::string>& folderID,
    const OrvoStore::UI::PersistentMeetingStore& store);

// The notes of the meeting asked about and of the library. A meeting with
// AI off gives none at all, and no note of a meeting whose AI is off is
// ever among them.
OrvoBackend::Adapters::AskNotes askNotes(const std::string& question,
                                         const std::optional<std::string>& meetingID,
                                         const OrvoStore::UI::PersistentMeetingStore& store);

// The model's attached-context digest, read through the box on each call;
// the empty text while there is no model.
AttachedText attachedContextDigest(std::shared_ptr<ModelRef> modelRef);

// What the service's question answering is given to reach the library and
// the recording.
struct AskServiceProviders {
    OrvoBackend::Adapters::BackendAskService::TranscriptProvider transcript;
    OrvoBackend::Adapters::BackendAskService::ScopedLibrary library;
    OrvoBackend::Adapters::BackendAskService::NotesProvider notes;
};

// The transcript provider keeps the store it reads; it reaches the session
// and the model only while they exist (no live transcript, no attached
// text otherwise). The library and note providers hold the library weakly
// and answer empty once it is gone.
AskServiceProviders askServiceProviders(
    std::shared_ptr<OrvoUI::Model::MeetingStore> store,
    std::weak_ptr<OrvoStore::UI::PersistentMeetingStore> library,
    std::weak_ptr<OrvoUI::Model::LiveSession> live, std::shared_ptr<ModelRef> modelRef);

// The agent's view of the library. Used alone it refuses every action and
// drops its events; the agent runner passes both to the session instead.
class StoreAgentEnvironment final : public OrvoBackend::Agent::AgentEnvironment {
  public:
    explicit StoreAgentEnvironment(std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> store);

    std::vector<OrvoUI::Model::Meeting> meetings() const override;
    std::vector<OrvoUI::Model::TranscriptLine> transcript(
        const std::string& meetingID) const override;
    // The meeting id plays no part: people are the library's.
    std::string speakerName(const std::string& speakerID,
                            const std::string& meetingID) const override;
    bool isAIAllowed(const std::string& meetingID) const override;
    // The meetings of the best excerpts, in the store's order.
    std::vector<std::string> searchMeetings(const std::string& query,
                                            std::size_t limit) const override;
    QCoro::Task<OrvoUI::Model::AgentDecision> ask(OrvoUI::Model::AgentAction action) override;
    void emitEvent(const OrvoUI::Model::AgentEvent& event) override;
    void logCloud(const OrvoUI::Model::CloudRequestLog& entry) override;

    const std::shared_ptr<OrvoStore::UI::PersistentMeetingStore>& store() const { return store_; }

  private:
    std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> store_;
};

}  // namespace Orvo
