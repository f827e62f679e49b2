/*
 * Holds one snapshot, shown_, of what the tab displays and rebuilds it whole whenever the model,
 * the store or the player's failure topic reports a change. refresh() swaps in the new snapshot
 * and emits changed only if it differs. Actions do not write to the snapshot: they pass the
 * request to the model, whose own change then comes back through refresh(). Each action first
 * takes hold of the model and does nothing without one.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryMakingModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryViewMode.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Screens/Player/PlayerContext.h"
#include "OrvoUI/Screens/PresenterValues.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/SummaryDiff.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"
#include "OrvoUI/Screens/SummaryTab/SummaryMakingRules.h"

#include "OrvoRuntime/MainExecutor.h"

#include <QVariantMap>

#include <utility>

namespace OrvoUI::Screens {

using Model::AppModel;
using Model::AppModelService;

namespace {}  // namespace

SummaryMakingModel::SummaryMakingModel(QObject* parent) : App::Presenter(parent) {}

void SummaryMakingModel::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == meetingID_) return;
    meetingID_ = id;
    // Emitted before refresh(), so a handler of this signal still sees the previous meeting's
    // snapshot; the new values arrive with changed.
    emit meetingIDChanged();
    refresh();
}

App::Presenter::TopicTable SummaryMakingModel::topics() {
    return {
        onAny<AppModel>(&SummaryMakingModel::refresh),
        onAny<Model::MeetingStore>(&SummaryMakingModel::refresh),
        // A load that finds the audio unreadable changes what a meeting
        // waiting for its transcript may promise.
        on({Model::MeetingPlayer::Topic::failure}, &SummaryMakingModel::refresh),
    };
}

// The argument is not needed, because read() asks held() itself and returns the defaults when
// there is no model.
void SummaryMakingModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
}

void SummaryMakingModel::refresh() {
    Shown next = read();
    // Shown compares all its fields by default, so a field added there takes part without further
    // work. A field that read() fills differently on every call would make each refresh emit.
    if (next == shown_) return;
    shown_ = std::move(next);
    emit changed();
}

SummaryMakingModel::Shown SummaryMakingModel::read() const {
    Shown next;
    const auto model = held();
    // Returning the defaults clears what the previous meeting showed, instead of leaving it on
    // screen.
    if (!model || meetingID_.empty()) return next;
    const Model::MeetingStore& store = storeOf(*model);

    next.aiAllowed = store.isAIAllowed(meetingID_);
    next.lineCount = static_cast<int>(store.transcript(meetingID_).size());
    if (next.lineCount == 0) {
        // The test is whether a fraction is present, not its size: a wait at 0 still gets its
        // texts, and a meeting that is not waiting leaves both empty.
        if (const auto fraction = Model::waitingTranscriptFraction(
                recordingOf(*model).transcriptProgress.get(), meetingID_)) {
            const PlayerContext player{model, meetingID_};
            const SummaryMakingRules::TranscriptWait wait = SummaryMakingRules::transcriptWait(
                *fraction, player.audioLoss(), player.eachTrackLost());
            next.waitTitle = QString::fromStdString(wait.title);
            next.waitDetail = QString::fromStdString(wait.detail);
        }
    }
    // The model holds a single request, so one made for another meeting leaves this composer
    // closed.
    next.composerOpen = summariesOf(*model).summaryGenerationRequest.get() == meetingID_;
    const auto& jobs = summariesOf(*model).summaryJobs.get();
    // A meeting without a job keeps the defaults. Generating and failed are read separately, and
    // the error texts are filled only when the job carries a failure.
    if (const auto job = jobs.find(meetingID_); job != jobs.end()) {
        next.jobGenerating = job->second.isGenerating();
        if (job->second.failure) {
            next.jobFailed = true;
            next.errorCase = aiErrorCaseName(job->second.failure->errorCase());
            next.errorMessage = QString::fromStdString(job->second.failure->message());
        }
    }
    next.signingIn = accountOf(*model).state().kind == Model::AccountState::Kind::signingIn;
    const auto& started = summariesOf(*model).summaryJobStarted.get();
    // Without an entry jobStarted stays an invalid QVariant. A 0 would pass for a real start in
    // 1970 and make the elapsed time enormous.
    if (const auto at = started.find(meetingID_); at != started.end()) {
        next.jobStarted = at->second;
    }

    next.modeIndex = SummaryMakingRules::indexForMode(summariesOf(*model).summaryViewMode.get());
    next.sourcesVisible = summariesOf(*model).summarySourcesVisible.get();
    // Read once and shared by the menu, the face label and the comparison title, so the three
    // describe the same list.
    const std::vector<Model::SummaryVersion> versions = store.summaryVersions(meetingID_);
    for (const SummaryMakingRules::VersionEntry& entry :
         SummaryMakingRules::versionEntries(versions)) {
        next.versions.push_back(SummaryVersionFace(entry));
    }
    if (const auto face = SummaryMakingRules::faceVersion(versions)) {
        next.faceLabel = QString::fromStdString(face->label);
    }

    const auto& compared = summariesOf(*model).summaryCompare.get();
    if (const auto entry = compared.find(meetingID_); entry != compared.end()) {
        // The older version goes first and the current summary second; swapped, added and removed
        // items would trade places.
        next.comparedVersion = static_cast<int>(entry->second);
        // A version the store no longer holds has no sections: everything
        // current reads as added.
        const Model::SummaryDiff diff = Model::SummaryDiff::compare(
            store.summaryOfVersion(meetingID_, entry->second), store.summary(meetingID_));
        next.compareTitle = QString::fromStdString(SummaryMakingRules::compareTitle(
            entry->second, SummaryMakingRules::currentVersion(versions)));
        next.compareCounts = QString::fromStdString(SummaryMakingRules::compareCounts(diff));
        for (const auto& change : diff.added)
            next.changes.push_back(SummaryChangeFace(change, true));
        for (const auto& change : diff.removed)
            next.changes.push_back(SummaryChangeFace(change, false));
    }
    next.speakersChanged = store.speakersChangedSinceSummary(meetingID_);
    return next;
}

// Only converts the text; SummaryMakingRules decides. The caller passes in whether AI is allowed,
// as this singleton has no meeting or model to ask.
bool GenerationComposerRules::canGenerate(const QString& instruction, bool allowed) {
    return SummaryMakingRules::canGenerate(instruction.toStdString(), allowed);
}

QString GenerationComposerRules::counter(const QString& instruction) {
    return QString::fromStdString(
        SummaryMakingRules::instructionCounter(instruction.toStdString()));
}

void SummaryMakingModel::openComposer() {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    // Only places the request. composerOpen turns true once read() finds this meeting's ID in it.
    summariesOf(*model).requestRegenerate(meetingID_);
}

void SummaryMakingModel::reviewAccess() {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    aiAccessOf(*model).requestAIChange(
        Model::AIAccessTarget{Model::AIAccessTarget::Meeting{meetingID_}}, "");
}

void SummaryMakingModel::signIn() {
    const auto model = held();
    // The snapshot's flag keeps a second press from starting another sign-in while one is under
    // way.
    if (!model || shown_.signingIn) return;
    serviceOf(*model).signIn(AppModelService::AnalyticsEvent::SignInTrigger::aiPrompt);
}

void SummaryMakingModel::cancelComposer() {
    const auto model = held();
    // Checked against this meeting because the request is shared: without it, cancelling here
    // could drop another meeting's request.
    if (!model || summariesOf(*model).summaryGenerationRequest.get() != meetingID_) return;
    summariesOf(*model).dropGenerationRequest();
}

void SummaryMakingModel::generate(const QString& instruction) {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    // No handle to the task is kept. Its state and any failure come back through summaryJobs,
    // which read() looks up by meeting.
    OrvoRuntime::spawn(summariesOf(*model).generateSummary(meetingID_, instruction.toStdString()),
                       "summary");
}

void SummaryMakingModel::chooseMode(int index) {
    if (const auto model = held()) {
        // Must undo exactly what indexForMode does in read(), or the control would jump to another
        // entry after a choice. The mode belongs to the model as a whole, so no meeting ID is
        // needed.
        summariesOf(*model).showSummaryAs(SummaryMakingRules::modeForIndex(index));
    }
}

void SummaryMakingModel::editDocument() {
    if (const auto model = held()) {
        summariesOf(*model).showSummaryAs(Model::SummaryViewMode::document);
    }
}

void SummaryMakingModel::toggleSources(DetailSummaryTabState* tab) {
    const auto model = held();
    if (!model) return;
    // The tab may be null, in which case only the model's side changes. The narrower choices are
    // cleared first, so the rail does not open on an old proposal or scope.
    if (tab) tab->setProposalSources(false);
    if (summariesOf(*model).summarySourceScope.get())
        summariesOf(*model).scopeSources(std::nullopt);
    // Flips the model's present value, not the snapshot's, so the result does not depend on a
    // refresh having run.
    summariesOf(*model).showSources(!summariesOf(*model).summarySourcesVisible.get());
}

void SummaryMakingModel::compareWith(int version) {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    // Comparisons are stored by meeting, so read() finds this one again when the tab returns to
    // the meeting.
    summariesOf(*model).compareWithVersion(meetingID_, version);
}

void SummaryMakingModel::restore(int version) {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    // The snapshot is left alone here; the menu and the face label follow when the store announces
    // its change.
    summariesOf(*model).restoreSummaryVersion(meetingID_, version);
}

void SummaryMakingModel::closeCompare() {
    const auto model = held();
    // Without a comparison for this meeting the model is not called at all.
    if (!model || !summariesOf(*model).summaryCompare.get().count(meetingID_)) return;
    summariesOf(*model).closeComparison(meetingID_);
}

}  // namespace OrvoUI::Screens
