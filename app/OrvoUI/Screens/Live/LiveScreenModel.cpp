/*
 * Turns the live session, layout, navigation and recording state into the values the live screen
 * binds to, and passes its actions on to the model. The window size and content width give size
 * classes; the rules in LiveScreenRules.h combine these with the session's state into rows,
 * columns and toolbar items, and the getters convert the results to Qt types. The clock, levels,
 * title and bookmark have signals of their own, apart from the general changed. Besides the two
 * sizes, the object keeps the translation popover's flag and the last seen session state, which
 * lets it react to a step from one state to the next. Actions write to the model's areas, and
 * their effect returns through the topics.
 */
#include "OrvoUI/Screens/Live/LiveScreenModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TimelineSegment.h"

#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Screens/Live/LiveMenuRules.h"
#include "OrvoUI/Screens/Live/LiveScreenRules.h"

#include <QVariantMap>

#include <cmath>
#include <limits>

namespace OrvoUI::Screens {

namespace {

using Model::AppModel;
using Model::LiveState;
using Model::SizeClass;

// toolbarItems() sends these names to QML, so a rename has to be made on both sides. A value
// outside the enum gives an empty name, which matches no item.
const char* itemName(LiveToolbarItem item) {
    switch (item) {
        case LiveToolbarItem::title:
            return "title";
        case LiveToolbarItem::timer:
            return "timer";
        case LiveToolbarItem::start:
            return "start";
        case LiveToolbarItem::idleTemplate:
            return "idleTemplate";
        case LiveToolbarItem::saving:
            return "saving";
        case LiveToolbarItem::pause:
            return "pause";
        case LiveToolbarItem::stop:
            return "stop";
        case LiveToolbarItem::levels:
            return "levels";
        case LiveToolbarItem::compactLevels:
            return "compactLevels";
        case LiveToolbarItem::privacy:
            return "privacy";
        case LiveToolbarItem::bookmark:
            return "bookmark";
        case LiveToolbarItem::summaryPanelButton:
            return "summaryPanelButton";
        case LiveToolbarItem::more:
            return "more";
    }
    return "";
}

// The strings make a round trip: moreItems() sends them out and runMoreItem() compares what comes
// back with the same literals. A name changed here alone leaves its menu row without effect.
const char* liveActionName(LiveMoreAction action) {
    switch (action) {
        case LiveMoreAction::toggleOverlay:
            return "toggleOverlay";
        case LiveMoreAction::toggleSummary:
            return "toggleSummary";
        case LiveMoreAction::commandPalette:
            return "commandPalette";
    }
    return "";
}

// Collects all that the layout depends on, so segmentRow(), captionHeader(), timelineRow(),
// transcriptColumn() and summaryPlacement() judge the same facts. Each of them builds a full frame
// and keeps one field. The state, lines, liveSegment and openInspectors topics send changed for
// this reason, and a new input would need its topic there as well.
LiveFrame frameOf(const AppModel& model, SizeClass sizeClass, Model::HeightClass heightClass) {
    return liveFrame({.sizeClass = sizeClass,
                      .heightClass = heightClass,
                      .state = liveOf(model).state(),
                      .lineCount = liveOf(model).lines().size(),
                      .liveSegment = navigationOf(model).liveSegment.get(),
                      .inspectorOpen = layoutOf(model).inspectorOpen()});
}

}  // namespace

LiveScreenModel::LiveScreenModel(QObject* parent) : App::Presenter(parent) {}

LiveScreenModel::LiveScreenModel(const std::shared_ptr<AppModel>& model, QObject* parent)
    : App::Presenter(parent) {
    // Virtual calls reach this class's overrides only once the base is built, so this cannot move
    // into the base's initialiser.
    follow(model);
}

// A topic may stand in several rows: elapsed moves the clock's text and the bookmark, lines moves
// the bookmark and the layout. Keep elapsed and levels out of the rows that send changed, because
// they keep moving during a recording and QML would read the whole screen again each time.
App::Presenter::TopicTable LiveScreenModel::topics() {
    using L = Model::LiveSession::Topic;
    return {
        on({L::elapsed}, &LiveScreenModel::elapsedChanged),
        // The bookmark's place moves with the clock.
        on({L::elapsed, L::lines, L::bookmarks}, &LiveScreenModel::bookmarkChanged),
        on({L::levels}, &LiveScreenModel::levelsChanged),
        on({L::title}, &LiveScreenModel::titleChanged),
        on({L::state},
           [this] {
               const auto model = held();
               const LiveState now = model ? liveOf(*model).state() : LiveState::idle;
               // The rule needs the step and not just the new state, so the old state is taken
               // before the next line overwrites it; in the other order before and now would be
               // equal. The state is stored even when the popover stays shut, so the next step
               // starts from the state last seen.
               const LiveState before = lastState_;
               lastState_ = now;
               // The step, such as idle to recording, is judged together with the engine's state.
               // A false result leaves the popover as it is; this handler opens it but does not
               // close it.
               if (model && opensTranslationPopover(before, now,
                                                    translationOf(*model).translationEngine.get()))
                   setTranslationOpen(true);
           }),
        on({L::state, L::lines, L::bookmarks, L::settlingSpeakers, L::audioOnly, L::aiEnabled,
            L::summary, L::banner, L::timeline},
           &LiveScreenModel::changed),
        on({Model::AppModelOwnTopic::isFinishing, Model::AppModelRecordingTopic::finishingSince,
            Model::AppModelNavigationTopic::liveSegment, Model::AppModelLayoutTopic::openInspectors,
            Model::AppModelLayoutTopic::summaryTranscriptVisible,
            Model::AppModelLayoutTopic::panelWidths, Model::AppModelNavigationTopic::overlay,
            Model::AppModelNavigationTopic::screen},
           &LiveScreenModel::changed),
        on({Model::DeviceStatus::Topic::aiProviderLabel}, &LiveScreenModel::changed),
        on({Model::MeetingStore::Topic::people}, &LiveScreenModel::changed),
    };
}

void LiveScreenModel::following(const std::shared_ptr<AppModel>& model) {
    // Sets the starting point without asking opensTranslationPopover(). A model followed in the
    // middle of a recording counts as already recording, and the next step is measured from there
    // and not from the former model's state.
    lastState_ = model ? liveOf(*model).state() : LiveState::idle;
    // The model behind all five signals is new, so all five are sent. translationOpenChanged is
    // left out because the popover's flag belongs to this object and has not moved.
    emit changed();
    emit titleChanged();
    emit elapsedChanged();
    emit bookmarkChanged();
    emit levelsChanged();
}

void LiveScreenModel::setWindowSize(const QSizeF& size) {
    // QSizeF compares approximately, so a size that differs only by rounding is dropped too.
    if (size == windowSize_) return;
    windowSize_ = size;
    emit changed();
}

// A negative stored width means that none is set, and the window's width stands in. With a window
// 1200 wide, a stored -1 gives 1200, 900 gives 900, and 0 gives 0, as it counts as a real width.
double LiveScreenModel::contentWidth() const {
    return contentWidth_ >= 0 ? contentWidth_ : windowSize_.width();
}

void LiveScreenModel::setContentWidth(double width) {
    // Compares with the stored value and not with contentWidth(). Writing the window's own width
    // is therefore a change: from then on the content width is fixed and no longer follows the
    // window until a negative one is written.
    if (width == contentWidth_) return;
    contentWidth_ = width;
    emit changed();
}

QString LiveScreenModel::state() const {
    const auto model = held();
    // Idle leaves by break and shares the last return with a missing model, which is read as idle
    // too.
    switch (model ? liveOf(*model).state() : LiveState::idle) {
        case LiveState::recording:
            return QStringLiteral("recording");
        case LiveState::paused:
            return QStringLiteral("paused");
        case LiveState::idle:
            break;
    }
    return QStringLiteral("idle");
}

// A missing model counts as idle, in step with state(), while paused() is false for it.
bool LiveScreenModel::idle() const {
    const auto model = held();
    return !model || liveOf(*model).state() == LiveState::idle;
}

bool LiveScreenModel::paused() const {
    const auto model = held();
    return model && liveOf(*model).state() == LiveState::paused;
}

QString LiveScreenModel::title() const {
    const auto model = held();
    return model ? qtText(liveOf(*model).title()) : QString();
}

void LiveScreenModel::setTitle(const QString& title) {
    const auto model = held();
    // Ends the loop a text field bound both ways would make: the write sets the title, the title
    // topic sends titleChanged, and the field writes the same text again.
    if (!model || liveOf(*model).title() == title.toStdString()) return;
    liveOf(*model).setTitle(title.toStdString());
}

QString LiveScreenModel::elapsedText() const {
    const auto model = held();
    return qtText(recordingPillText(model ? liveOf(*model).elapsedSeconds() : 0));
}

double LiveScreenModel::meLevel() const {
    const auto model = held();
    return model ? liveOf(*model).levels().me : 0;
}

double LiveScreenModel::othersLevel() const {
    const auto model = held();
    return model ? liveOf(*model).levels().others : 0;
}

bool LiveScreenModel::othersActive() const {
    const auto model = held();
    // The prefix is needed because the method hides the free function of the same name inside the
    // class; the same holds for privacyHelp(), pauseHelp(), summaryBadge() and the others below. A
    // missing model is passed on as no banner.
    return Screens::othersActive(model ? liveOf(*model).banner() : std::nullopt);
}

bool LiveScreenModel::aiOn() const {
    const auto model = held();
    return model && liveOf(*model).aiEnabled();
}

QString LiveScreenModel::privacyHelp() const {
    const auto model = held();
    return qtText(Screens::privacyHelp(aiOn(), model ? deviceOf(*model).aiProviderLabel() : ""));
}

bool LiveScreenModel::finishing() const {
    const auto model = held();
    return model && Model::isFinishingOf(*model);
}

bool LiveScreenModel::settlingSpeakers() const {
    const auto model = held();
    return model && liveOf(*model).isSettlingSpeakers();
}

QString LiveScreenModel::audioOnlyNote() const {
    const auto model = held();
    // The audio-only flag is not enough by itself: an idle session shows no note even when the
    // flag is set.
    if (!model || liveOf(*model).state() == Model::LiveState::idle || !liveOf(*model).isAudioOnly())
        return {};
    return qtText(Screens::audioOnlyNote);
}

QVariant LiveScreenModel::finishingSince() const {
    const auto model = held();
    const auto since = model ? recordingOf(*model).finishingSince.get() : std::nullopt;
    // An empty QVariant reaches QML as undefined, so "not finishing" cannot be mistaken for a real
    // time.
    return since ? QVariant(*since) : QVariant();
}

SizeClass LiveScreenModel::sizeClass() const {
    return Model::sizeClass(windowSize_.width());
}

// sizeClass() looks at the window alone, while this also weighs the content's width, so the
// toolbar's class may differ from the screen's. Until a content width is set, both start from the
// window's width.
SizeClass LiveScreenModel::toolbarClass() const {
    return liveToolbarClass(sizeClass(), contentWidth());
}

QString LiveScreenModel::sizeClassLabel() const {
    return qtText(std::string(Model::label(sizeClass())));
}

bool LiveScreenModel::segmentRow() const {
    const auto model = held();
    return model &&
           frameOf(*model, sizeClass(), Model::heightClass(windowSize_.height())).segmentRow;
}

bool LiveScreenModel::captionHeader() const {
    const auto model = held();
    return model &&
           frameOf(*model, sizeClass(), Model::heightClass(windowSize_.height())).captionHeader;
}

bool LiveScreenModel::timelineRow() const {
    const auto model = held();
    return model &&
           frameOf(*model, sizeClass(), Model::heightClass(windowSize_.height())).timelineRow;
}

// The one part of the frame that is shown without a model; the rows default to false and the
// summary to "none".
bool LiveScreenModel::transcriptColumn() const {
    const auto model = held();
    return !model ||
           frameOf(*model, sizeClass(), Model::heightClass(windowSize_.height())).transcriptColumn;
}

QString LiveScreenModel::summaryPlacement() const {
    const auto model = held();
    if (!model) return QStringLiteral("none");
    switch (frameOf(*model, sizeClass(), Model::heightClass(windowSize_.height())).summary) {
        case LiveSummaryPlacement::none:
            return QStringLiteral("none");
        case LiveSummaryPlacement::beside:
            return QStringLiteral("beside");
        case LiveSummaryPlacement::fullWidth:
            return QStringLiteral("fullWidth");
        case LiveSummaryPlacement::overlay:
            return QStringLiteral("overlay");
    }
    return QStringLiteral("none");
}

double LiveScreenModel::summaryWidth() const {
    // Without a model the rule gets an empty map of panel widths and has only the size class to go
    // by.
    const auto model = held();
    const auto width = liveSummaryWidth(
        sizeClass(), model ? layoutOf(*model).panelWidths.get() : std::map<std::string, double>{});
    // NaN says that the rule gives no width, which a plain double could not otherwise tell from a
    // real 0. Test it with isNaN, since NaN is not equal even to itself.
    return width ? *width : std::numeric_limits<double>::quiet_NaN();
}

int LiveScreenModel::liveSegment() const {
    const auto model = held();
    return model ? static_cast<int>(navigationOf(*model).liveSegment.get()) : 0;
}

void LiveScreenModel::setLiveSegment(int segment) {
    if (const auto model = held()) navigationOf(*model).showLiveSegment(std::int64_t{segment});
}

bool LiveScreenModel::inspectorOpen() const {
    const auto model = held();
    return model && layoutOf(*model).inspectorOpen();
}

QString LiveScreenModel::summaryBadge() const {
    const auto model = held();
    const auto badge = model ? Screens::summaryBadge(liveOf(*model).summary()) : std::nullopt;
    return badge ? qtText(*badge) : QString();
}

// Draws on the lines, the bookmarks and the elapsed time, the same three topics that send
// bookmarkChanged. An empty QVariant means there is no place to show, which is different from a
// fraction of 0.
QVariant LiveScreenModel::bookmarkFraction() const {
    const auto model = held();
    if (!model) return {};
    const auto fraction = Screens::bookmarkFraction(
        liveOf(*model).lines(), liveOf(*model).bookmarks(), liveOf(*model).elapsedSeconds());
    return fraction ? QVariant(*fraction) : QVariant();
}

QVariantList LiveScreenModel::timeline() const {
    QVariantList segments;
    const auto model = held();
    if (!model) return segments;
    // QML reads the segments by these three keys. The list is a copy built on each read, so a
    // longer timeline shows only after the timeline topic has sent changed.
    for (const Model::TimelineSegment& segment : liveOf(*model).timeline()) {
        segments.push_back(QVariantMap{{QStringLiteral("speakerID"), qtText(segment.speakerID)},
                                       {QStringLiteral("start"), segment.start},
                                       {QStringLiteral("end"), segment.end}});
    }
    return segments;
}

int LiveScreenModel::speakerSlot(const QString& speakerID) const {
    const auto model = held();
    // -1 stands for no slot and is returned before the store is asked. For other ids the answer
    // depends on the store's people, which is why their topic sends changed.
    if (!model || speakerID.isEmpty()) return -1;
    return static_cast<int>(storeOf(*model).person(speakerID.toStdString()).slot);
}

QStringList LiveScreenModel::toolbarItems() const {
    const auto model = held();
    QStringList names;
    // The names keep the order the rule gives. The last two arguments share one type, so swapping
    // them would still compile and give wrong items only when the toolbar's class differs from the
    // window's.
    for (const LiveToolbarItem item :
         liveToolbarItems(model ? liveOf(*model).state() : LiveState::idle,
                          model && Model::isFinishingOf(*model), toolbarClass(), sizeClass()))
        names.push_back(QString::fromLatin1(itemName(item)));
    return names;
}

// Width, spacing and toolbarWide() use the toolbar's class, as the choice of items does, so the
// measures belong to the items shown.
double LiveScreenModel::titleWidth() const {
    return liveTitleWidth(toolbarClass());
}

double LiveScreenModel::toolbarSpacing() const {
    return liveToolbarSpacing(toolbarClass());
}

// The same l and xl rule as LiveMenusModel::wide(), but fed with the toolbar's class; the two can
// differ when the models are given different widths.
bool LiveScreenModel::toolbarWide() const {
    return isWideToolbar(toolbarClass());
}

QString LiveScreenModel::pauseHelp() const {
    const auto model = held();
    // The text depends on the state because one button both pauses and resumes.
    return qtText(Screens::pauseHelp(model ? liveOf(*model).state() : LiveState::idle));
}

QString LiveScreenModel::stopHelp() const {
    return qtText(Screens::stopHelp());
}

QString LiveScreenModel::bookmarkHelp() const {
    return qtText(Screens::bookmarkHelp());
}

QString LiveScreenModel::summaryPanelHelp() const {
    return qtText(Screens::summaryPanelHelp());
}

// The rule sees the overlay and the current segment, so both navigation topics must go on sending
// changed or the menu would show old rows.
QList<LiveMoreItemFace> LiveScreenModel::moreItems() const {
    const auto model = held();
    QList<LiveMoreItemFace> items;
    for (const LiveMoreItem& item :
         liveMoreItems(sizeClass(), model ? navigationOf(*model).overlay.get() : std::nullopt,
                       model ? navigationOf(*model).liveSegment.get() : 0)) {
        items.push_back(LiveMoreItemFace(QString::fromLatin1(liveActionName(item.action)),
                                         qtText(item.title), qtText(item.keyText),
                                         item.separatorBefore));
    }
    return items;
}

void LiveScreenModel::setTranslationOpen(bool open) {
    // Lets the state handler in topics() ask for an open popover that is already open without a
    // second signal. No model is needed, as the flag lives here.
    if (open == translationOpen_) return;
    translationOpen_ = open;
    emit translationOpenChanged();
}

// The pointer from held() lasts for the whole statement and keeps the model alive while the call
// runs. The actions below rely on the same form.
void LiveScreenModel::pauseOrResume() {
    if (const auto model = held()) recordingOf(*model).togglePause();
}

void LiveScreenModel::stop() {
    if (const auto model = held()) recordingOf(*model).stopRecording();
}

void LiveScreenModel::bookmark() {
    if (const auto model = held()) liveOf(*model).bookmarkNow();
}

void LiveScreenModel::togglePrivacy() {
    // The target is worked out from the session's state alone and sent as a request. aiOn() turns
    // only when the session's own aiEnabled value does.
    if (const auto model = held())
        aiAccessOf(*model).requestAIChange(privacyTarget(liveOf(*model).state()), std::string());
}

void LiveScreenModel::toggleInspector() {
    if (const auto model = held())
        layoutOf(*model).setInspectorOpen(!layoutOf(*model).inspectorOpen());
}

void LiveScreenModel::showOverlay() {
    if (const auto model = held()) navigationOf(*model).showOverlay(Model::OverlayMode::standard);
}

// Expects the names from liveActionName(); another string passes all three tests and does nothing.
void LiveScreenModel::runMoreItem(const QString& action) {
    const auto model = held();
    if (!model) return;
    if (action == QLatin1String("toggleOverlay")) {
        navigationOf(*model).toggleOverlay();
    } else if (action == QLatin1String("toggleSummary")) {
        // Segment 1 goes back to 0 and all others go to 1, so 0 gives 1, 1 gives 0 and 2 would
        // give 1.
        navigationOf(*model).showLiveSegment(
            std::int64_t{navigationOf(*model).liveSegment.get() == 1 ? 0 : 1});
    } else if (action == QLatin1String("commandPalette")) {
        navigationOf(*model).openPalette();
    }
}

}  // namespace OrvoUI::Screens
