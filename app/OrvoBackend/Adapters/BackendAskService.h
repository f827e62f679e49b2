#pragma once
// Questions about one meeting, the live recording (with its catch-up over
// the last minutes), a workspace or the whole library, answered through the
// service's chat job. Picks and redacts the lines, adds the glossary, the
// attached context, knowledge notes and the scope's earlier turns, resolves
// the cited lines and logs what left the machine. Histories live in memory
// only. Main thread only; the chat request is the one wait.

#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoBackend/Adapters/AskAnswer.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/Services/AskScope.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoBackend::Adapters {

// One meeting as a question sees it.
struct AskTranscript {
    std::string meetingID;
    // What may be sent, in transcript order.
    std::vector<OrvoUI::Model::TranscriptLine> lines;
    std::function<std::string(const std::string& speakerID)> speakerName;
    std::vector<std::string> glossary;
    bool aiEnabled = false;
    std::optional<std::string> title;     // library questions only
    std::optional<std::string> folderID;  // library questions only
    std::string attached;                 // attached context text; "" when none
};

// The knowledge notes offered for a question.
struct AskNotes {
    std::vector<API::ChatNote> meeting;
    std::vector<API::ChatNote> library;

    // Meeting notes first.
    std::vector<API::ChatNote> all() const;
};

class BackendAskService {
  public:
    using Clock = std::function<double()>;  // seconds since 1970
    using Recorder = std::function<void(const OrvoUI::Model::CloudRequestLog&)>;
    using TranscriptProvider =
        std::function<std::optional<AskTranscript>(const OrvoUI::Model::AskScope&)>;
    using QuestionLibrary = std::function<std::vector<AskTranscript>(const std::string& question)>;
    using ScopedLibrary = std::function<std::vector<AskTranscript>(
        const std::string& question, const std::optional<std::string>& folderID)>;
    using NotesProvider = std::function<AskNotes(const std::string& question,
                                                 const std::optional<std::string>& meetingID)>;

    // Every library request carries this meeting id.
    static constexpr std::string_view libraryMeetingID = "library";
    static constexpr std::size_t maxHistoryTurns = 10;
    static constexpr std::int64_t maxLibraryKeyChars = 128;
    static constexpr std::int64_t maxLibrarySpeakerChars = 200;

    // The scoped library wins over the question-only one, which then sees no
    // workspace id; with neither, library questions have no candidates.
    BackendAskService(std::shared_ptr<API::OrvoAPIClient> client,
                      OrvoRuntime::MainExecutor& executor, TranscriptProvider transcript,
                      QuestionLibrary library = {}, ScopedLibrary scopedLibrary = {},
                      Clock now = API::OrvoAPIClient::systemWallClock);
    ~BackendAskService();
    BackendAskService(const BackendAskService&) = delete;
    BackendAskService& operator=(const BackendAskService&) = delete;

    // With lastSeconds, only the lines stamped within that many seconds of
    // the last line go out (the catch-up). Workspace and library scopes
    // ignore it. Fails with OrvoAPIError.
    QCoro::Task<AskAnswer> answer(std::string question, OrvoUI::Model::AskScope scope,
                                  std::optional<std::int64_t> lastSeconds = std::nullopt,
                                  std::stop_token stop = {});
    // A fixed prompt: its label as the question; "miss" over the catch-up window.
    QCoro::Task<AskAnswer> answer(OrvoUI::Model::CatchUpPrompt prompt,
                                  OrvoUI::Model::AskScope scope, std::stop_token stop = {});
    // Several meetings in one request: lines keyed "m<position>~<line id>".
    QCoro::Task<AskAnswer> answerAcrossMeetings(std::string question, OrvoUI::Model::AskScope scope,
                                                std::stop_token stop = {});

    // The notes to send: the first of each id, redacted, at most 20; none
    // without a provider or when none is left.
    std::optional<std::vector<API::ChatNote>> noteList(
        const std::string& question, const std::optional<std::string>& meetingID) const;
    // Keeps a turn with both texts, redacted and clamped, the last 10 per scope.
    void remember(const API::ChatTurn& turn, const OrvoUI::Model::AskScope& scope);
    // Forgets the scope's turns and the meetings they covered; a reply to a
    // question asked before is not kept either.
    void clearHistory(const OrvoUI::Model::AskScope& scope);
    std::vector<API::ChatTurn> history(const OrvoUI::Model::AskScope& scope) const;

    // The trimmed suggestion of a "not_in_transcript" answer; none otherwise.
    static std::optional<std::string> suggestion(const API::ChatAnswer& answer);

    std::int64_t catchUpWindow() const;
    void setCatchUpWindow(std::int64_t seconds);
    const Recorder& recorder() const;
    void setRecorder(Recorder recorder);
    const NotesProvider& notes() const;
    void setNotes(NotesProvider notes);
    const std::function<bool()>& suggestsAnswers() const;
    void setSuggestsAnswers(std::function<bool()> suggests);

  private:
    struct State;

    static QCoro::Task<AskAnswer> oneMeeting(std::shared_ptr<State> state, std::string question,
                                             OrvoUI::Model::AskScope scope,
                                             std::optional<std::int64_t> lastSeconds,
                                             std::stop_token stop);
    static QCoro::Task<AskAnswer> acrossMeetings(std::shared_ptr<State> state, std::string question,
                                                 OrvoUI::Model::AskScope scope,
                                                 std::stop_token stop);

    std::shared_ptr<State> state_;
};

}  // namespace OrvoBackend::Adapters
