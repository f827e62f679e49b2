/*
 * Works out the overlay's texts, rows and card from the live session, the store and the catch-up
 * turn, and passes the overlay's clicks on to the model's areas. Data goes one way: a followed
 * topic runs refresh, which builds a new OverlayContent, keeps it in content_ and emits changed;
 * the getters read that copy and not the model. Operations take the model through held() and
 * change it without touching content_, so their effect shows only once a followed topic reports
 * it.
 */
#include "OrvoUI/Surfaces/Overlay/FloatingOverlayModel.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Surfaces/SurfaceWindows.h"

namespace OrvoUI::Surfaces {

namespace {

using Model::AppModel;
using Model::CatchUpPrompt;
using Model::LiveState;
using Model::OverlayMode;

QString iconName(Model::Icon icon) {
    return QString::fromUtf8(std::string(Model::rawValue(icon)));
}

// The name comes from the live session, while the initials and the slot come from the store's
// person, so a row can pair a name given during the session with the store's initials.
OverlayLineRow lineRow(const AppModel& model, const std::string& id, const std::string& speakerID,
                       std::string body, bool dim) {
    const Model::Person person = storeOf(model).person(speakerID);
    return {id, liveOf(model).displayName(speakerID), person.initials, person.slot, std::move(body),
            dim};
}

// Reads content.hasFinalLines, so the caller must have set it first.
void fillCard(const AppModel& model, OverlayContent& content) {
    const auto& turn = askOf(model).catchUpTurn.get();
    content.question = turn ? turn->question : "What did I miss?";
    if (!turn) {
        content.card = CatchUpCardState::empty;
        content.body = content.hasFinalLines ? "Ask for a recap of the last few minutes."
                                             : "Nothing to catch up on yet.";
        // A line still being recognised does not count here: the card offers to ask only once
        // there is a final line.
        content.showsAsk = content.hasFinalLines;
        return;
    }
    // The order decides: a turn with an answer counts as answered even if it also carries an
    // error, and one with neither is still waiting and leaves the body empty.
    if (turn->answer) {
        content.card = CatchUpCardState::answered;
        content.body = turn->answer->text;
        content.bodyDim = turn->answer->notInTranscript;
        for (const auto& cite : turn->answer->cites)
            content.citations.push_back({cite.lineID, cite.time, cite.meetingID});
    } else if (turn->error) {
        content.card = CatchUpCardState::failed;
        content.body = turn->error->message();
    } else {
        content.card = CatchUpCardState::waiting;
    }
}

}  // namespace

std::string overlayAccessibleLabel(LiveState state, std::int64_t elapsedSeconds) {
    // Any state other than paused and recording reads as "not recording".
    const char* word = state == LiveState::paused      ? "paused"
                       : state == LiveState::recording ? "recording"
                                                       : "not recording";
    return std::string("Orvo overlay, ") + word + " " + Model::formatShortClock(elapsedSeconds);
}

OverlayContent overlayContent(const AppModel& model) {
    OverlayContent content;
    const Model::LiveSession& live = liveOf(model);
    content.sample = storeOf(model).isSampleStore();
    content.state = live.state();
    content.clock = Model::formatShortClock(live.elapsedSeconds());
    content.accessibleLabel = overlayAccessibleLabel(content.state, live.elapsedSeconds());
    content.title = content.sample ? "Loan Origination" : live.title();

    // Both the compact and the standard texts are worked out from this one reading, so they agree
    // with each other.
    const auto lines = live.lines();
    const auto partial = live.partial();
    content.hasFinalLines = !lines.empty();
    const bool idle = content.state == LiveState::idle;
    const bool audioOnly = live.isAudioOnly();

    // Speech still being recognised wins over the last final line, and any speech wins over a
    // placeholder. An idle session that still has lines therefore shows its last line, not "Not
    // recording".
    if (partial) {
        content.latestName = live.displayName(partial->speakerID);
        content.latestText = partial->text;
    } else if (!lines.empty()) {
        content.latestName = live.displayName(lines.back().speakerID);
        content.latestText = lines.back().plainText(false);
    } else if (idle) {
        content.compactPlaceholder = "Not recording";
    } else {
        // Without speech models no line can come: the overlay says what the
        // live screen says instead of promising them.
        content.compactPlaceholder =
            audioOnly ? std::string(Model::transcriptPendingTitle) : "Listening\u2026";
    }

    // With five lines this starts at index 3 and shows the last two; with one it starts at 0. The
    // comparison comes first because the sizes are unsigned and 1 - 2 would wrap to a huge index.
    const std::size_t first = lines.size() > 2 ? lines.size() - 2 : 0;
    for (std::size_t i = first; i < lines.size(); ++i)
        content.lines.push_back(
            lineRow(model, lines[i].id, lines[i].speakerID, lines[i].plainText(false), false));
    // Comes after the final lines as a third row at most, dimmed and with an ellipsis that the
    // compact text does not get.
    if (partial)
        content.lines.push_back(
            lineRow(model, "partial", partial->speakerID, partial->text + "\u2026", true));
    // Tested after the partial was added, so a partial alone is enough to keep the placeholder
    // away.
    if (content.lines.empty())
        content.standardPlaceholder = idle ? "Not recording."
                                      : audioOnly
                                          ? std::string(Model::transcriptPendingNote)
                                          : "Listening\u2026 lines appear here as people speak.";

    // Runs last because it depends on hasFinalLines set above.
    fillCard(model, content);
    return content;
}

FloatingOverlayModel::FloatingOverlayModel(QObject* parent) : App::Presenter(parent) {
    // Gives the overlay its idle accessible label before a model is followed; a default
    // OverlayContent has an empty one.
    refresh();
}

FloatingOverlayModel::FloatingOverlayModel(const std::shared_ptr<AppModel>& model, QObject* parent)
    : App::Presenter(parent) {
    follow(model);
}

// Whatever overlayContent reads from the model needs its topic here, or the overlay keeps the old
// value until another topic happens to fire. The elapsed topic is what moves the clock.
App::Presenter::TopicTable FloatingOverlayModel::topics() {
    using L = Model::LiveSession::Topic;
    return {
        on({Model::AppModelAskTopic::catchUpTurn}, &FloatingOverlayModel::refresh),
        on({L::state, L::elapsed, L::title, L::lines, L::partial, L::speakerNames, L::audioOnly},
           &FloatingOverlayModel::refresh),
        onAny<Model::MeetingStore>(&FloatingOverlayModel::refresh),
    };
}

void FloatingOverlayModel::following(const std::shared_ptr<AppModel>&) {
    // Makes the next refresh emit changed even when the new model's content equals what was shown
    // before.
    shown_ = false;
    refresh();
}

void FloatingOverlayModel::refresh() {
    const auto model = held();
    OverlayContent next = model ? overlayContent(*model) : OverlayContent{};
    if (!model) next.accessibleLabel = overlayAccessibleLabel(LiveState::idle, 0);
    // Several topics can fire for one change; those that leave the content equal end here without
    // a signal.
    if (shown_ && next == content_) return;
    shown_ = true;
    // Stored before the signal, because handlers of changed read the getters while it is being
    // emitted.
    content_ = std::move(next);
    emit changed();
}

QString FloatingOverlayModel::state() const {
    switch (content_.state) {
        case LiveState::idle:
            return QStringLiteral("idle");
        case LiveState::recording:
            return QStringLiteral("recording");
        case LiveState::paused:
            return QStringLiteral("paused");
    }
    return {};
}

QList<OverlayLineFace> FloatingOverlayModel::lines() const {
    QList<OverlayLineFace> rows;
    for (const auto& row : content_.lines) rows.append(OverlayLineFace(row));
    return rows;
}

// The icon names what a click would do, not the present state: a paused session shows the play
// arrow, and a recording or idle one shows pause.
QString FloatingOverlayModel::pauseIcon() const {
    return iconName(paused() ? Model::Icon::playArrow : Model::Icon::pause);
}

QString FloatingOverlayModel::pauseHelp() const {
    return App::OrvoCommands::hint(paused() ? QStringLiteral("Resume") : QStringLiteral("Pause"),
                                   App::CommandID::pauseResume);
}

QString FloatingOverlayModel::bookmarkHelp() const {
    return App::OrvoCommands::hint(QStringLiteral("Bookmark"), App::CommandID::bookmark);
}

QString FloatingOverlayModel::cardState() const {
    switch (content_.card) {
        case CatchUpCardState::empty:
            return QStringLiteral("empty");
        case CatchUpCardState::waiting:
            return QStringLiteral("waiting");
        case CatchUpCardState::answered:
            return QStringLiteral("answered");
        case CatchUpCardState::failed:
            return QStringLiteral("failed");
    }
    return {};
}

// Keeps the order of content_.citations, since openCitation takes an index into that vector.
QList<OverlayCitationFace> FloatingOverlayModel::citations() const {
    QList<OverlayCitationFace> chips;
    for (const auto& cite : content_.citations) chips.append(OverlayCitationFace(cite));
    return chips;
}

QString FloatingOverlayModel::sampleAnswer() {
    return QStringLiteral(
        "The team moved the rollout into <b>three phases</b>, starting with the pilot "
        "branches. Underwriting flagged the manual income checks as the main risk. "
        "The revised plan is <b>due Friday</b>.");
}

// The mode lives in the navigation area, and this class keeps no copy of it.
void FloatingOverlayModel::setMode(OverlayMode mode) {
    if (const auto model = held()) navigationOf(*model).showOverlay(mode);
}

void FloatingOverlayModel::expand() {
    setMode(OverlayMode::standard);
}

void FloatingOverlayModel::compact() {
    setMode(OverlayMode::compact);
}

void FloatingOverlayModel::bookmark() {
    if (const auto model = held()) liveOf(*model).bookmarkNow();
}

void FloatingOverlayModel::togglePause() {
    if (const auto model = held()) recordingOf(*model).togglePause();
}

void FloatingOverlayModel::stop() {
    if (const auto model = held()) recordingOf(*model).stopRecording();
}

void FloatingOverlayModel::openMainWindow() {
    const auto model = held();
    if (!model) return;
    // An overlay mode of std::nullopt means no overlay; the test leaves navigation alone when none
    // is shown.
    if (navigationOf(*model).overlay.get()) navigationOf(*model).showOverlay(std::nullopt);
    navigationOf(*model).go(Model::Screen{Model::Screen::Kind::live});
    // A closed or minimized window is not brought back by a change of
    // screen; without a tray the overlay was all there was.
    if (SurfaceWindows* windows = windows_ ? windows_ : surfaceWindows(this))
        windows->bringMainWindowForward();
}

void FloatingOverlayModel::close() {
    const auto model = held();
    if (model && navigationOf(*model).overlay.get()) navigationOf(*model).showOverlay(std::nullopt);
}

void FloatingOverlayModel::askMiss(AppModel& model) {
    askOf(model).askCatchUp(CatchUpPrompt::miss);
    // Relies on askCatchUp having set the turn by the time it returns: a turn here means the
    // question was put, and none means the main window is needed.
    if (askOf(model).catchUpTurn.get()) return;
    if (SurfaceWindows* windows = windows_ ? windows_ : surfaceWindows(this))
        windows->bringMainWindowForward();
}

// Asks only when there is something to ask about and no turn yet, but opens the ask mode in every
// case. With no final lines the card then reads "Nothing to catch up on yet."; with an earlier
// turn it shows that one again.
void FloatingOverlayModel::catchMeUp() {
    const auto model = held();
    if (!model) return;
    if (!storeOf(*model).isSampleStore() && !askOf(*model).catchUpTurn.get() &&
        !liveOf(*model).lines().empty())
        askMiss(*model);
    setMode(OverlayMode::ask);
}

void FloatingOverlayModel::ask() {
    const auto model = held();
    // Any turn blocks a second question, even a failed one. Unlike catchMeUp this does not look at
    // the lines; showsAsk is what ties the offer to them.
    if (!model || storeOf(*model).isSampleStore() || askOf(*model).catchUpTurn.get()) return;
    askMiss(*model);
}

void FloatingOverlayModel::done() {
    const auto model = held();
    if (!model) return;
    // Neither catchMeUp nor ask starts a turn on the sample store, so there is nothing of theirs
    // to dismiss.
    if (!storeOf(*model).isSampleStore()) {
        askOf(*model).dismissCatchUp();
    }
    setMode(OverlayMode::standard);
}

void FloatingOverlayModel::openCitation(int index) {
    const auto model = held();
    // The index comes from QML and may be out of date: with two citations, 0 and 1 pass, while -1
    // and 2 are ignored.
    if (!model || index < 0 || index >= static_cast<int>(content_.citations.size())) return;
    // Copied, not referenced: the navigation calls below can lead to a refresh that replaces
    // content_ and its citations.
    const OverlayCitation cite = content_.citations[static_cast<std::size_t>(index)];
    if (navigationOf(*model).overlay.get()) navigationOf(*model).showOverlay(std::nullopt);
    navigationOf(*model).go(Model::Screen{Model::Screen::Kind::live});
    playbackOf(*model).openCitation(Model::Citation(cite.lineID, cite.time, cite.meetingID), true);
}

}  // namespace OrvoUI::Surfaces
