#pragma once
// The one owner of machine translation of transcript lines into the target
// language. Per line it knows a state (pending, done, failed, same language);
// it answers from its memory cache or the library's, queues the rest by
// priority and sends batches of at most 8 to the engine while yielding to
// the speech recogniser, and stores finished lines of saved meetings.
// Main thread only; only the engine call runs elsewhere, and its results are
// matched by line id and source key when they come back.

#include "OrvoUI/Model/LineTranslationStore.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include "OrvoRuntime/MainExecutor.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

class MeetingStore;

class TranslationCoordinator : public QObject, public virtual MainThreadBound {
    Q_OBJECT

  public:
    enum class Topic { held, target, entries, progress, busy };
    Q_ENUM(Topic)

    struct Request {
        std::string text;
        std::string source;
        std::string target;

        bool operator==(const Request&) const = default;
    };

    // A smaller value is more urgent.
    enum class Priority : int { live = 0, visible = 1, backlog = 2 };
    static std::optional<Priority> priority(int rawValue);

    struct Entry {
        struct State {
            enum class Kind { done, pending, failed, sameLanguage };
            Kind kind = Kind::pending;
            std::string text;  // the translation, for `done` only

            static State done(std::string text) { return {Kind::done, std::move(text)}; }
            static State pending() { return {Kind::pending, {}}; }
            static State failed() { return {Kind::failed, {}}; }
            static State sameLanguage() { return {Kind::sameLanguage, {}}; }

            bool operator==(const State&) const = default;
        };

        std::string key;  // source key of the text this state belongs to
        State state;

        bool operator==(const Entry&) const = default;
    };

    // One result per request, in order; none where that request failed. The
    // function may also throw to fail the whole batch. Called off the main
    // thread; it must never touch the coordinator.
    using Engine =
        std::function<std::vector<std::optional<std::string>>(const std::vector<Request>&)>;

    static constexpr std::size_t batchSize = 8;
    static constexpr std::size_t memoryCacheLimit = 2000;
    static constexpr double maxYield = 2.0;        // seconds
    static constexpr double recognizerPoll = 0.1;  // seconds

    TranslationCoordinator(OrvoRuntime::MainExecutor& executor,
                           std::shared_ptr<LineTranslationStore> lineStore, std::string target,
                           std::string engineName, double batchDelay);
    TranslationCoordinator(OrvoRuntime::MainExecutor& executor, std::shared_ptr<MeetingStore> store,
                           std::string target, std::string engineName, double batchDelay);
    ~TranslationCoordinator() override;

    void translate(const std::vector<TranscriptLine>& lines,
                   const std::optional<std::string>& meetingID, Priority priority);
    void retry(const std::vector<std::string>& lineIDs, const std::vector<TranscriptLine>& lines,
               const std::optional<std::string>& meetingID);
    void restore(const std::string& meetingID, const std::vector<TranscriptLine>& lines);
    void adopt(const std::vector<std::string>& lineIDs, const std::string& meetingID);
    void forget(const std::vector<std::string>& lineIDs);
    void failWaiting();
    void setForPreview(const std::map<std::string, Entry::State>& states);

    const std::string& target() const;
    // Another language starts over; the same one changes nothing.
    void setTarget(const std::string& target);
    bool held() const;
    // Every assignment that leaves it false may start a batch.
    void setHeld(bool held);
    void setEngine(Engine engine);
    void setRecognizerBusy(std::function<bool()> isBusy);
    const std::function<bool()>& recognizerBusy() const { return isRecognizerBusy_; }
    // Kept for the application model; the coordinator never calls it.
    void setWarmUp(std::function<void()> warmUp);
    const std::function<void()>& warmUp() const { return warmUp_; }
    const std::string& engineName() const { return engineName_; }

    std::optional<std::string> text(const std::string& lineID) const;
    std::optional<Entry> entry(const std::string& lineID) const;
    std::pair<std::optional<std::string>, std::optional<LineTranslationStatus>> display(
        const std::string& lineID) const;
    bool isBusy() const;
    const std::map<std::string, Entry>& entries() const;
    TranslationProgress progress() const;

    static std::string sourceLanguage(LineLanguage language);
    // The text that is compared, keyed and sent: the plain text without
    // filler, white space trimmed at both ends.
    static std::string sourceText(const TranscriptLine& line);

  signals:
    void changed(OrvoUI::Model::TranslationCoordinator::Topic topic);

  private:
    struct Queued {
        std::string lineID;
        std::string key;
        Request request;
        std::optional<std::string> meetingID;
        Priority priority = Priority::backlog;
        std::int64_t sequence = 0;
    };
    struct Row {
        std::string text;
        std::string key;
        std::string source;
    };
    using Rows = std::map<std::string, std::map<std::string, Row>>;  // meeting -> line -> row

    void scheduleFlush();
    static QCoro::Task<void> batchTask(OrvoRuntime::MainExecutor& executor,
                                       QPointer<TranslationCoordinator> self, std::stop_token stop);
    static QCoro::Task<void> flush(OrvoRuntime::MainExecutor& executor,
                                   QPointer<TranslationCoordinator> self);
    void apply(const std::vector<std::optional<std::string>>& results);
    void startOver();
    void persist(const std::map<std::string, Row>& rows, const std::string& meetingID);
    void persistAll(const Rows& rows);
    void remember(const std::string& key, const std::string& text);
    void setEntry(const std::string& lineID, Entry entry, bool& changed);
    void setProgress(TranslationProgress progress);
    void resetProgress() { setProgress({}); }
    // Announces `busy` when `isBusy()` differs from what was last announced.
    void announceBusy();

    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<LineTranslationStore> store_;
    Engine engine_;
    bool held_ = false;
    std::function<bool()> isRecognizerBusy_;
    std::function<void()> warmUp_;
    std::string engineName_;
    std::string target_;
    std::map<std::string, Entry> entries_;
    TranslationProgress progress_;
    double batchDelay_;
    std::map<std::string, Queued> queue_;
    std::int64_t sequence_ = 0;
    std::optional<std::stop_source> flushTask_;
    bool inFlight_ = false;
    bool announcedBusy_ = false;
    std::vector<Queued> inFlightBatch_;
    std::unordered_map<std::string, std::string> seenText_;
    std::unordered_map<std::string, std::string> sourceOf_;
    std::unordered_map<std::string, std::string> memory_;
    std::deque<std::string> memoryOrder_;
};

}  // namespace OrvoUI::Model
