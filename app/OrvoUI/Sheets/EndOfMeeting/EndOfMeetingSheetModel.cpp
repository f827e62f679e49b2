/*
 * Presents a paused live recording as a sheet of texts, template entries and actions, each read
 * from or passed to the held application model. Model topics arrive as one changed() signal, which
 * makes QML read the properties again and runs refreshTemplates(). The template list is cached
 * here, because it has its own signal and is compared before it is replaced. The getters give
 * empty, zero or default values when no model is held, and the actions then do nothing.
 */
#include "OrvoUI/Sheets/EndOfMeeting/EndOfMeetingSheetModel.h"

#include "Log/Log.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/EndOfMeetingTemplates.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryTemplate.h"

namespace OrvoUI::Sheets {

using Model::AppModel;
namespace EOM = Model::EndOfMeetingTemplates;

namespace {

const platform::Logger& logger() {
    static const platform::Logger& instance = platform::appLogger("endOfMeeting");
    return instance;
}

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

EndOfMeetingSheetModel::EndOfMeetingSheetModel(QObject* parent) : App::Presenter(parent) {}

EndOfMeetingSheetModel::EndOfMeetingSheetModel(const std::shared_ptr<AppModel>& model,
                                               QObject* parent)
    : App::Presenter(parent) {
    follow(model);
}

// These topics cover what the getters read: stored templates and meetings, the choice, and the
// live session's state, title, time, lines and AI setting. A getter that reads something new needs
// its topic here, or QML keeps the old value.
App::Presenter::TopicTable EndOfMeetingSheetModel::topics() {
    using S = Model::MeetingStore::Topic;
    using L = Model::LiveSession::Topic;
    return {
        on({Model::AppModelRecordingTopic::endOfMeetingTemplate}, &EndOfMeetingSheetModel::changed),
        // The suggestion reads the stored meeting's template.
        on({S::templates, S::meetings}, &EndOfMeetingSheetModel::changed),
        on({L::state, L::title, L::elapsed, L::lines, L::aiEnabled, L::recordedMeeting},
           &EndOfMeetingSheetModel::changed),
    };
}

void EndOfMeetingSheetModel::following(const std::shared_ptr<AppModel>&) {
    // Every change that may move the suggestion or the library comes
    // through changed().
    hold(connect(this, &EndOfMeetingSheetModel::changed, this,
                 &EndOfMeetingSheetModel::refreshTemplates));
    // Emitted after the connection is made, so this first signal also fills the template list; in
    // the other order the list would wait for the next topic.
    emit changed();
}

// Tests the kind of sheet only, so it holds on each of the three steps; no sheet and another kind
// both give false.
bool EndOfMeetingSheetModel::open() const {
    const auto model = held();
    if (!model) return false;
    const auto& sheet = navigationOf(*model).sheet.get();
    return sheet && sheet->kind == Model::SheetKind::Kind::endOfMeeting;
}

bool EndOfMeetingSheetModel::paused() const {
    const auto model = held();
    return model && liveOf(*model).state() == Model::LiveState::paused;
}

QString EndOfMeetingSheetModel::heading() const {
    const auto model = held();
    const std::int64_t elapsed = model ? liveOf(*model).elapsedSeconds() : 0;
    return utf8("Meeting ended · " + Model::formatShortClock(elapsed));
}

QString EndOfMeetingSheetModel::title() const {
    const auto model = held();
    return model ? utf8(liveOf(*model).title()) : QString();
}

bool EndOfMeetingSheetModel::aiEnabled() const {
    const auto model = held();
    return model && liveOf(*model).aiEnabled();
}

// Rebuilds the whole list and compares it by value with the one shown. Elapsed time and new lines
// also raise changed(), and then an equal list is dropped without a signal. When no model is held
// the list becomes empty.
void EndOfMeetingSheetModel::refreshTemplates() {
    QList<EndOfMeetingEntryFace> list;
    if (const auto model = held()) {
        for (const EOM::Entry& e :
             EOM::entries(storeOf(*model).templates(), recordingOf(*model).suggestedEndTemplate(),
                          std::nullopt)) {
            const Model::SummaryTemplate& t = e.summaryTemplate;
            list.append(EndOfMeetingEntryFace(utf8(std::string(Model::rawValue(t.icon))),
                                              utf8(t.name), utf8(t.kind), utf8(EOM::secondLine(t)),
                                              e.suggested));
        }
    }
    if (list == templates_) return;
    templates_ = std::move(list);
    emit templatesChanged();
}

QString EndOfMeetingSheetModel::chosenName() const {
    const auto model = held();
    const auto chosen = model ? recordingOf(*model).chosenEndTemplate() : std::nullopt;
    return chosen ? utf8(*chosen) : QString();
}

bool EndOfMeetingSheetModel::hasTemplates() const {
    const auto model = held();
    return model && !storeOf(*model).templates().empty();
}

// The title, explanation, privacy and finish texts all come from one set picked by aiEnabled(), so
// they change together; with no model it is the set for AI turned off.
QString EndOfMeetingSheetModel::generateTitle() const {
    return utf8(EOM::generateTexts(aiEnabled()).title);
}

QString EndOfMeetingSheetModel::templateName() const {
    const auto model = held();
    return utf8(EOM::templateName(model ? recordingOf(*model).chosenEndTemplate() : std::nullopt));
}

QStringList EndOfMeetingSheetModel::sections() const {
    const auto model = held();
    QStringList list;
    const auto names =
        model ? EOM::sections(storeOf(*model).templates(), recordingOf(*model).chosenEndTemplate())
              : EOM::defaultSections();
    for (const std::string& name : names) list.append(utf8(name));
    return list;
}

QString EndOfMeetingSheetModel::explanation() const {
    return utf8(EOM::generateTexts(aiEnabled()).explanation);
}

QString EndOfMeetingSheetModel::countLine() const {
    const auto model = held();
    if (!model) return utf8(EOM::countLine(0, 0));
    const auto count = static_cast<std::int64_t>(liveOf(*model).lines().size());
    return utf8(EOM::countLine(count, liveOf(*model).elapsedSeconds()));
}

QString EndOfMeetingSheetModel::privacy() const {
    return utf8(EOM::generateTexts(aiEnabled()).privacy);
}

QString EndOfMeetingSheetModel::finishText() const {
    return utf8(EOM::generateTexts(aiEnabled()).finishButton);
}

// A step outside 1 to 3 is ignored, and so is a call made once the sheet is closed or another kind
// has replaced it: openSheet would otherwise bring this sheet back.
void EndOfMeetingSheetModel::goToStep(int step) {
    const auto model = held();
    if (!model || !open() || step < 1 || step > 3) return;
    navigationOf(*model).openSheet(Model::SheetKind::endOfMeeting(step));
}

void EndOfMeetingSheetModel::choose(const QString& name) {
    if (const auto model = held())
        recordingOf(*model).chooseEndOfMeetingTemplate(name.toStdString());
}

void EndOfMeetingSheetModel::resume() {
    if (const auto model = held()) recordingOf(*model).resumeRecording();
}

void EndOfMeetingSheetModel::finish(bool summarize) {
    if (const auto model = held()) recordingOf(*model).finishMeeting(summarize);
}

void EndOfMeetingSheetModel::reportShown() {
    const auto model = held();
    if (!model || paused() || !open()) return;
    // Its actions resume or finish a paused recording; over any other state
    // the sheet would be a card nobody can leave.
    logger().notice(
        "the end-of-meeting sheet was opened while the recording is not paused; "
        "closed without showing");
    // On a later turn: the sheet host is still making this sheet.
    QMetaObject::invokeMethod(
        this,
        [weak = std::weak_ptr<AppModel>(model)] {
            // The queued call holds the model weakly, so waiting for its turn does not keep the
            // application model alive.
            const auto held = weak.lock();
            if (!held) return;
            const auto& sheet = navigationOf(*held).sheet.get();
            // Tested again because the turn in between may have changed things: a sheet of another
            // kind must stay open, and so must this one if the recording is paused by now.
            if (sheet && sheet->kind == Model::SheetKind::Kind::endOfMeeting &&
                liveOf(*held).state() != Model::LiveState::paused)
                navigationOf(*held).closeSheet();
        },
        Qt::QueuedConnection);
}

}  // namespace OrvoUI::Sheets
