#pragma once
// Makes the transcripts of the meetings that were recorded without their
// speech models: once the models are there, each waiting meeting's track
// files go through the pipeline as a recording would (its final pass and
// speakers included), one meeting at a time, and the lines and speakers
// are stored. The library keeps the queue, so a restart carries on where
// the last run stopped. Main thread only.

#include "OrvoCapture/CaptureBackend.h"
#include "OrvoPipeline/PipelineRunner.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Services/TranscriptionQueue.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

namespace OrvoCapture {

class PendingTranscripts : public std::enable_shared_from_this<PendingTranscripts> {
  public:
    struct Services {
        std::shared_ptr<OrvoUI::Model::TranscriptionQueue> queue;
        // A fresh backend for each meeting; it only loads models.
        std::function<std::shared_ptr<CaptureBackend>()> makeBackend;
        // The capture choices in force (languages, front end, glossary).
        std::function<CaptureSettings()> settings;
        std::function<std::set<OrvoUI::Model::SpokenLanguage>()> allowedLanguages;
        // False while something else needs the models, such as a recording.
        std::function<bool()> mayRun;
        // Runs a built runner to its end on a worker thread; empty:
        // PipelineRunner::run.
        std::function<OrvoPipeline::PipelineRunner::Result(const OrvoPipeline::PipelineRunner&,
                                                           std::stop_token)>
            runPipeline;
    };

    // Each waiting meeting with how far its transcript has got, 0 to 1.
    using Progress = std::map<std::string, double>;

    PendingTranscripts(OrvoRuntime::MainExecutor& executor, Services services);
    ~PendingTranscripts();

    // Told after every change of the progress.
    void setProgressHandler(std::function<void(const Progress&)> handler);
    // Told, in a sentence, of a meeting whose transcript could not be made;
    // it stays queued for the next launch.
    void setFailureHandler(std::function<void(const std::string&)> handler);

    // Looks at the queue now: a pass starts unless one runs. Without the
    // models a pass stops there, and nothing looks again until a kick: the
    // owner kicks when the installed models change, so that nothing runs
    // at rest while meetings wait for models.
    void kick();
    const Progress& progress() const;
    bool isRunning() const { return running_; }

  private:
    static QCoro::Task<void> pass(std::weak_ptr<PendingTranscripts> self, std::stop_token stop);
    void setProgress(Progress progress);
    void fraction(const std::string& meetingID, double value);

    OrvoRuntime::MainExecutor& executor_;
    Services services_;
    std::function<void(const Progress&)> onProgress_;
    std::function<void(const std::string&)> onFailure_;
    Progress progress_;
    bool running_ = false;
    bool again_ = false;
    // Meetings that failed in this process; the next launch tries them again.
    std::set<std::string> failed_;
    std::stop_source stop_;
};

}  // namespace OrvoCapture
