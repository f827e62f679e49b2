/*
 * Turns the live session's lines into keyed transcript rows for QML and answers what surrounds
 * them: turn headers, the partial block, empty state, banner and follow-the-end state. Model
 * topics arrive through the table in topics(); those that touch rows go to refresh(), which copies
 * session data into members, groups it and hands it to rows_, while the others just emit a signal
 * whose getters read the model again. Headers, counts and empty state therefore depend on what the
 * last refresh stored. The width class feeds metrics, insets and how many paragraphs are shown.
 * Choices that need no state are left to LiveTranscriptRules.
 */
#include "OrvoUI/Screens/Live/LiveTranscriptColumnModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Components/TranscriptRules.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Screens/Live/LiveTranscriptRules.h"
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptRules.h"

#include <algorithm>

namespace OrvoUI::Screens {

namespace Rules = LiveTranscriptRules;
using Model::AppModel;
using Model::LiveSession;
using Model::TranscriptLine;
using Model::TranscriptParagraph;
using Model::TranscriptParagraphView;

namespace {

// The rows' source key: the live session has no meeting id of its own.
constexpr const char* liveSource = "live";
// Speaker id that stands for a voice not yet assigned. partialBlock() and turnHeader() compare
// against it, and a header with this id cannot be renamed.
constexpr const char* pendingSpeaker = "pending";

}  // namespace

LiveTranscriptColumnModel::LiveTranscriptColumnModel(QObject* parent) : App::Presenter(parent) {}

void LiveTranscriptColumnModel::setModel(const std::shared_ptr<AppModel>& model) {
    follow(model);
}

void LiveTranscriptColumnModel::setLauncher(std::shared_ptr<App::ProgramLauncher> launcher) {
    // Null is accepted here: runBannerAction() then shows the guidance toast instead of opening
    // the settings.
    launcher_ = std::move(launcher);
}

App::Presenter::TopicTable LiveTranscriptColumnModel::topics() {
    using L = LiveSession::Topic;
    using C = Model::TranslationCoordinator::Topic;
    // Redraws with linesOnly false, so no paragraph value is reused. These topics change things
    // that the reuse check in refresh() does not compare, such as translations, marks or names.
    const auto refreshAll = [this] { refresh(); };
    return {
        on({Model::AppModelLayoutTopic::scrollRequest},
           [this] {
               const auto m = held();
               // The topic also covers the request being cleared, and a cleared request must not
               // move the list.
               if (!m || !layoutOf(*m).scrollRequest.get()) return;
               // The edge is read into a local first, as the same answer drives both the follow
               // state and the signal to the list.
               const bool top =
                   layoutOf(*m).scrollRequest.get()->edge == Model::ScrollRequest::Edge::top;
               if (top)
                   follow_.scrollToTop(lineCount_);
               else
                   follow_.followEnd();
               // The follow state is already updated when the signals go out, so a handler that
               // reads scrolledUp or jumpShown sees the new value before the list moves.
               emit followChanged();
               emit scrollRequested(top);
           }),
        on({Model::AppModelSpeakersTopic::renamePopoverGroup},
           &LiveTranscriptColumnModel::popoverTurnChanged),
        on({Model::AppModelAskTopic::catchUpTurn}, &LiveTranscriptColumnModel::followChanged),
        on({Model::AppModelOwnTopic::isFinishing}, &LiveTranscriptColumnModel::contentStateChanged),
        on({Model::AppModelSettingsTopic::groupTranscriptParagraphs,
            Model::AppModelTranslationTopic::translationDisplayMode,
            Model::AppModelTranslationTopic::translationDestination,
            Model::AppModelTranslationTopic::translatedParagraphs,
            Model::AppModelTranslationTopic::translatingParagraphs,
            Model::AppModelTranslationTopic::failedParagraphs,
            Model::AppModelTranslationTopic::translatedSelections,
            Model::AppModelTranslationTopic::autoTranslateTranscript},
           refreshAll),
        on({L::lines, L::partial}, [this] { refresh(true); }),
        on({L::bookmarks, L::highlights, L::speakerNames}, refreshAll),
        // The rows' translation actions store under the meeting: once it is
        // saved they must name it.
        on({L::recordedMeeting}, refreshAll),
        on({L::lines, L::partial, L::bookmarks, L::highlights, L::speakerNames},
           &LiveTranscriptColumnModel::followChanged),
        on({L::state, L::preparing, L::audioOnly, L::speakerHints},
           &LiveTranscriptColumnModel::contentStateChanged),
        on({L::banner}, &LiveTranscriptColumnModel::bannerChanged),
        on({C::entries, C::target}, refreshAll),
        on({Model::MeetingStore::Topic::people}, refreshAll),
    };
}

void LiveTranscriptColumnModel::following(const std::shared_ptr<AppModel>&) {
    // The rows come first because empty() and the jump label read the line count that refresh()
    // stores. The four signals after it are sent unconditionally, since a different model can
    // change any of these answers even where refresh() sees no difference.
    refresh();
    emit contentStateChanged();
    emit bannerChanged();
    emit popoverTurnChanged();
    emit followChanged();
}

// Layout.

void LiveTranscriptColumnModel::setWindowWidth(double width) {
    if (width == windowWidth_) return;
    // The old class has to be read before windowWidth_ changes, because sizeClassValue() is
    // computed from that member on each call.
    const Model::SizeClass before = sizeClassValue();
    windowWidth_ = width;
    // Sizes and paragraph choice depend on the class and not on the exact width, so dragging the
    // window within one class costs no rebuild.
    if (sizeClassValue() == before) return;
    emit layoutChanged();
    // The empty state's start button depends on the class: in the idle state it shows in xs and
    // nowhere else.
    emit contentStateChanged();
    // The metrics and, in xs, the paragraphs built differ.
    refresh();
}

QString LiveTranscriptColumnModel::sizeClassLabel() const {
    return qtText(Model::label(sizeClassValue()));
}

QString LiveBannerFace::icon() const {
    // With no banner held, banner() gives a default-made one, so icon and tone still return that
    // one's raw values. QML has to look at `shown` to tell the two cases apart.
    return qtText(Model::rawValue(banner().icon));
}

QString LiveBannerFace::tone() const {
    return qtText(Model::rawValue(banner().tone));
}

DesignSystem::QmlEdgeInsets LiveTranscriptColumnModel::insets() const {
    const Rules::Insets insets = Rules::insets(sizeClassValue());
    DesignSystem::QmlEdgeInsets face;
    face.top = insets.top;
    face.leading = insets.leading;
    face.bottom = insets.bottom;
    face.trailing = insets.trailing;
    return face;
}

Model::TranscriptMetrics LiveTranscriptColumnModel::metricsValue() const {
    // The result depends on widestTime_ as well as on the class, so it can change when lines
    // arrive. That is why refresh() compares the gutter before and after it updates the time.
    return DesignSystem::TranscriptRules::fittedToTimes(Rules::metrics(sizeClassValue()),
                                                        widestTime_);
}

double LiveTranscriptColumnModel::gutter() const {
    return metricsValue().gutter;
}

DesignSystem::TranscriptMetricsValue LiveTranscriptColumnModel::metrics() const {
    return DesignSystem::TranscriptMetricsValue(metricsValue());
}

// The rows.

TranscriptParagraphView LiveTranscriptColumnModel::paragraphView(
    const TranscriptParagraph& paragraph) {
    const auto model = held();
    // The callbacks below are stored in the view and can run long after this call. A weak pointer
    // keeps a row from holding the model alive, and a click after the model is gone does nothing.
    const std::weak_ptr<AppModel> weak = model;
    TranscriptParagraphView::Inputs inputs;
    inputs.metrics = metricsValue();
    // The paragraph's own language is weighed against dominant_, which refresh() sets before any
    // row is built and leaves empty when paragraphs are not grouped.
    inputs.languageTag = DetailTranscriptRules::languageTag(
        paragraph.language(Model::TranscriptParagraphRules{}.languageShare), dominant_);
    // Just the paragraph that the partial continues gets its text. For the others the input stays
    // unset, and the reuse check in refresh() compares this same field.
    if (partial_ && partialParagraph_ == paragraph.id()) inputs.partial = partial_->text;
    inputs.showsActions = true;
    if (model) {
        // A translation state without content is dropped, so the row is drawn as if there were
        // none.
        inputs.translationDisplayMode = translationOf(*model).translationDisplayMode.get();
        if (auto state = translationOf(*model).translationState(paragraph);
            state && state->hasContent())
            inputs.translation = std::move(state);
        inputs.selectionTranslation = translationOf(*model).selectionTranslation(paragraph.id());
    }

    Model::ParagraphActions& actions = inputs.actions;
    actions.onBookmark = [weak](const std::string& lineID) {
        if (const auto m = weak.lock()) liveOf(*m).toggleBookmark(lineID);
    };
    actions.onHighlight = [weak](const std::string& lineID) {
        if (const auto m = weak.lock()) liveOf(*m).toggleHighlight(lineID);
    };
    // The line id is ignored: asking from a row sends the same catch-up prompt whichever line it
    // came from.
    actions.onAsk = [weak](const std::string&) {
        if (const auto m = weak.lock()) askOf(*m).askCatchUp(Model::CatchUpPrompt::miss);
    };
    if (model) {
        // The lines are passed as a function, so an action run later sees the lines of that moment
        // and not a copy from when the row was drawn. The meeting id, however, is fixed here. That
        // is why it is part of DrawnWith and why the recordedMeeting topic redraws the rows.
        actions.translation = translationOf(*model).translationActions(
            paragraph,
            [weak] {
                const auto m = weak.lock();
                return m ? liveOf(*m).lines() : std::vector<TranscriptLine>{};
            },
            liveOf(*model).recordedMeetingID());
        auto speakers = speakersOf(*model).paragraphSpeakerActions(Model::SpeakerScope::live());
        actions.speakers = std::move(speakers.menu);
        actions.onMoveLines = std::move(speakers.move);
        actions.onNewSpeaker = std::move(speakers.new_);
    }
    return TranscriptParagraphView(
        paragraph,
        [this](const TranscriptLine& line) {
            // Reads the sets that refresh() filled before it started on the rows, so the marks of
            // one pass come from one snapshot.
            return DetailTranscriptRules::lineState(line.id, bookmarks_, highlights_, std::nullopt);
        },
        std::move(inputs));
}

void LiveTranscriptColumnModel::refresh(bool linesOnly) {
    // A callback run while rows are shown must not rebuild them under it.
    if (refreshing_) return;
    // Stays set until the members and rows agree again, and is cleared before the signals go out,
    // so a handler of those signals may start a new refresh.
    refreshing_ = true;
    // Taken before lineCount_ and hasPartial_ change, to be compared at the end so that
    // contentStateChanged is sent on a real switch.
    const bool wasEmpty = empty();
    const auto model = held();
    std::vector<TranscriptLine> lines;
    std::optional<std::string> meetingID;
    if (model) {
        const LiveSession& live = liveOf(*model);
        lines = live.lines();
        partial_ = live.partial();
        bookmarks_ = live.bookmarks();
        highlights_ = live.highlights();
        grouped_ = settingsOf(*model).groupTranscriptParagraphs.get();
        meetingID = live.recordedMeetingID();
    } else {
        // Without a model `lines` stays empty too, so the code below runs as usual and clears the
        // rows, turns and counts. grouped_ keeps its last value.
        partial_.reset();
        bookmarks_.clear();
        highlights_.clear();
    }
    lineCount_ = static_cast<std::int64_t>(lines.size());
    // Must be read before widestTime_ is replaced on the next line, or a wider time column would
    // go unnoticed and layoutChanged would not be sent.
    const double gutterBefore = gutter();
    widestTime_ = Model::widestLineTimeText(lines);
    const auto& all = cache_.paragraphs(lines, grouped_);
    dominant_ = grouped_ ? cache_.dominantLanguage() : std::nullopt;
    // Looks at the full list, not the shown part. This gives the same answer, as the partial can
    // continue just the last paragraph and xs cuts from the front.
    partialParagraph_ = Rules::partialParagraphID(all, partial_, grouped_);
    const std::size_t first = Rules::firstShown(all.size(), sizeClassValue());
    // Copied only when some are left out (xs): a long transcript's lines
    // are not copied once more on every line.
    std::vector<TranscriptParagraph> tail;
    if (first > 0) tail.assign(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    const std::vector<TranscriptParagraph>& shown = first > 0 ? tail : all;
    turns_ = Model::TranscriptTurn::group(shown);
    // Index and presences describe the old turns_. The presences are filled again lazily by the
    // first turnHeader() call after this refresh.
    turnIndex_.clear();
    presences_.clear();
    turnIndex_.reserve(turns_.size());
    for (std::size_t i = 0; i < turns_.size(); ++i) turnIndex_.emplace(turns_[i].id(), i);
    // Holds what a paragraph view reads besides its own lines and partial. A new input of that
    // kind in paragraphView() belongs here too, or must have a topic that calls refresh() without
    // linesOnly; otherwise reused rows would show the old value.
    const DrawnWith with{dominant_, sizeClassValue(), meetingID, gutter()};
    // On the first refresh drawnWith_ is empty and never equals `with`, so everything is built.
    // Later, a time that widens the gutter or a new dominant language turns reuse off for that
    // pass.
    const bool reuse = linesOnly && drawnWith_ == with;
    std::unordered_map<std::string, DesignSystem::TranscriptParagraphValue> drawn;
    drawn.reserve(shown.size());
    // Supplies the value for each paragraph asked for. If one line is appended to the last of 40
    // paragraphs and `with` is unchanged, the first 39 match their earlier paragraph and partial
    // and keep their values, and the last one is built anew.
    rows_.show(liveSource, turns_, [&](const TranscriptParagraph& paragraph) {
        std::string id = paragraph.id();
        if (reuse) {
            const auto before = drawn_.find(id);
            if (before != drawn_.end()) {
                const TranscriptParagraphView& view = *before->second.view();
                // Worked out the same way as in paragraphView(), so the paragraph that just lost
                // the partial differs from its old value and is redrawn, as is the one that gained
                // it.
                const std::optional<std::string> partial = partial_ && partialParagraph_ == id
                                                               ? std::optional(partial_->text)
                                                               : std::nullopt;
                if (view.inputs().partial == partial && view.paragraph() == paragraph)
                    return drawn.emplace(std::move(id), before->second).first->second;
            }
        }
        DesignSystem::TranscriptParagraphValue value(paragraphView(paragraph));
        return drawn.emplace(std::move(id), std::move(value)).first->second;
    });
    // Replaced after show() has returned, because the function above still looks up old values in
    // drawn_. Paragraphs not asked for in this pass drop out here.
    drawn_ = std::move(drawn);
    drawnWith_ = with;
    hasPartial_ = partial_.has_value();
    // A partial that continues no paragraph goes in its own block, so its text is drawn in one
    // place and never in both.
    partialInBlock_ = hasPartial_ && !partialParagraph_;
    ++turnRevision_;
    refreshing_ = false;
    // The gutter is the one layout value that new lines can change; class changes are announced by
    // setWindowWidth().
    if (gutter() != gutterBefore) emit layoutChanged();
    emit turnsChanged();
    if (empty() != wasEmpty) emit contentStateChanged();
}

LivePartialBlockFace LiveTranscriptColumnModel::partialBlock() const {
    const auto model = held();
    // A default-made face has `shown` false, which is how QML learns that there is no separate
    // block.
    if (!model || !partialInBlock_ || !partial_) return {};
    const std::string& speaker = partial_->speakerID;
    return LivePartialBlockFace(*partial_,
                                QString::fromStdString(liveOf(*model).displayName(speaker)),
                                speaker == pendingSpeaker);
}

TurnHeaderFace LiveTranscriptColumnModel::turnHeader(const QString& turnID) const {
    const auto at = turnIndex_.find(turnID.toStdString());
    const auto model = held();
    if (at == turnIndex_.end() || !model) return {};
    // The pointer goes into turns_, which the next refresh() replaces, so it must not be kept
    // beyond this call.
    const Model::TranscriptTurn* turn = &turns_[at->second];
    const LiveSession& live = liveOf(*model);
    const std::string& speaker = turn->speakerID();
    // Every shown speaker's at the first ask: the session may read all its
    // lines for each ask.
    if (presences_.empty()) {
        std::vector<std::string> speakers;
        for (const Model::TranscriptTurn& shown : turns_) speakers.push_back(shown.speakerID());
        presences_ = live.presences(speakers);
    }
    // The lookup inserts an empty entry for a speaker the session gave no presence for, and the
    // header's presence text is then empty.
    const std::optional<Model::SpeakerPresence>& presence = presences_[speaker];
    const bool pending = speaker == pendingSpeaker;
    TurnHeaderFace header;
    header.speakerID = QString::fromStdString(speaker);
    // Relies on a turn having at least one paragraph and that paragraph at least one line; front()
    // on an empty vector is undefined.
    header.firstLineID = QString::fromStdString(turn->paragraphs.front().lines.front().id);
    header.name = QString::fromStdString(live.displayName(speaker));
    header.renameable = !pending;
    header.unnamed = live.isUnnamed(speaker);
    header.pending = pending;
    header.presence = presence ? qtText(Model::label(*presence)) : QString();
    return header;
}

int LiveTranscriptColumnModel::lineCount(const QString& speakerID) const {
    const auto model = held();
    if (!model) return 0;
    const std::string id = speakerID.toStdString();
    // Counts in the session and not in the rows, so lines of paragraphs left out in xs are
    // included. The unfinished partial is not.
    const auto lines = liveOf(*model).lines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const TranscriptLine& l) { return l.speakerID == id; }));
}

void LiveTranscriptColumnModel::toggleRename(const QString& turnID) {
    // The open popover is kept in the model, not here. The column hears of the change through the
    // renamePopoverGroup topic and then emits popoverTurnChanged.
    if (const auto model = held())
        speakersOf(*model).showRenamePopover(DetailTranscriptRules::toggledPopover(
            speakersOf(*model).renamePopoverGroup.get(), turnID.toStdString()));
}

int LiveTranscriptColumnModel::turnRow(const QString& turnID) const {
    const std::string id = turnID.toStdString();
    const auto& rows = rows_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows of one turn share its id, so the turnStart check is what picks the first of them.
        if (rows[i].turnID == id && rows[i].turnStart) return static_cast<int>(i);
    }
    return -1;
}

QString LiveTranscriptColumnModel::popoverTurn() const {
    const auto model = held();
    return model ? App::qmlText(speakersOf(*model).renamePopoverGroup.get()) : QString();
}

double LiveTranscriptColumnModel::popoverRoom() const {
    // The extra space exists just while a popover is open, and geometry() passes the same value on
    // to the follow rule.
    return popoverTurn().isEmpty() ? 0 : Rules::popoverRoom;
}

// The empty state, hint and banner.

namespace {

std::optional<Rules::EmptyState> emptyStateOf(const std::shared_ptr<AppModel>& model,
                                              bool hasContent, Model::SizeClass sizeClass) {
    // No model means no empty state, so empty() is false and the texts are blank rather than
    // inviting the user to record.
    if (!model) return std::nullopt;
    const LiveSession& live = liveOf(*model);
    return Rules::emptyState(live.state(), live.isPreparing(), live.isAudioOnly(), hasContent,
                             sizeClass);
}

}  // namespace

bool LiveTranscriptColumnModel::empty() const {
    // A lone partial already counts as content, so the empty state gives way before the first line
    // is finished.
    return emptyStateOf(held(), lineCount_ > 0 || hasPartial_, sizeClassValue()).has_value();
}

QString LiveTranscriptColumnModel::emptyTitle() const {
    const auto state = emptyStateOf(held(), lineCount_ > 0 || hasPartial_, sizeClassValue());
    return state ? QString::fromStdString(state->title) : QString();
}

QString LiveTranscriptColumnModel::emptyBody() const {
    const auto state = emptyStateOf(held(), lineCount_ > 0 || hasPartial_, sizeClassValue());
    return state ? QString::fromStdString(state->body) : QString();
}

bool LiveTranscriptColumnModel::emptySpinner() const {
    const auto state = emptyStateOf(held(), lineCount_ > 0 || hasPartial_, sizeClassValue());
    return state && state->spinner;
}

bool LiveTranscriptColumnModel::emptyStartButton() const {
    const auto state = emptyStateOf(held(), lineCount_ > 0 || hasPartial_, sizeClassValue());
    return state && state->startButton;
}

bool LiveTranscriptColumnModel::hintShown() const {
    const auto model = held();
    // Hints are held back while the recording is being finished, even if the session still has
    // some.
    return model && !Model::isFinishingOf(*model) && !liveOf(*model).speakerHints().empty();
}

LiveBannerFace LiveTranscriptColumnModel::banner() const {
    const auto model = held();
    if (!model) return {};
    const LiveSession& live = liveOf(*model);
    return LiveBannerFace(Rules::banner(live.banner(), live.bannerText()));
}

void LiveTranscriptColumnModel::runBannerAction() {
    const auto model = held();
    if (!model) return;
    // The kind is read again at the click, so a banner that has gone in the meantime leads to no
    // action.
    const auto kind = liveOf(*model).banner();
    if (!kind) return;
    switch (Rules::bannerAction(*kind)) {
        case Rules::BannerAction::soundSettings:
            // The toast covers both cases: no launcher set, or one that failed to open the
            // settings.
            if (!launcher_ || !App::SoundSettings::open(*launcher_))
                toastsOf(*model).showGuidanceToast(App::SoundSettings::unavailableMessage);
            break;
        case Rules::BannerAction::storageSettings:
            navigationOf(*model).openSettings(Model::SettingsTab::storage);
            break;
        case Rules::BannerAction::none:
            break;
    }
}

void LiveTranscriptColumnModel::dismissBanner() {
    // The column keeps no copy of the banner, so clearing it in the session is enough for banner()
    // to read as none.
    if (const auto model = held()) liveOf(*model).setBanner(std::nullopt);
}

// Following the end.

bool LiveTranscriptColumnModel::geometry(double contentHeight, double visibleEnd, double viewHeight,
                                         bool userScrolling) {
    // Geometry updates arrive often while scrolling, so followChanged is sent just when scrolledUp
    // flips and not on each call.
    const bool before = follow_.scrolledUp();
    const auto action = follow_.update({.contentHeight = contentHeight,
                                        .visibleEnd = visibleEnd,
                                        .viewHeight = viewHeight,
                                        .popoverRoom = popoverRoom(),
                                        .userScrolling = userScrolling,
                                        .lineCount = lineCount_});
    if (follow_.scrolledUp() != before) emit followChanged();
    // The popover's turn holds the view while it is open: its scroll
    // there may re-measure the rows, which is no growth to follow.
    return action == FollowEndController::Action::pinToEnd && popoverTurn().isEmpty();
}

void LiveTranscriptColumnModel::followEnd() {
    const bool before = follow_.scrolledUp();
    // Changes the state but emits no scrollRequested, unlike the model's own scroll request, since
    // here the list scrolls itself.
    follow_.followEnd();
    if (before) emit followChanged();
}

bool LiveTranscriptColumnModel::jumpShown() const {
    const auto model = held();
    // A catch-up answer on screen hides the jump control even when scrolled up; without a model
    // just the scroll position decides.
    return follow_.scrolledUp() && !(model && askOf(*model).catchUpTurn.get());
}

QString LiveTranscriptColumnModel::jumpLabel() const {
    const auto model = held();
    return QString::fromStdString(
        follow_.jumpLabel(lineCount_, model && recordingOf(*model).isSampleData()));
}

}  // namespace OrvoUI::Screens
