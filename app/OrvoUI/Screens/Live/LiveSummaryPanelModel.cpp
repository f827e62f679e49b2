/*
 * Works out what the live summary panel shows: a status line, then summary rows or a message card,
 * and a footer with the update interval and token use. The answers are read from the live session,
 * the account and the store on demand; a change in one of them leads to refresh, which rebuilds
 * the rows, emits changed and brings the status line up to date. While a retry is being counted
 * down, a repeating tick keeps that line moving. content chooses between outline, last summary and
 * message, and the rows and the opacity follow it. In the status text, the dot, the content and
 * the card, AI on without a sign-in is tested before the session's summary state.
 */
#include "OrvoUI/Screens/Live/LiveSummaryPanelModel.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/LiveSummary.h"
#include "OrvoUI/Model/LiveSummaryScheduler.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/LiveSummaryUpdate.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranscriptProgress.h"

#include "Error/Error.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <utility>

namespace OrvoUI::Screens {

namespace {

using Model::AppModel;
using Model::LiveSummaryState;
using Pause = Model::LiveSummaryScheduler::Pause;
using State = LiveSummaryState;

// The footer's choices 0 to 2 as 5, 10 and 20 minutes.
constexpr std::int64_t cadenceSeconds[] = {300, 600, 1200};
// Has to stay one past the last index of cadenceSeconds: setCadence uses every smaller index to
// read that array.
constexpr int manualCadence = 3;

// Summary texts, names and service errors end up inside rich text, where a bare "<" or "&" would
// be read as markup.
std::string escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// Gives "#rrggbb"; the alpha is dropped, so a translucent colour comes out opaque in the text.
std::string colourName(const QColor& colour) {
    return colour.name(QColor::HexRgb).toStdString();
}

}  // namespace

// Rounds up, so a wait that still has a fraction to go does not read zero: 0.2 gives "0:01", 65
// gives "1:05", 3725 gives "1:02:05". Negative and non-finite input gives "0:00"; the finite check
// comes before the cast, which is undefined for NaN and infinity.
std::string formatCountdown(double seconds) {
    const auto whole =
        std::isfinite(seconds) ? static_cast<std::int64_t>(std::ceil(std::max(seconds, 0.0))) : 0;
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = whole / 60 % 60;
    const std::int64_t rest = whole % 60;
    const auto twoDigits = [](std::int64_t value) {
        return (value < 10 ? "0" : "") + std::to_string(value);
    };
    if (hours > 0) return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest);
    return std::to_string(minutes) + ":" + twoDigits(rest);
}

// Rows are identified by the prefixed id, not by itemID, which header rows leave unset and would
// therefore share.
LiveSummaryRowListModel::LiveSummaryRowListModel(QObject* parent)
    : RecordListModel([](const LiveSummaryRow& row) { return row.id; },
                      {
                          field("rowID", &LiveSummaryRow::id),
                          field("header", &LiveSummaryRow::header),
                          field("icon", &LiveSummaryRow::icon),
                          field("title", &LiveSummaryRow::title),
                          field("itemID", &LiveSummaryRow::itemID),
                          field("text", &LiveSummaryRow::text),
                          field("styled", &LiveSummaryRow::styled),
                          field("ownerName", &LiveSummaryRow::ownerName),
                          field("ownerInitials", &LiveSummaryRow::ownerInitials),
                          field("ownerSlot", &LiveSummaryRow::ownerSlot),
                          field("citeTime", &LiveSummaryRow::citeTime),
                          field("isNew", &LiveSummaryRow::isNew),
                          field("edited", &LiveSummaryRow::edited),
                          field("pinned", &LiveSummaryRow::pinned),
                      },
                      parent) {}

LiveSummaryPanelModel::LiveSummaryPanelModel(QObject* parent) : App::Presenter(parent) {}

LiveSummaryPanelModel::LiveSummaryPanelModel(const std::shared_ptr<AppModel>& model,
                                             QObject* parent)
    : App::Presenter(parent) {
    // Called here and not left to the base's constructor, from which the overrides of topics and
    // following could not be reached.
    follow(model);
}

LiveSummaryPanelModel::~LiveSummaryPanelModel() {
    // The tick may be waiting in its sleep; the stop wakes it and lets it end instead of running
    // on for a panel that is gone.
    if (ticking_) ticking_->request_stop();
}

App::Presenter::TopicTable LiveSummaryPanelModel::topics() {
    using L = Model::LiveSession::Topic;
    using S = Model::MeetingStore::Topic;
    // The elapsed clock emits changed alone, so the rows are not rebuilt at each step of it. The
    // store's topics count because the owners' names, initials and colour slots are looked up
    // there when rows are made, and the token total is summed from its log.
    return {
        on({L::aiEnabled, L::summaryState, L::summary, L::summaryError, L::updatingSummary,
            L::summaryRetryAt, L::summaryPause, L::recordedMeeting, L::audioOnly},
           &LiveSummaryPanelModel::refresh),
        // Only the waiting card's clock reads it.
        on({L::elapsed}, &LiveSummaryPanelModel::changed),
        onAny<Model::AccountService>(&LiveSummaryPanelModel::refresh),
        on({S::meetingData, S::people, S::directory}, &LiveSummaryPanelModel::refresh),
    };
}

// layoutChanged goes out as well because showsHistory depends on the model's store being the
// sample one, not on the size alone.
void LiveSummaryPanelModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
    emit layoutChanged();
}

void LiveSummaryPanelModel::setLayoutSize(const QSizeF& size) {
    if (size == layoutSize_) return;
    layoutSize_ = size;
    emit layoutChanged();
}

// The colour is written into the HTML of the offline, paused and failure notes, so a new one means
// new texts and needs the full refresh.
void LiveSummaryPanelModel::setLeadColor(const QColor& color) {
    if (color == leadColor_) return;
    leadColor_ = color;
    emit paletteChanged();
    refresh();
}

// Among the texts only the rows' "due" part carries this colour, so rebuilding the rows is enough.
void LiveSummaryPanelModel::setDimColor(const QColor& color) {
    if (color == dimColor_) return;
    dimColor_ = color;
    emit paletteChanged();
    refreshRows();
}

// The weekday and time in the budget card are written in this locale.
void LiveSummaryPanelModel::setLocale(const QLocale& locale) {
    locale_ = locale;
    refresh();
}

// The rows are replaced before changed goes out, so whatever reacts to it finds rows that fit the
// new state. The status line comes last and has its own signal.
void LiveSummaryPanelModel::refresh() {
    refreshRows();
    emit changed();
    refreshStatus();
}

void LiveSummaryPanelModel::refreshRows() {
    rows_.show(makeRows());
}

// Compares with the line last announced, so statusChanged is emitted only when the text differs.
// Called by refresh and by the tick; it also starts and ends that tick.
void LiveSummaryPanelModel::refreshStatus() {
    const QString line = statusLine();
    if (line != statusLine_) {
        statusLine_ = line;
        emit statusChanged();
    }
    const bool counting = countdownText().has_value();
    // `ticking_` is both the stop source and the mark that a tick runs, which keeps repeated
    // refreshes from starting a second one. countdownText has a value only with a model, so the
    // pointer can be used unchecked here.
    if (counting && !ticking_) {
        const auto model = held();
        ticking_.emplace();
        OrvoRuntime::spawn(tick(QPointer<LiveSummaryPanelModel>(this),
                                environmentOf(*model).executor, ticking_->get_token()),
                           "live-summary-countdown");
    } else if (!counting && ticking_) {
        // Destroying a stop source does not request a stop. Without this call the old tick would
        // go on beside the next one, which gets a source of its own.
        ticking_->request_stop();
        ticking_.reset();
    }
}

// Reaches the panel only through the QPointer, so it does not keep it alive. The executor is a
// plain reference and has to outlive the loop.
QCoro::Task<void> LiveSummaryPanelModel::tick(QPointer<LiveSummaryPanelModel> self,
                                              OrvoRuntime::MainExecutor& executor,
                                              std::stop_token stop) {
    while (true) {
        try {
            co_await executor.sleep(1, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        // The panel may have gone, or the stop may have come, between the end of the sleep and
        // this point.
        if (!self || stop.stop_requested()) co_return;
        // This call may end the countdown and so request this loop's own stop; the loop then
        // leaves at its next sleep or at the check after it.
        self->refreshStatus();
    }
}

// The facts every rule reads.

bool LiveSummaryPanelModel::aiOn() const {
    // False without a model, as in the three checks below. Rules that test aiOn() first rely on
    // this when they use the model afterwards without a check.
    const auto model = held();
    return model && liveOf(*model).aiEnabled();
}

bool LiveSummaryPanelModel::signedIn() const {
    const auto model = held();
    return model && accountOf(*model).isSignedIn();
}

bool LiveSummaryPanelModel::sampleMode() const {
    const auto model = held();
    return model && storeOf(*model).isSampleStore();
}

bool LiveSummaryPanelModel::updating() const {
    const auto model = held();
    return model && liveOf(*model).isUpdatingSummary();
}

namespace {

State stateOf(const std::shared_ptr<AppModel>& model) {
    // Without a model the state reads as off, which leads the rules below to their AI-off texts.
    return model ? liveOf(*model).summaryState() : State::off;
}

std::optional<Pause> pauseOf(const std::shared_ptr<AppModel>& model) {
    return model ? liveOf(*model).summaryPause() : std::nullopt;
}

}  // namespace

// The status line.

std::int64_t LiveSummaryPanelModel::intervalMinutes() const {
    const auto model = held();
    const auto seconds = model ? accountOf(*model).liveSummaryIntervalSeconds() : std::nullopt;
    // The same 5 minutes that cadence() shows as its first choice when the account gives no
    // interval.
    if (!seconds) return 5;
    // Keeps the text from saying "every 0 min". Above that the division drops the rest: 90 gives
    // 1, 600 gives 10.
    if (*seconds <= 59) return 1;
    return *seconds / 60;
}

// The first match wins, so the order is the rule: a missing sign-in, then the sample store's fixed
// texts or a real session's activity, then the plain text for the state.
std::string LiveSummaryPanelModel::statusText() const {
    const auto model = held();
    const State state = stateOf(model);
    if (aiOn() && !signedIn()) return "Not signed in";
    if (sampleMode()) {
        if (!aiOn()) return "AI off for this meeting";
        switch (state) {
            case State::ok:
                return "Updated 40s ago \u00b7 next update in ~5 min";
            case State::offline:
                return "Offline \u00b7 updates queued";
            case State::error:
                return "Update failed 12s ago";
            // Budget, waiting and off have no sample text and fall through to the shared switch
            // below.
            default:
                break;
        }
    } else {
        // A running update is named before a pause, and a pause is named only in the ok state;
        // with an error or offline the state's own text is more useful and is reached below.
        if (updating()) return "Updating\u2026";
        if (pauseOf(model) && aiOn() && state == State::ok)
            return "Paused \u00b7 the transcript keeps going";
        if (!aiOn()) return "AI off for this meeting";
    }
    switch (state) {
        case State::ok:
            return "Up to date \u00b7 updates every " + std::to_string(intervalMinutes()) + " min";
        case State::offline:
            return "Offline \u00b7 updates when you\u2019re back online";
        case State::off:
            return "AI off for this meeting";
        case State::error:
            return "Update failed";
        case State::budget:
            return "Paused \u00b7 budget reached";
        case State::waiting:
            return "Waiting for enough content";
    }
    return {};
}

// There is a countdown only for a known retry time in the error or offline state, with AI on,
// signed in and outside the sample store. Its having a value is also what keeps the tick running.
std::optional<std::string> LiveSummaryPanelModel::countdownText() const {
    const auto model = held();
    if (!model) return std::nullopt;
    const auto retryAt = liveOf(*model).summaryRetryAt();
    const State state = stateOf(model);
    if (!retryAt || !aiOn() || (state != State::error && state != State::offline) || !signedIn() ||
        sampleMode())
        return std::nullopt;
    const double now = environmentOf(*model).wallClock();
    const std::string prefix = state == State::offline ? "Offline" : "Update failed";
    // Once the retry time has passed, the maximum makes the difference 0 and the line stays at
    // "0:00". With the retry at 100 and the clock at 87.5, the remaining 12.5 reads "0:13".
    return prefix + " \u00b7 retrying in " + formatCountdown(std::max(*retryAt, now) - now);
}

QString LiveSummaryPanelModel::statusLine() const {
    // The countdown takes the place of the state's text whenever there is one.
    return QString::fromStdString(countdownText().value_or(statusText()));
}

QString LiveSummaryPanelModel::statusDot() const {
    const auto model = held();
    if (aiOn() && !signedIn()) return "warn";
    if (pauseOf(model)) return "warn";
    if (!aiOn()) return "t3";
    switch (stateOf(model)) {
        case State::error:
            return "danger";
        case State::off:
            return "t3";
        case State::ok:
            return "local";
        // Offline, budget and waiting.
        default:
            return "warn";
    }
}

// What fills the scrolling area.

bool LiveSummaryPanelModel::keepsLastSummary() const {
    const auto model = held();
    const State state = stateOf(model);
    // aiOn() has to stay in front: it is false without a model, so the summary is read only when
    // there is one.
    return aiOn() && (state == State::error || state == State::budget) &&
           !liveOf(*model).summary().empty();
}

// The ok and offline states give the outline even for an empty summary, which then has no rows.
// Error and budget keep the last summary only if it has sections and otherwise show the card, as
// waiting does.
LiveSummaryContent LiveSummaryPanelModel::content() const {
    const State state = stateOf(held());
    if (aiOn() && !signedIn()) return LiveSummaryContent::message;
    if (aiOn() && (state == State::ok || state == State::offline))
        return LiveSummaryContent::outline;
    if (keepsLastSummary()) return LiveSummaryContent::lastSummary;
    return LiveSummaryContent::message;
}

QString LiveSummaryPanelModel::contentName() const {
    switch (content()) {
        case LiveSummaryContent::outline:
            return "outline";
        case LiveSummaryContent::lastSummary:
            return "lastSummary";
        case LiveSummaryContent::message:
            return "message";
    }
    return {};
}

bool LiveSummaryPanelModel::showsOfflineBanner() const {
    return aiOn() && stateOf(held()) == State::offline;
}

// Both parts are escaped here, so callers pass plain text; failureNoteText hands in the session's
// error wording. The result has to be shown as rich text.
std::string LiveSummaryPanelModel::lead(const std::string& word, const std::string& rest) const {
    return "<b><font color=\"" + colourName(leadColor_) + "\">" + escaped(word) + "</font></b>" +
           escaped(rest);
}

QString LiveSummaryPanelModel::offlineBannerText() const {
    if (sampleMode())
        return QString::fromStdString(
            lead("Queued",
                 " \u00b7 2 updates will run when you\u2019re back online. Showing the last "
                 "summary from 12:58."));
    return QString::fromStdString(
        lead("Offline",
             " \u00b7 the summary updates when you\u2019re back online. Showing the last one."));
}

// Tied to the outline, so a pause adds no note above a message card or a last summary.
bool LiveSummaryPanelModel::showsPausedNote() const {
    return content() == LiveSummaryContent::outline && pauseOf(held()).has_value();
}

QString LiveSummaryPanelModel::pausedNoteText() const {
    const auto pause = pauseOf(held());
    // pausedNoteText can be read while showsPausedNote is false, so a missing pause gives an empty
    // text.
    if (!pause) return {};
    return QString::fromStdString(lead(
        "Paused", *pause == Pause::noNewText
                      ? " \u00b7 nothing new was said, so no summary was requested. Transcription "
                        "continues."
                      : " \u00b7 the last 3 updates added nothing new. Transcription continues."));
}

bool LiveSummaryPanelModel::failureIsBudget() const {
    return aiOn() && stateOf(held()) == State::budget;
}

QString LiveSummaryPanelModel::failureNoteText() const {
    // The budget comes first because it has a fixed wording; only a failed update quotes the
    // session's error, with a general sentence when there is none.
    if (failureIsBudget())
        return QString::fromStdString(
            lead("Paused", " \u00b7 monthly AI budget reached. Showing the last summary."));
    const auto model = held();
    const auto error = model ? liveOf(*model).summaryError() : std::nullopt;
    return QString::fromStdString(
        lead("Couldn\u2019t update", " \u00b7 " +
                                         error.value_or("The summary service didn\u2019t answer.") +
                                         " Showing the last summary."));
}

QString LiveSummaryPanelModel::failureButtonTitle() const {
    if (failureIsBudget()) return {};
    return updating() ? "Retrying\u2026" : "Retry";
}

// Dimmed to 0.7 where the summary shown may be behind the talk: offline, and when the last one is
// kept after an error or a budget stop.
double LiveSummaryPanelModel::sectionOpacity() const {
    switch (content()) {
        case LiveSummaryContent::outline:
            return showsOfflineBanner() ? 0.7 : 1;
        case LiveSummaryContent::lastSummary:
            return 0.7;
        case LiveSummaryContent::message:
            return 1;
    }
    return 1;
}

// Flattens the sections into one list, each header followed by its items. A section without items
// still gives its header, and a message card leaves the list empty.
std::vector<LiveSummaryRow> LiveSummaryPanelModel::makeRows() const {
    const auto model = held();
    std::vector<LiveSummaryRow> rows;
    if (!model || content() == LiveSummaryContent::message) return rows;
    for (const Model::LiveSummarySection& section : liveOf(*model).summary()) {
        LiveSummaryRow header;
        // The prefixes keep the two kinds apart: a section key "a" and an item id "a" become
        // "section:a" and "item:a", where the bare values would clash in one list.
        header.id = "section:" + section.key;
        header.header = true;
        header.icon = std::string(Model::rawValue(section.icon));
        header.title = section.title;
        rows.push_back(std::move(header));
        for (const Model::LiveSummaryItem& item : section.items) {
            LiveSummaryRow row;
            row.id = "item:" + item.id;
            row.itemID = item.id;
            row.text = item.text;
            if (item.ownerID) {
                const Model::Person owner = storeOf(*model).person(*item.ownerID);
                row.ownerName = owner.name;
                row.ownerInitials = owner.initials;
                row.ownerSlot = owner.slot;
                // Filled only for an item with an owner; without one it stays empty and `text`
                // holds the plain words. The pieces are escaped one by one because the tags
                // between them must survive.
                row.styled = "<b>" + escaped(owner.name) + "</b> \u2013 " + escaped(item.text);
                if (item.due)
                    row.styled += "<font color=\"" + colourName(dimColor_) + "\"> \u00b7 due " +
                                  escaped(*item.due) + "</font>";
            }
            row.citeTime = item.cite.time;
            row.isNew = item.isNew;
            row.edited = item.edited;
            row.pinned = item.pinned;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// The message card.

std::string LiveSummaryPanelModel::budgetText() const {
    const auto model = held();
    const auto usage = model ? accountOf(*model).usage() : std::nullopt;
    // Without usage there is neither a limit nor a reset time to name. Past this point a model is
    // certain, since the usage came from it.
    if (!usage)
        return sampleMode() ? "You\u2019ve used this week\u2019s tokens."
                            : "You\u2019ve used all your tokens.";
    const QTimeZone zone(QByteArray::fromStdString(environmentOf(*model).calendar.timeZone));
    // Seconds become whole milliseconds, so 12.5 gives 12500. A time zone id that Qt does not know
    // falls back to the system's zone.
    const QDateTime resets = QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::llround(usage->weeklyResetsAt * 1000)),
        zone.isValid() ? zone : QTimeZone::systemTimeZone());
    // The weekday is enough to name the moment, as the limit is a weekly one; the day is taken
    // after the conversion to the zone, which can shift it.
    const QString when = locale_.dayName(resets.date().dayOfWeek(), QLocale::LongFormat) + " " +
                         locale_.toString(resets.time(), QLocale::ShortFormat);
    return "You\u2019ve used all " + Model::CountFormat::compact(usage->weeklyLimit) +
           " tokens of this week\u2019s " + usage->planName + " plan. They come back " +
           when.toStdString() + ".";
}

// The message getters below each build the whole card to read one part, so this must stay free of
// side effects. The order of the cases decides which card wins, and cardAction has to follow it.
LiveSummaryMessage LiveSummaryPanelModel::messageContent() const {
    using Model::Icon;
    const auto model = held();
    const State state = stateOf(model);
    if (aiOn() && !signedIn()) {
        const auto error = accountOf(*model).lastError();
        return {Icon::key,
                "accentSoft",
                "accentText",
                "Sign in to use live summary",
                "Live summary runs on your Orvo account. Transcript text is sent only while AI is "
                "on; audio never leaves this computer.",
                "Sign in to Orvo",
                error.value_or("Or switch this meeting to AI off")};
    }
    // Also takes the case without a model, as aiOn() is false then. Every case after this one can
    // therefore use the model unchecked.
    if (!aiOn() || state == State::off)
        return {Icon::lock,
                "localSoft",
                "localText",
                "This meeting has AI off",
                "Live summary needs AI. Turning it on sends transcript text, never audio, to "
                "Orvo. Redaction rules apply.",
                "Turn on AI",
                sampleMode() ? "Uses your Orvo account \u00b7 about $0.02 per 10 min"
                : model && serviceOf(*model).noService
                    ? std::string(Model::AppModelService::noServiceText)
                    : "Uses your Orvo account"};
    if (state == State::budget)
        return {Icon::savings,
                "warnSoft",
                "warnText",
                "Out of tokens for this week",
                budgetText(),
                std::nullopt,
                "Transcription continues locally"};
    if (state == State::error) {
        // The session's own error text goes first and needs no line below the button; the general
        // wording after it adds the hint about the account.
        if (const auto error = liveOf(*model).summaryError())
            return {Icon::error,
                    "dangerSoft",
                    "danger",
                    "Couldn\u2019t update the summary",
                    *error + " Transcription is unaffected.",
                    "Retry",
                    std::nullopt};
        return {sampleMode() ? Icon::keyOff : Icon::error,
                "dangerSoft",
                "danger",
                "Couldn\u2019t update the summary",
                sampleMode() ? "Your provider rejected the API key (401). Transcription is "
                               "unaffected."
                             : "The summary service didn\u2019t answer. Transcription is "
                               "unaffected.",
                "Retry",
                "Or check your account in Settings \u203a AI"};
    }
    // A recording without speech models makes no transcript yet, so no
    // summary is coming either: the panel says what the live screen says.
    if (model && liveOf(*model).isAudioOnly())
        return {Icon::hourglassTop,
                "accentSoft",
                "accentText",
                std::string(Model::transcriptPendingTitle),
                std::string(Model::transcriptPendingBody),
                std::nullopt,
                std::nullopt};
    // What is left is mainly waiting. The ok and offline states would land here too, but content
    // shows the outline for them.
    return {Icon::hourglassTop,
            "accentSoft",
            "accentText",
            "Listening\u2026",
            "The first summary appears after about a minute of conversation.",
            std::nullopt,
            Model::formatShortClock(liveOf(*model).elapsedSeconds()) + " of transcript so far"};
}

QString LiveSummaryPanelModel::messageIcon() const {
    return QString::fromStdString(std::string(Model::rawValue(messageContent().icon)));
}
QString LiveSummaryPanelModel::messageBg() const {
    return QString::fromStdString(messageContent().bg);
}
QString LiveSummaryPanelModel::messageFg() const {
    return QString::fromStdString(messageContent().fg);
}
QString LiveSummaryPanelModel::messageTitle() const {
    return QString::fromStdString(messageContent().title);
}
QString LiveSummaryPanelModel::messageBody() const {
    return QString::fromStdString(messageContent().body);
}
QString LiveSummaryPanelModel::messageCta() const {
    // A card without a button gives "", as messageSub does for a missing line.
    return QString::fromStdString(messageContent().cta.value_or(""));
}
QString LiveSummaryPanelModel::messageSub() const {
    return QString::fromStdString(messageContent().sub.value_or(""));
}

bool LiveSummaryPanelModel::messageIsSignIn() const {
    // The same test as the first case of messageContent, so it holds exactly when that card is the
    // sign-in one.
    return aiOn() && !signedIn();
}

bool LiveSummaryPanelModel::messageCtaEnabled() const {
    const auto model = held();
    // Only the sign-in button is ever disabled, while a sign-in is under way. The account is read
    // only if messageIsSignIn() holds, which implies a model.
    return !(messageIsSignIn() &&
             accountOf(*model).state().kind == Model::AccountState::Kind::signingIn);
}

// The footer.

int LiveSummaryPanelModel::cadence() const {
    if (manualCadence_) return manualCadence;
    const auto model = held();
    const auto seconds = model ? accountOf(*model).liveSummaryIntervalSeconds() : std::nullopt;
    if (!seconds || *seconds < 451) return 0;
    if (*seconds < 901) return 1;
    return 2;
}

// Manual is a mark kept in this panel: it writes nothing to the account, whose interval stays as
// it was. Choice 1 clears the mark and writes 600. An index outside 0 to 3 changes nothing.
void LiveSummaryPanelModel::setCadence(int index) {
    if (index < 0 || index > manualCadence) return;
    const bool manual = index == manualCadence;
    // Compared before the member is overwritten; it tells whether the manual mark flips.
    const bool marked = manual != manualCadence_;
    manualCadence_ = manual;
    if (!manual) {
        if (const auto model = held())
            cadenceWrite_.emplace(accountOf(*model).setLiveSummaryInterval(
                cadenceSeconds[static_cast<std::size_t>(index)]));
    }
    // Going from one interval to another emits nothing here; that reaches the panel as a refresh
    // through the account's topics.
    if (marked) emit changed();
}

// Sums input and output tokens over the cloud log of the recorded meeting. Entries of 1200 in and
// 300 out, and of 900 in with no output count, make 2400. With no meeting or a total of 0, the
// text depends on whether AI is on.
std::string LiveSummaryPanelModel::usageCaptionText() const {
    if (sampleMode()) return aiOn() ? "4.2k tokens used" : "0 tok \u00b7 local";
    const auto model = held();
    const auto meetingID = model ? liveOf(*model).recordedMeetingID() : std::nullopt;
    std::int64_t total = 0;
    if (meetingID) {
        for (const Model::CloudRequestLog& entry : storeOf(*model).cloudLog(*meetingID)) {
            total += entry.inputTokens.value_or(0);
            total += entry.outputTokens.value_or(0);
        }
    }
    if (total != 0) return Model::CountFormat::compact(total) + " tokens used";
    return aiOn() ? "0 tok sent" : "0 tok \u00b7 local";
}

QString LiveSummaryPanelModel::usageCaption() const {
    return QString::fromStdString(usageCaptionText());
}

bool LiveSummaryPanelModel::showsHistory() const {
    // Judged by the panel's layout size given through setLayoutSize, so it reads false until that
    // width falls in xl.
    return sampleMode() && Model::sizeClass(layoutSize_.width()) == Model::SizeClass::xl;
}

double LiveSummaryPanelModel::historyHeight() const {
    // 46 percent of the height less 60, but at least 220: a height of 1000 gives 400, while 600
    // would give 216 and is raised to 220.
    return std::max(0.46 * layoutSize_.height() - 60, 220.0);
}

QList<LiveHistoryAnswer> LiveSummaryPanelModel::history() const {
    QList<LiveHistoryAnswer> answers;
    // The answers are sample data, so a real store gets an empty list.
    if (!sampleMode()) return answers;
    for (const Model::SampleData::HistoryAnswer& answer : Model::SampleData::answerHistory()) {
        LiveHistoryAnswer face{QString::fromStdString(answer.question),
                               QString::fromStdString(answer.at),
                               QString::fromStdString(answer.text),
                               {}};
        for (const std::string& cite : answer.cites)
            face.cites.push_back(QString::fromStdString(cite));
        answers.push_back(face);
    }
    return answers;
}

// Actions.

void LiveSummaryPanelModel::updateNow() {
    // The same request as the card's retry button.
    if (const auto model = held()) liveOf(*model).retrySummary();
}

// Has to branch as messageContent does, or the button would do something other than its title
// says: sign in first, then a retry while AI is on and the state is not off, and otherwise the
// request to turn AI on.
void LiveSummaryPanelModel::cardAction() {
    const auto model = held();
    if (!model) return;
    if (aiOn() && !signedIn()) {
        serviceOf(*model).noteSignInTrigger(OrvoAnalytics::AnalyticsEvent::SignInTrigger::aiPrompt);
        // Opens the sheet only; the card stays until the account reports a sign-in and refresh
        // runs.
        navigationOf(*model).openSheet(Model::SheetKind::of(Model::SheetKind::Kind::signIn));
    } else if (aiOn() && stateOf(model) != State::off) {
        liveOf(*model).retrySummary();
    } else {
        aiAccessOf(*model).requestAIChange(Model::AIAccessTarget{Model::AIAccessTarget::Live{}},
                                           "");
    }
}

// Takes the bare item id, not the prefixed row id. The item is looked up in the current summary,
// so a click on one that an update has since removed does nothing.
void LiveSummaryPanelModel::openCitation(const QString& itemID) {
    const auto model = held();
    if (!model) return;
    const std::string id = itemID.toStdString();
    for (const Model::LiveSummarySection& section : liveOf(*model).summary()) {
        for (const Model::LiveSummaryItem& item : section.items) {
            if (item.id == id) {
                playbackOf(*model).openCitation(item.cite, true);
                return;
            }
        }
    }
}

// The hovered item is held as an id, so it does not depend on the row's position when the list is
// rebuilt.
void LiveSummaryPanelModel::enterItem(const QString& itemID) {
    if (itemID == hoverItem_) return;
    hoverItem_ = itemID;
    emit hoverItemChanged();
}

void LiveSummaryPanelModel::leaveItem(const QString& itemID) {
    // Moving from one item to the next can report the new one's entry before the old one's
    // leaving. A late leave then names another item and must not clear the new hover. The empty
    // check avoids a signal when nothing was hovered.
    if (itemID != hoverItem_ || hoverItem_.isEmpty()) return;
    hoverItem_.clear();
    emit hoverItemChanged();
}

}  // namespace OrvoUI::Screens
