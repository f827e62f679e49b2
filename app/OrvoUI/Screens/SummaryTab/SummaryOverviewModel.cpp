/*
 * Builds the summary overview's cards from a meeting's Markdown and keeps the view state around
 * them: folds, the flash, copy marks and the entrance. refresh() gets sections and citations
 * through cache_, makes a face for each section and stores sections and faces together; the card
 * getters then ask Overview::cards for a layout and look the faces up by id. Timed effects are
 * coroutines that hold a QPointer and remember the epoch, and they check both after a wait before
 * they touch state. reset() stops them and raises the epoch, so a task from one showing changes
 * nothing in the next.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryOverviewModel.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/InlineMarkdown.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Error/Error.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Screens {
namespace {

using Model::AppModel;
using Model::SummaryOutline::Item;
using Model::SummaryOutline::Section;
using Model::SummaryOutline::Theme;
namespace Overview = Model::SummaryOverview;

constexpr double flashSeconds = 1.1;
constexpr double copiedSeconds = 1.2;
constexpr double statsDelay = 0.12;
constexpr double entranceStepSeconds = 0.07;
// The last step comes at 8 × 0.07 = 0.56 s. setStaticMotion() jumps straight to this value, so
// changing it moves both the animated and the still end state.
constexpr int lastEntranceStep = 8;
constexpr int chipLimit = 4;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString plain(std::string_view markdown) {
    return qs(Model::InlineMarkdown::plainText(markdown));
}

QString themeName(Theme theme) {
    switch (theme) {
        case Theme::overview:
            return QStringLiteral("overview");
        case Theme::decisions:
            return QStringLiteral("decisions");
        case Theme::actions:
            return QStringLiteral("actions");
        case Theme::risks:
            return QStringLiteral("risks");
        case Theme::requirements:
            return QStringLiteral("requirements");
        // Leaves the switch for the shared return, which also catches a value outside the
        // enumerators. Without a default label the compiler can warn about a new theme that has no
        // case.
        case Theme::other:
            break;
    }
    return QStringLiteral("other");
}

QString kindName(Item::Kind kind) {
    switch (kind) {
        case Item::Kind::bullet:
            return QStringLiteral("bullet");
        case Item::Kind::numbered:
            return QStringLiteral("numbered");
        case Item::Kind::paragraph:
            break;
    }
    return QStringLiteral("paragraph");
}

QString iconName(Model::Icon icon) {
    return qs(std::string(Model::rawValue(icon)));
}

}  // namespace

QString OverviewTintFace::icon() const {
    return iconName(value_.icon);
}

QString OverviewStatFace::icon() const {
    return iconName(value_.icon);
}

SummaryOverviewModel::SummaryOverviewModel(QObject* parent)
    : App::Presenter(parent), clipboard_(DesignSystem::systemClipboard()) {}

SummaryOverviewModel::SummaryOverviewModel(const std::shared_ptr<AppModel>& model, QObject* parent)
    : SummaryOverviewModel(parent) {
    follow(model);
}

SummaryOverviewModel::~SummaryOverviewModel() {
    // Ends the waits still running; their coroutines hold only a QPointer and do not keep this
    // object alive.
    tasks_.request_stop();
}

// Switching meetings rebuilds the sections only. Folds, copy marks and the entrance stay as they
// are until reset() clears them.
void SummaryOverviewModel::setMeetingID(const QString& meetingID) {
    if (meetingID == meetingID_) return;
    meetingID_ = meetingID;
    emit meetingIDChanged();
    refresh();
}

void SummaryOverviewModel::setStaticMotion(bool on) {
    if (on == staticMotion_) return;
    staticMotion_ = on;
    emit staticMotionChanged();
    // Turning it on jumps to the end of the entrance; turning it off hides nothing again. An
    // entrance() already running then finds the stats shown and the step at 8, so it has nothing
    // left to emit.
    if (on) {
        if (!statsShown_) {
            statsShown_ = true;
            emit statsShownChanged();
        }
        if (entranceStep_ != lastEntranceStep) {
            entranceStep_ = lastEntranceStep;
            emit entranceStepChanged();
        }
    }
}

void SummaryOverviewModel::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

// A new size class only regroups the cards, so it emits layoutChanged and skips the rebuild. A
// store change does call refresh(), because the citations are read from the store.
App::Presenter::TopicTable SummaryOverviewModel::topics() {
    return {
        on({Model::AppModelSummaryTranslationTopic::summaryDocuments},
           &SummaryOverviewModel::refresh),
        on({Model::AppModelLayoutTopic::sizeClass}, &SummaryOverviewModel::layoutChanged),
        onAny<Model::MeetingStore>(&SummaryOverviewModel::refresh),
    };
}

void SummaryOverviewModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
    startEntrance();
}

Model::SizeClass SummaryOverviewModel::sizeClass() const {
    const auto model = held();
    return model ? layoutOf(*model).sizeClass.get() : Model::SizeClass::m;
}

void SummaryOverviewModel::refresh() {
    const auto model = held();
    const std::string meeting = meetingID_.toStdString();
    const std::string markdown =
        model && !meeting.empty() ? summaryTranslationOf(*model).summaryMarkdown(meeting) : "";
    const auto& sections = cache_.sections(markdown);
    // The index is passed as a callable, so the store's summary is read only if the cache calls
    // it.
    const auto& cites = cache_.citations([&] {
        return model && !meeting.empty() ? Overview::CitationIndex(storeOf(*model).summary(meeting))
                                         : Overview::CitationIndex();
    });
    QList<OverviewSectionFace> values;
    std::map<int, OverviewSectionFace> byID;
    for (const auto& section : sections) {
        OverviewSectionFace value = sectionValue(section, cites);
        byID[section.id] = value;
        values.push_back(value);
    }
    // Faces can differ while the sections are equal, for example when the same text gets other
    // citations, so both are compared. When both match, no signal goes out and the cards are left
    // alone.
    if (values == sectionValues_ && sections == current_) return;
    // The sections and both face stores are replaced before the first signal: values() looks faces
    // up by the ids in current_, and a directly connected slot reads them at once.
    current_ = sections;
    sectionValues_ = std::move(values);
    valueByID_ = std::move(byID);
    emit sectionsChanged();
    emit layoutChanged();
    // folded_ has not changed, but allFolded() is worked out from the sections too.
    emit foldedChanged();
}

// The face is made without its place: order stays 0 here, and values() or lead() sets it on a
// copy, so a new layout needs no new faces.
OverviewSectionFace SummaryOverviewModel::sectionValue(const Section& section,
                                                       const Overview::CitationIndex& cites) const {
    const Theme theme = Model::SummaryOutline::theme(section.title);
    QList<OverviewItemFace> items;
    for (const auto& item : section.items) {
        QList<OverviewChipFace> chips;
        const auto& found = cites.citations(section.title, item);
        // Citations past the fourth are dropped: six found give four chips, and none gives an
        // empty list.
        for (std::size_t i = 0; i < found.size() && i < chipLimit; ++i) {
            chips.push_back(
                OverviewChipFace(qs(found[i].lineID), qs(found[i].time), qs(found[i].meetingID)));
        }
        const auto headline = item.headline();
        const auto due = item.due();
        // The chips and the row's name draw no marks: they show the text
        // the Markdown stands for, not its escapes and references.
        OverviewItemFace::Texts texts{
            .kind = kindName(item.kind),
            .number = QString::number(item.number),
            .owner = item.owner ? plain(*item.owner) : QString(),
            .text = qs(item.text),
            .plainText = plain(item.text),
            .task = qs(item.task()),
            .due = due ? plain(*due) : QString(),
            .headlineFirst = headline ? qs(headline->first) : QString(),
            .headlineRest = headline ? qs(headline->rest) : QString(),
        };
        // An action line needs both the actions theme and a list kind, so a paragraph under an
        // actions title stays ordinary text. The task text is filled in for either.
        items.push_back(OverviewItemFace(
            item.id, std::move(texts),
            theme == Theme::actions && item.kind != Item::Kind::paragraph, std::move(chips)));
    }
    QStringList diagrams;
    for (const auto& source : section.diagrams) diagrams.push_back(qs(source));
    return OverviewSectionFace(section.id, plain(section.title), themeName(theme),
                               OverviewTintFace(Overview::tint(theme)), std::move(items),
                               std::move(diagrams));
}

// Each order is asked for against the whole of current_, not the list passed in, so cards split
// over two columns still share one entrance sequence. placed() returns a copy, which leaves the
// stored face untouched, and a section without a stored face is skipped.
QList<OverviewSectionFace> SummaryOverviewModel::values(
    const std::vector<Section>& sections) const {
    QList<OverviewSectionFace> list;
    for (const auto& section : sections) {
        if (const auto found = valueByID_.find(section.id); found != valueByID_.end()) {
            list.push_back(found->second.placed(Overview::order(section, current_)));
        }
    }
    return list;
}

QList<OverviewStatFace> SummaryOverviewModel::stats() const {
    QList<OverviewStatFace> list;
    for (const auto& stat : Overview::stats(current_)) list.push_back(OverviewStatFace(stat));
    return list;
}

// Gives a list of one card or none. placed(0) overrides the order from values(), so the lead card
// belongs to the first step of the entrance.
QList<OverviewSectionFace> SummaryOverviewModel::lead() const {
    const auto layout = Overview::cards(current_, sizeClass());
    if (!layout.lead) return {};
    const QList<OverviewSectionFace> one = values({*layout.lead});
    if (one.isEmpty()) return {};
    return {one.front().placed(0)};
}

// The card list, not the hook of the same name that takes a model. Like the other card getters it
// works the layout out afresh, so it needs no stored layout to be kept in step with the size
// class.
QList<OverviewSectionFace> SummaryOverviewModel::following() const {
    return values(Overview::cards(current_, sizeClass()).following);
}

QList<OverviewSectionFace> SummaryOverviewModel::left() const {
    return values(Overview::cards(current_, sizeClass()).left);
}

QList<OverviewSectionFace> SummaryOverviewModel::right() const {
    return values(Overview::cards(current_, sizeClass()).right);
}

bool SummaryOverviewModel::twoColumns() const {
    return Overview::cards(current_, sizeClass()).twoColumns;
}

bool SummaryOverviewModel::opensInspector() const {
    return Overview::opensInspector(sizeClass());
}

QList<int> SummaryOverviewModel::folded() const {
    return QList<int>(folded_.begin(), folded_.end());
}

bool SummaryOverviewModel::allFolded() const {
    return Overview::allFolded(folded_, current_);
}

QStringList SummaryOverviewModel::copied() const {
    QStringList keys;
    for (const auto& key : copied_) keys.push_back(key);
    return keys;
}

// toggle(), toggleAll(), jump() and reset() all write the folds through here, so an unchanged set
// emits nothing, as when jumping to a section that is already open.
void SummaryOverviewModel::setFolded(std::set<int> folded) {
    if (folded == folded_) return;
    folded_ = std::move(folded);
    emit foldedChanged();
}

void SummaryOverviewModel::toggle(int sectionID) {
    std::set<int> next = folded_;
    // erase() returns how many ids it removed, which decides the direction: with {2, 5}, toggling
    // 5 gives {2} and toggling 7 gives {2, 5, 7}.
    if (!next.erase(sectionID)) next.insert(sectionID);
    setFolded(std::move(next));
}

void SummaryOverviewModel::toggleAll() {
    setFolded(Overview::toggledAll(folded_, current_));
}

// Unfolds the section before marking it, so the flash falls on an open card. The mark is taken
// back by clearFlash() after 1.1 s.
void SummaryOverviewModel::jump(int sectionID) {
    std::set<int> next = folded_;
    next.erase(sectionID);
    setFolded(std::move(next));
    if (flashed_ != sectionID) {
        flashed_ = sectionID;
        emit flashedChanged();
    }
    const auto model = held();
    if (!model) return;
    OrvoRuntime::spawn(clearFlash(QPointer<SummaryOverviewModel>(this),
                                  environmentOf(*model).executor, sectionID, tasks_.get_token()),
                       "summary-overview-flash");
}

void SummaryOverviewModel::openCitation(const QString& lineID, const QString& time,
                                        const QString& meetingID) {
    const auto model = held();
    if (!model) return;
    summariesOf(*model).showSources(false);
    layoutOf(*model).showSummaryTranscript(true);
    // A chip for the meeting on screen carries an empty meeting id, so this model's own id is
    // passed along with the citation.
    const Model::Citation citation = Overview::inMeeting(
        Model::Citation(lineID.toStdString(), time.toStdString(), meetingID.toStdString()),
        meetingID_.toStdString());
    playbackOf(*model).openCitation(citation, opensInspector());
}

void SummaryOverviewModel::copy(int sectionID, int itemID, const QString& text) {
    // The item is stored as inline Markdown; the clipboard gets the text the
    // row shows, as selecting it would copy, not its marks and escapes.
    if (clipboard_) clipboard_->setPlainText(plain(text.toStdString()));
    // Section 3, item 7 gives "3:7". The colon keeps pairs apart that would otherwise read alike:
    // 1 and 12 against 11 and 2 would both be "112".
    const QString key = QString::number(sectionID) + QLatin1Char(':') + QString::number(itemID);
    if (copied_.insert(key).second) emit copiedChanged();
    const auto model = held();
    if (!model) return;
    OrvoRuntime::spawn(clearCopied(QPointer<SummaryOverviewModel>(this),
                                   environmentOf(*model).executor, key, tasks_.get_token()),
                       "summary-overview-copied");
}

void SummaryOverviewModel::reset() {
    tasks_.request_stop();
    // A stop_source cannot be rearmed once stopped; without a new one, every later task would
    // start with a token already stopped.
    tasks_ = std::stop_source();
    // A cancelled wait runs on past its catch, so the stop alone does not keep a coroutine from
    // writing. The epoch does: one that remembered 4 finds 5 and returns.
    ++epoch_;
    if (entered_) {
        entered_ = false;
        emit enteredChanged();
    }
    entranceStarted_ = false;
    // This does not hide what static motion had shown; the blocks for statsShown_ and
    // entranceStep_ below do.
    setStaticMotion(false);
    setFolded({});
    if (flashed_ != -1) {
        flashed_ = -1;
        emit flashedChanged();
    }
    if (statsShown_) {
        statsShown_ = false;
        emit statsShownChanged();
    }
    // -1 lies below step 0, so the next entrance() emits for its first step as well.
    if (entranceStep_ != -1) {
        entranceStep_ = -1;
        emit entranceStepChanged();
    }
    if (!copied_.empty()) {
        copied_.clear();
        emit copiedChanged();
    }
}

void SummaryOverviewModel::setEntered(bool entered) {
    // Leaving resets even if the view had not entered, while entering a second time does nothing.
    if (!entered) return reset();
    if (entered_) return;
    entered_ = true;
    emit enteredChanged();
    startEntrance();
}

void SummaryOverviewModel::startEntrance() {
    const auto model = held();
    // The model and the entry can come in either order, so following() and setEntered() both call
    // this and the later one gets through. The flag then holds back further entrances until
    // reset() clears it.
    if (entranceStarted_ || !model || !entered_) return;
    entranceStarted_ = true;
    // Static motion has already set both values to their end, so no task is needed.
    if (staticMotion_) return;
    OrvoRuntime::spawn(entrance(QPointer<SummaryOverviewModel>(this),
                                environmentOf(*model).executor, tasks_.get_token()),
                       "summary-overview-entrance");
}

// A cancelled wait counts as finished, so nothing is left half shown.
QCoro::Task<void> SummaryOverviewModel::clearFlash(QPointer<SummaryOverviewModel> self,
                                                   OrvoRuntime::MainExecutor& executor,
                                                   int sectionID, std::stop_token stop) {
    const int epoch = self ? self->epoch_ : 0;
    try {
        co_await executor.sleep(flashSeconds, stop);
    } catch (const platform::CancellationError&) {
    }
    // Another jump may have moved the flash during the wait: if section 5 has replaced section 3,
    // the timer for 3 leaves 5 lit.
    if (!self || self->epoch_ != epoch || self->flashed_ != sectionID) co_return;
    self->flashed_ = -1;
    emit self->flashedChanged();
}

// The key and the token are taken by value because the coroutine outlives the call that made them.
// The executor is a reference and has to live until the wait ends.
QCoro::Task<void> SummaryOverviewModel::clearCopied(QPointer<SummaryOverviewModel> self,
                                                    OrvoRuntime::MainExecutor& executor,
                                                    QString key, std::stop_token stop) {
    const int epoch = self ? self->epoch_ : 0;
    try {
        co_await executor.sleep(copiedSeconds, stop);
    } catch (const platform::CancellationError&) {
    }
    // erase() comes after the pointer and epoch checks and tells whether the key was still marked.
    // Copying one item at 0 s and 0.5 s starts two timers: the first clears the mark at 1.2 s, and
    // the second finds it gone and emits nothing.
    if (!self || self->epoch_ != epoch || !self->copied_.erase(key)) co_return;
    emit self->copiedChanged();
}

QCoro::Task<void> SummaryOverviewModel::entrance(QPointer<SummaryOverviewModel> self,
                                                 OrvoRuntime::MainExecutor& executor,
                                                 std::stop_token stop) {
    // Cards at order 0 come in at once, the rest one step of 70 ms apart,
    // and the counts roll up after 0.12 s.
    const int epoch = self ? self->epoch_ : 0;
    // Adds up the planned waits and reads no clock, so a sleep that ends late pushes the later
    // steps back.
    double elapsed = 0;
    for (int step = 0; step <= lastEntranceStep; ++step) {
        const double at = step * entranceStepSeconds;
        // True at step 2, the first step at or past 0.12 s. With elapsed at 0.07 it sleeps 0.05 s,
        // shows the stats, then sleeps the remaining 0.02 s to reach 0.14 s. elapsed is 0.12 from
        // then on, so the stats get no second turn.
        const bool statsFirst = elapsed < statsDelay && at >= statsDelay;
        if (statsFirst) {
            try {
                co_await executor.sleep(statsDelay - elapsed, stop);
            } catch (const platform::CancellationError&) {
            }
            elapsed = statsDelay;
            if (!self || self->epoch_ != epoch) co_return;
            if (!self->statsShown_) {
                self->statsShown_ = true;
                emit self->statsShownChanged();
            }
        }
        // Step 0 has at and elapsed both 0, so it skips the sleep and its cards come in at once.
        if (at > elapsed) {
            try {
                co_await executor.sleep(at - elapsed, stop);
            } catch (const platform::CancellationError&) {
            }
            elapsed = at;
        }
        if (!self || self->epoch_ != epoch) co_return;
        // The step only rises here, so a jump to 8 by setStaticMotion() is not undone by a step
        // still to come.
        if (self->entranceStep_ < step) {
            self->entranceStep_ = step;
            emit self->entranceStepChanged();
        }
    }
}

}  // namespace OrvoUI::Screens
