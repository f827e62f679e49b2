/*
 * Lets a test hold a summary request open and look at both ends of it. The three request methods
 * record their arguments through asked(), copy the prepared answer into held() and wait there on
 * the executor's clock. start() runs a task through follow() and returns a shared Started, which
 * is filled in when the task ends. An answer has to be set before its request begins, while a
 * failure may still be set during the wait. The recorded arguments are those of the latest
 * request.
 */
#pragma once
// A summarizer that answers only after one virtual second on the manual
// executor, so a test can change the library while a request is out, and
// a request started and left running.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Services/Summarizers.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace OrvoStore::UI {

using OrvoUI::Model::SummaryContext;
using OrvoUI::Model::SummaryDraft;
using OrvoUI::Model::TranscriptLine;
using OrvoUI::Model::WebSummary;
using Layout = OrvoUI::Model::WebSummaryLayout;

// Answers after one virtual second, with what the test put in, and keeps
// what it was asked.
class HeldSummarizer : public OrvoUI::Model::MeetingSummarizer {
  public:
    // Only a reference is kept, so the executor must outlive this object and the requests still
    // waiting on it.
    explicit HeldSummarizer(OrvoRuntime::MainExecutor& executor) : executor_(executor) {}

    SummaryDraft draft;
    WebSummary page;
    OrvoUI::Model::WebEdit edit;
    // Looked at after the wait, so setting it while requests are out makes them fail too. It stays
    // set until the test clears it.
    std::exception_ptr failure;  // thrown instead of an answer
    // Counts requests of all three kinds together, including those that end in a failure.
    int calls = 0;
    std::string templateName;
    std::vector<TranscriptLine> lines;
    std::optional<std::int64_t> durationSeconds;
    SummaryContext context;
    OrvoUI::Model::SpeakerNameFunction speakerName;
    std::string document;
    std::string selection;
    std::int64_t version = 0;

    QCoro::Task<SummaryDraft> summarize(std::string, std::string templateName,
                                        std::vector<TranscriptLine> lines,
                                        OrvoUI::Model::SpeakerNameFunction speakerName,
                                        std::optional<std::int64_t> durationSeconds,
                                        SummaryContext context) override {
        asked(std::move(templateName), std::move(lines), std::move(speakerName), durationSeconds,
              std::move(context));
        // held() takes its argument by value, so changing draft from here on affects later
        // requests and not this one.
        auto wait = held(draft);
        co_return co_await wait;
    }

    QCoro::Task<WebSummary> summarizeWeb(std::string, std::string templateName, Layout,
                                         std::vector<TranscriptLine> lines,
                                         OrvoUI::Model::SpeakerNameFunction speakerName,
                                         std::optional<std::int64_t> durationSeconds,
                                         SummaryContext context) override {
        asked(std::move(templateName), std::move(lines), std::move(speakerName), durationSeconds,
              std::move(context));
        auto wait = held(page);
        co_return co_await wait;
    }

    QCoro::Task<OrvoUI::Model::WebEdit> editWeb(std::string, std::string templateName, Layout,
                                                std::string document, std::string selection,
                                                std::int64_t version,
                                                std::vector<TranscriptLine> lines,
                                                OrvoUI::Model::SpeakerNameFunction speakerName,
                                                std::optional<std::int64_t> durationSeconds,
                                                SummaryContext context) override {
        asked(std::move(templateName), std::move(lines), std::move(speakerName), durationSeconds,
              std::move(context));
        // The members are named through this because the parameters hide them. Only this method
        // sets these three, so after a summary request they still show the last edit.
        this->document = std::move(document);
        this->selection = std::move(selection);
        this->version = version;
        auto wait = held(edit);
        co_return co_await wait;
    }

  private:
    // A copy: QCoro moves from an lvalue that is co_returned.
    template <class T>
    QCoro::Task<T> held(T answer) {
        // The request stays suspended here until the test moves the executor's time on by a
        // second.
        co_await executor_.sleep(1);
        if (failure) std::rethrow_exception(failure);
        co_return answer;
    }

    // Runs before the wait, so a test can inspect the arguments while the answer is still out.
    void asked(std::string templateName, std::vector<TranscriptLine> lines,
               OrvoUI::Model::SpeakerNameFunction speakerName,
               std::optional<std::int64_t> durationSeconds, SummaryContext context) {
        ++calls;
        this->templateName = std::move(templateName);
        this->lines = std::move(lines);
        this->speakerName = std::move(speakerName);
        this->durationSeconds = durationSeconds;
        this->context = std::move(context);
    }

    OrvoRuntime::MainExecutor& executor_;
};

// A request started and left running; its end is looked at later.
template <class T>
struct Started {
    // Set last, on success and on failure alike. Until then an empty value and a null failure mean
    // only that the task is still running.
    bool done = false;
    std::optional<T> value;
    std::exception_ptr failure;

    // Does nothing for a task that is still running, so check done first.
    void rethrow() const {
        if (failure) std::rethrow_exception(failure);
    }
};

// An optional cannot hold void, so a task without a result is followed with a bool that becomes
// true when it ends well.
template <class T, class Value = std::conditional_t<std::is_void_v<T>, bool, T>>
QCoro::Task<void> follow(QCoro::Task<T> task, std::shared_ptr<Started<Value>> out) {
    // Nobody awaits this coroutine, so an exception is kept in the shared result, where rethrow()
    // can raise it in the test.
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value = true;
        } else {
            out->value = co_await task;
        }
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

template <class T, class Value = std::conditional_t<std::is_void_v<T>, bool, T>>
std::shared_ptr<Started<Value>> start(QCoro::Task<T> task) {
    auto out = std::make_shared<Started<Value>>();
    // The returned task is dropped on purpose: a QCoro coroutine runs on without it. Its frame
    // holds the task and a share of the result, so the caller may let go of the result early.
    follow(std::move(task), out);
    return out;
}

}  // namespace OrvoStore::UI
