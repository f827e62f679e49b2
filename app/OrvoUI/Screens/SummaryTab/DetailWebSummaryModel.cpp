/*
 * Turns the state of one meeting's page summary into a snapshot that the QML properties and the
 * embedded page host both draw from. Subscribed changes land in refresh(), which builds a fresh
 * snapshot with read(), compares it with the last and, on a difference, signals and pushes content
 * to the host. Events in the page come back through callbacks() into this class's own actions.
 * Many actions change the application model and let its notification bring the result back; the
 * meeting, the picked part and the editing flag are kept here, so the code that sets them must
 * refresh or push itself.
 */
#include "OrvoUI/Screens/SummaryTab/DetailWebSummaryModel.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Model/WebSummary.h"
#include "OrvoUI/Screens/Player/PlayerContext.h"
#include "OrvoUI/Screens/WebSummary/WebSummaryHost.h"

#include "OrvoRuntime/MainExecutor.h"

#include "Log/Log.h"
#include "Text/Text.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <utility>

namespace OrvoUI::Screens {

using Model::AppModel;
using Model::WebSummaryLayout;

namespace {

const platform::Logger& webSummaryLogger() {
    static const platform::Logger& instance = platform::appLogger("webSummary");
    return instance;
}

QVariantMap textMap(const std::map<std::string, std::string>& values) {
    QVariantMap out;
    for (const auto& [key, value] : values) {
        out.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    return out;
}

std::optional<WebSummaryLayout> layoutOfIndex(int index) {
    // QML hands over a plain int, so the range is checked before the cast: -1 gives nullopt, 0
    // passes, and a value above `free` is refused. `free` has to stay the highest enumerator, or a
    // layout placed after it could not be chosen.
    if (index < 0 || index > static_cast<int>(WebSummaryLayout::free)) return std::nullopt;
    return static_cast<WebSummaryLayout>(index);
}

// The part composer stays while the meeting's rewrite is still awaited, by
// this call or another one.
QCoro::Task<void> rewriteThenClose(QPointer<DetailWebSummaryModel> self,
                                   std::weak_ptr<AppModel> weakModel, std::string meetingID,
                                   std::string html, std::string instruction) {
    // The strong reference lives as long as this block, so the model stays alive across the await.
    // It is dropped before the check below, which locks again because the model, like the
    // presenter, may have gone by then.
    if (const auto model = weakModel.lock()) {
        co_await summariesOf(*model).editWebSelection(meetingID, std::move(html),
                                                      std::move(instruction));
    }
    const auto model = weakModel.lock();
    if (!self || !model || summariesOf(*model).webPartBusy.get().count(meetingID)) co_return;
    self->cancelPart();
}

}  // namespace

DetailWebSummaryModel::DetailWebSummaryModel(QObject* parent) : App::Presenter(parent) {}

// The picked part belongs to the former meeting's page, so it is dropped before refresh() reads
// hasPart. meetingIDChanged is emitted while shown_ still describes the former meeting; the
// summary properties follow with `changed`.
void DetailWebSummaryModel::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == meetingID_) return;
    meetingID_ = id;
    part_.reset();
    emit meetingIDChanged();
    refresh();
}

void DetailWebSummaryModel::setInspectorVisible(bool visible) {
    if (visible == inspectorVisible_) return;
    inspectorVisible_ = visible;
    emit inspectorVisibleChanged();
}

// editing_ is not part of the snapshot, so refresh() would find no difference; the push is what
// gives the host the new flag and adds or withdraws its onEdit callback.
void DetailWebSummaryModel::setEditing(bool editing) {
    if (editing == editing_) return;
    editing_ = editing;
    emit editingChanged();
    push();
}

App::Presenter::TopicTable DetailWebSummaryModel::topics() {
    return {
        onAny<AppModel>(&DetailWebSummaryModel::refresh),
        onAny<Model::MeetingStore>(&DetailWebSummaryModel::refresh),
        // A load that finds the audio unreadable changes what a meeting
        // waiting for its transcript may promise.
        on({Model::MeetingPlayer::Topic::failure}, &DetailWebSummaryModel::refresh),
    };
}

void DetailWebSummaryModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
}

void DetailWebSummaryModel::refresh() {
    Shown next = read();
    // Another layout's page has other parts.
    if (part_ && next.layout != shown_.layout) {
        // The first read was made with the part still set, so its pieces counted one. Going from
        // report to free with a part picked reads twice: once to learn the new layout, once more
        // to get the pieces for a page with no part.
        part_.reset();
        next = read();
    }
    if (next == shown_) return;
    // Stored before the signal, so a handler that reads the properties gets the new values.
    shown_ = std::move(next);
    emit changed();
    push();
}

// Builds the snapshot from nothing and changes no member, so refresh() can call it twice. Without
// a model or a meeting the defaults come back: report layout, no lines, no page.
DetailWebSummaryModel::Shown DetailWebSummaryModel::read() const {
    Shown next;
    const auto model = held();
    if (!model || meetingID_.empty()) return next;
    const Model::MeetingStore& store = storeOf(*model);

    next.layout = summariesOf(*model).webLayout(meetingID_);
    next.aiAllowed = store.isAIAllowed(meetingID_);
    const std::vector<Model::TranscriptLine> lines = store.transcript(meetingID_);
    next.lineCount = static_cast<int>(lines.size());
    if (lines.empty()) {
        if (const auto fraction = Model::waitingTranscriptFraction(
                recordingOf(*model).transcriptProgress.get(), meetingID_)) {
            const PlayerContext player{model, meetingID_};
            next.wait = SummaryMakingRules::transcriptWait(*fraction, player.audioLoss(),
                                                           player.eachTrackLost());
        }
    }
    // Looked up under the layout read above, so a meeting with a report page but `free` chosen can
    // have no page here; labels, quotes and facts then stay empty.
    next.page = store.webSummary(meetingID_, next.layout);
    const auto& jobs = summariesOf(*model).summaryJobs.get();
    const auto job = jobs.find(meetingID_);
    const bool hasJob = job != jobs.end();
    next.generating = hasJob && job->second.isGenerating();
    next.partBusy = summariesOf(*model).webPartBusy.get().count(meetingID_) > 0;
    next.showCitations = summariesOf(*model).showWebCitations.get();
    for (const Model::TranscriptLine& line : lines) next.lineIDs.push_back(line.id);
    if (next.page) {
        next.labels = WebSummaryRules::labels(*next.page, lines);
        next.quotes = WebSummaryRules::quotes(
            *next.page, lines, [&](const std::string& id) { return store.person(id).name; });
        next.facts = WebSummaryRules::facts(*next.page, lines, store.meeting(meetingID_),
                                            [&](const std::string& id) {
                                                const Model::Person person = store.person(id);
                                                return std::pair{person.name, person.slot};
                                            });
    }
    const std::vector<WebSummaryLayout> made = store.webSummaryLayouts(meetingID_);
    next.entries = WebSummaryRules::layoutEntries(next.layout, made);
    // Runs after page, generating and aiAllowed are set, since it decides from them. rewriteHere
    // compares the request with this meeting's id, so a rewrite opened for another meeting does
    // not count here.
    next.pieces = WebSummaryRules::pieces(
        {.hasPage = next.page.has_value(),
         .hasJob = hasJob,
         .generating = next.generating,
         .aiAllowed = next.aiAllowed,
         .rewriteHere = summariesOf(*model).webRewriteRequest.get() == meetingID_,
         .hasPart = part_.has_value()});
    next.bar = WebSummaryRules::bar(summariesOf(*model).summaryStyle(meetingID_),
                                    WebSummaryRules::isMade(next.layout, made), next.aiAllowed,
                                    next.generating);
    return next;
}

QString DetailWebSummaryModel::layoutRaw() const {
    return QString::fromUtf8(std::string(platform::rawValue(shown_.layout)).c_str());
}

QString DetailWebSummaryModel::layoutLabel() const {
    return QString::fromUtf8(std::string(Model::label(shown_.layout)).c_str());
}

QString DetailWebSummaryModel::pageHTML() const {
    return shown_.page ? QString::fromStdString(shown_.page->html) : QString();
}

QString DetailWebSummaryModel::partPreview() const {
    return part_ ? QString::fromStdString(part_->preview) : QString();
}

QStringList DetailWebSummaryModel::allowedLines() const {
    QStringList out;
    for (const std::string& id : shown_.lineIDs) out.push_back(QString::fromStdString(id));
    return out;
}

QVariantMap DetailWebSummaryModel::citationLabels() const {
    return textMap(shown_.labels);
}

QVariantMap DetailWebSummaryModel::quotes() const {
    return textMap(shown_.quotes);
}

QString WebLayoutEntryFace::raw() const {
    return QString::fromUtf8(std::string(platform::rawValue(value_.layout)).c_str());
}

QList<WebLayoutEntryFace> DetailWebSummaryModel::layoutEntries() const {
    return {shown_.entries.begin(), shown_.entries.end()};
}

WebSummaryCoordinator::Inputs DetailWebSummaryModel::inputs() const {
    WebSummaryCoordinator::Inputs in;
    if (shown_.page) in.summary = *shown_.page;
    in.allowedLines = {shown_.lineIDs.begin(), shown_.lineIDs.end()};
    in.citationLabels = shown_.labels;
    in.editing = editing_;
    in.quotes = shown_.quotes;
    in.facts = shown_.facts;
    in.showCitations = shown_.showCitations;
    in.partEditing = shown_.pieces.partEditing;
    return in;
}

// The host may keep these after the presenter is gone, so each holds a QPointer and does nothing
// once it is null. onEdit is set only while editing, which is why a change of that flag has to
// hand the callbacks over again.
WebSummaryCoordinator::Callbacks DetailWebSummaryModel::callbacks() {
    const QPointer<DetailWebSummaryModel> self(this);
    WebSummaryCoordinator::Callbacks out;
    out.onToggleCitations = [self] {
        if (self) self->toggleCitations();
    };
    out.onPart = [self](const std::optional<SelectedPart>& part) {
        if (self) self->pick(part);
    };
    out.onCitation = [self](const std::string& line) {
        if (self) self->openLine(QString::fromStdString(line));
    };
    if (editing_) {
        out.onEdit = [self](const std::string& html) {
            if (self) self->saveEdit(QString::fromStdString(html));
        };
    }
    return out;
}

// With no page nothing is sent, and the host keeps what it was last given.
void DetailWebSummaryModel::push() {
    if (host_ && shown_.page) host_->setContent(inputs(), callbacks());
}

void DetailWebSummaryModel::attach(WebSummaryHost* host) {
    host_ = host;
    push();
}

void DetailWebSummaryModel::attachPage(QObject* page, MermaidRenderers* renderers) {
    if (!page) return attach(nullptr);
    // The property is looked for first because setProperty on an undeclared name would add a
    // dynamic property to the page object.
    if (page->metaObject()->indexOfProperty("web") >= 0) {
        page->setProperty("web", QVariant::fromValue(this));
    }
    auto* host = page->property("host").value<WebSummaryHost*>();
    if (host && renderers) {
        // Set before attach(), whose push may already need renderers for the first content. The
        // factory can outlive the renderers, so it holds them by QPointer and returns an empty
        // pointer once they are gone.
        host->setRendererFactory([held = QPointer<MermaidRenderers>(renderers)] {
            return held ? held->make() : std::shared_ptr<MermaidRenderer>();
        });
    }
    attach(host);
}

// None is ignored rather than clearing the part; cancelPart() does that. An open page rewrite is
// closed first, whichever meeting it was opened for, so the page's composer gives way to the
// part's.
void DetailWebSummaryModel::pick(const std::optional<SelectedPart>& part) {
    const auto model = held();
    if (!part || !model) return;
    if (summariesOf(*model).webRewriteRequest.get())
        summariesOf(*model).openWebRewrite(std::nullopt);
    part_ = part;
    refresh();
}

void DetailWebSummaryModel::pickPart(const QVariant& part) {
    // QML null and undefined both end here. In a map, a missing field becomes an empty string, so
    // html alone picks a part with an empty preview.
    if (part.isNull() || !part.isValid()) return pick(std::nullopt);
    const QVariantMap fields = part.toMap();
    pick(SelectedPart{.html = fields.value(QStringLiteral("html")).toString().toStdString(),
                      .preview = fields.value(QStringLiteral("preview")).toString().toStdString()});
}

void DetailWebSummaryModel::cancelPart() {
    // Called with no part it sends no signal, so rewriteThenClose() may call it after the user has
    // already cancelled.
    if (!part_) return;
    part_.reset();
    refresh();
}

void DetailWebSummaryModel::rewritePart(const QString& instruction) {
    const auto model = held();
    if (!model || !part_) return;
    // The coroutine gets its own copies of the meeting id, html and instruction, and weak
    // references to presenter and model, so picking another part or leaving the view does not
    // change what is being rewritten.
    OrvoRuntime::spawn(
        rewriteThenClose(this, model, meetingID_, part_->html, instruction.toStdString()),
        "page part rewrite");
}

void DetailWebSummaryModel::cancelPageRewrite() {
    const auto model = held();
    if (!model || !summariesOf(*model).webRewriteRequest.get()) return;
    summariesOf(*model).openWebRewrite(std::nullopt);
}

void DetailWebSummaryModel::rewritePage(const QString& instruction) {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    if (summariesOf(*model).webRewriteRequest.get())
        summariesOf(*model).openWebRewrite(std::nullopt);
    // Ends editing before the new page is requested: onEdit is withdrawn and saveEdit() refuses,
    // so a late edit of the old page is not stored over the new one.
    setEditing(false);
    const std::string trimmed(platform::text::trimmedWhiteSpace(instruction.toStdString()));
    OrvoRuntime::spawn(summariesOf(*model).generateWebSummary(meetingID_, trimmed), "summary page");
}

void DetailWebSummaryModel::make() {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    setEditing(false);
    OrvoRuntime::spawn(summariesOf(*model).generateWebSummary(meetingID_, ""), "summary page");
}

void DetailWebSummaryModel::reviewAccess() {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    aiAccessOf(*model).requestAIChange(
        Model::AIAccessTarget{Model::AIAccessTarget::Meeting{meetingID_}}, "");
}

void DetailWebSummaryModel::openLine(const QString& lineID) {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    // Read from the store and not from shown_, which keeps ids but no times. findLine() returns a
    // pointer that is used after the call, so `lines` has to live until the citation is built.
    const std::vector<Model::TranscriptLine> lines = storeOf(*model).transcript(meetingID_);
    const Model::TranscriptLine* line = WebSummaryRules::findLine(lines, lineID.toStdString());
    if (!line) return;
    playbackOf(*model).openCitation(Model::Citation(line->id, line->shortTime(), meetingID_),
                                    inspectorVisible_);
}

void DetailWebSummaryModel::saveEdit(const QString& html) {
    const auto model = held();
    if (!model || meetingID_.empty() || !editing_) return;
    try {
        // Saved under the layout of the snapshot on show, not one asked anew from the model. The
        // two catches together keep a failure from leaving through the page's callback.
        storeOf(*model).saveWebSummaryHTML(html.toStdString(), meetingID_, shown_.layout);
    } catch (const std::exception& error) {
        // The page still shows the edit, and its next edit carries it again.
        webSummaryLogger().error("page edit not saved: {}", error.what());
        toastsOf(*model).showFailureToast(std::string(saveFailedToast));
    } catch (...) {
        webSummaryLogger().error("page edit not saved");
        toastsOf(*model).showFailureToast(std::string(saveFailedToast));
    }
}

void DetailWebSummaryModel::toggleCitations() {
    if (const auto model = held()) {
        // Flips the model's own value and not shown_; the new state comes back through refresh().
        summariesOf(*model).showCitations(!summariesOf(*model).showWebCitations.get());
    }
}

void DetailWebSummaryModel::chooseStyle(int segment) {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    const Model::SummaryStyle style =
        segment == 0 ? Model::SummaryStyle::web : Model::SummaryStyle::text;
    summariesOf(*model).chooseSummaryStyle(meetingID_, style);
}

void DetailWebSummaryModel::chooseLayout(int index) {
    const auto model = held();
    const std::optional<WebSummaryLayout> layout = layoutOfIndex(index);
    if (!model || meetingID_.empty() || !layout) return;
    const Model::MeetingStore& store = storeOf(*model);
    // Read before the switch: the answer is about the layout as it was.
    const auto& jobs = summariesOf(*model).summaryJobs.get();
    const auto job = jobs.find(meetingID_);
    const bool generating = job != jobs.end() && job->second.isGenerating();
    const bool makes = WebSummaryRules::choosingMakes(*layout, store.webSummaryLayouts(meetingID_),
                                                      store.isAIAllowed(meetingID_), generating);
    // generateWebSummary is passed a meeting and no layout, so the choice has to be in place
    // before it is spawned.
    summariesOf(*model).chooseWebLayout(*layout, meetingID_);
    if (!makes) return;
    setEditing(false);
    OrvoRuntime::spawn(summariesOf(*model).generateWebSummary(meetingID_, ""), "summary page");
}

void DetailWebSummaryModel::toggleEditing() {
    setEditing(!editing_);
}

}  // namespace OrvoUI::Screens
