/*
 * Feeds the context panel from the model and sends the panel's actions back to it. Scalar
 * properties keep no copy: each getter reads the model afresh, and the table in the constructor
 * names the signal that makes QML read again. The three row lists are copies, filled at
 * construction and again in `modelChanged` when their topic is announced. Whether a recording is
 * under way comes from the live session instead, with `recording_` holding the last known answer.
 * Actions write only to the model, so what they change reaches the panel through a later topic.
 */
#include "OrvoUI/App/Areas/ContextArea.h"

#include "OrvoUI/App/ScreenModels/ContextPanelText.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <filesystem>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = Model::AppModelTopic;
using AIAccessTopic = Model::AppModelAIAccessTopic;
using ContextTopic = Model::AppModelContextTopic;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Every state but idle counts, so a pause does not end the recording here.
bool isRecording(const AppModel& m) {
    return liveOf(m).state() != Model::LiveState::idle;
}

// Callers check the URL first: one that is not local gives an empty path here.
std::filesystem::path localPath(const QUrl& url) {
    return std::filesystem::path(url.toLocalFile().toStdString());
}

}  // namespace

ContextArea::ContextArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("context", std::move(model), parent),
      items_(this),
      proposalFiles_(this),
      pictureOffers_(this) {
    // A topic may have several rows and each fires. `contextItems` has three, because the headline
    // depends on whether the list is empty and the picture switch on the target. The `aiEnabled`
    // rows are marked `follows` as another area owns that topic; without the mark it would count
    // as owned twice.
    static constexpr Entry<ContextArea> table[] = {
        {ContextTopic::pendingContext, &ContextArea::pendingContextChanged},
        {ContextTopic::contextItems, &ContextArea::itemsChanged},
        {ContextTopic::contextItems, &ContextArea::headlineChanged},
        {ContextTopic::contextDiscovery, &ContextArea::discoveryChanged},
        {ContextTopic::contextProposal, &ContextArea::proposalChanged},
        {ContextTopic::contextProblem, &ContextArea::problemChanged},
        {ContextTopic::contextReading, &ContextArea::readingChanged},
        {ContextTopic::contextPictureOffers, &ContextArea::pictureOffersChanged},
        {ContextTopic::contextDescribing, &ContextArea::describingChanged},
        // The target moves to the recorded meeting and back with the items.
        {ContextTopic::contextItems, &ContextArea::canDescribeChanged},
        {AIAccessTopic::aiEnabled, &ContextArea::aiOnChanged, Route::follows},
        {AIAccessTopic::aiEnabled, &ContextArea::canDescribeChanged, Route::follows},
    };
    setTable(table);
    act([this](AppModel& m) {
        // Set before connecting, so the first state change is compared with the real state and not
        // with the default false. An area built during a recording would otherwise announce a
        // start that was no change.
        recording_ = isRecording(m);
        // Passing `this` as context ties the connection to the area: it ends when the area is
        // destroyed, and the lambda cannot run on a dead object.
        connect(&liveOf(m), &Model::LiveSession::changed, this,
                [this](Model::LiveSession::Topic t) {
                    if (t != Model::LiveSession::Topic::state) return;
                    const bool now = read<bool>([](const AppModel& m) { return isRecording(m); });
                    // Only crossing the idle line counts. From idle to recording the value goes
                    // from false to true and both signals fire; from recording to paused it stays
                    // true and nothing is emitted.
                    if (now == recording_) return;
                    recording_ = now;
                    emit recordingChanged();
                    // The headline has two inputs, so it is announced here for the recording and
                    // by the `contextItems` row for the items.
                    emit headlineChanged();
                });
    });
    // Topics tell only of later changes, so what the model already holds is loaded once here.
    refreshItems();
    refreshProposal();
    refreshOffers();
}

// Only topics with a row list behind them need work here; for the others the signal alone makes
// QML read the getter again.
void ContextArea::modelChanged(Topic topic) {
    if (topic == ContextTopic::contextItems) refreshItems();
    if (topic == ContextTopic::contextProposal) refreshProposal();
    if (topic == ContextTopic::contextPictureOffers) refreshOffers();
}

void ContextArea::refreshItems() {
    act([this](AppModel& m) { items_.show(contextOf(m).contextItems()); });
}

void ContextArea::refreshProposal() {
    act([this](AppModel& m) {
        const auto& proposal = contextOf(m).contextProposal.get();
        // Without a proposal an empty vector is shown, which clears the rows of the one just
        // confirmed or cancelled.
        proposalFiles_.show(proposal ? proposal->files
                                     : std::vector<Model::ContextProposal::File>{});
    });
}

void ContextArea::refreshOffers() {
    act([this](AppModel& m) { pictureOffers_.show(contextOf(m).contextPictureOffers.get()); });
}

// Counts the pending list itself, while `itemCount` goes through `contextItems()` and so follows
// the context's target.
int ContextArea::pendingContextCount() const {
    return read<int>([](const AppModel& m) {
        return static_cast<int>(contextOf(m).pendingContext.get().size());
    });
}

int ContextArea::itemCount() const {
    return read<int>(
        [](const AppModel& m) { return static_cast<int>(contextOf(m).contextItems().size()); });
}

// The whole list goes in, excluded items too; the footer text decides what counts.
QString ContextArea::cost() const {
    return read<QString>([](const AppModel& m) {
        return text(ContextPanelText::footer(contextOf(m).contextItems()));
    });
}

bool ContextArea::aiOn() const {
    return read<bool>([](const AppModel& m) { return contextOf(m).contextAIOn(); });
}

// Reads the session and not `recording_`, which serves only to detect a change, so the answer is
// false once the model is gone.
bool ContextArea::recording() const {
    return read<bool>([](const AppModel& m) { return isRecording(m); });
}

QString ContextArea::headline() const {
    return read<QString>([](const AppModel& m) {
        return text(
            ContextPanelText::headline(isRecording(m), !contextOf(m).contextItems().empty()));
    });
}

QString ContextArea::discoveringFolder() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(contextOf(m).contextDiscovery.get()); });
}

QString ContextArea::discoveringText() const {
    return read<QString>([](const AppModel& m) {
        const auto& folder = contextOf(m).contextDiscovery.get();
        return folder ? text(ContextPanelText::discoveringText(*folder)) : QString();
    });
}

QString ContextArea::problem() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(contextOf(m).contextProblem.get()); });
}

int ContextArea::reading() const {
    return read<int>(
        [](const AppModel& m) { return static_cast<int>(contextOf(m).contextReading.get()); });
}

// Zero files gives "" and not a text about zero files, so the panel can hide the line by its text.
QString ContextArea::readingText() const {
    return read<QString>([](const AppModel& m) {
        const auto files = contextOf(m).contextReading.get();
        return files > 0 ? text(ContextPanelText::readingText(files)) : QString();
    });
}

bool ContextArea::proposalShown() const {
    return read<bool>(
        [](const AppModel& m) { return contextOf(m).contextProposal.get().has_value(); });
}

QString ContextArea::proposalFolder() const {
    return read<QString>([](const AppModel& m) {
        return contextOf(m).contextProposal.get() ? text(contextOf(m).contextProposal.get()->folder)
                                                  : QString();
    });
}

int ContextArea::proposalFileCount() const {
    return read<int>([](const AppModel& m) {
        return contextOf(m).contextProposal.get()
                   ? static_cast<int>(contextOf(m).contextProposal.get()->files.size())
                   : 0;
    });
}

QString ContextArea::proposalTitle() const {
    return read<QString>([](const AppModel& m) {
        const auto& proposal = contextOf(m).contextProposal.get();
        return proposal ? text(ContextPanelText::proposalTitle(proposal->folder)) : QString();
    });
}

QString ContextArea::proposalNote() const {
    return read<QString>([](const AppModel& m) {
        const auto& proposal = contextOf(m).contextProposal.get();
        return proposal
                   ? text(ContextPanelText::leftOutNote(proposal->leftOut, proposal->stoppedEarly))
                   : QString();
    });
}

// Unlike the title and the note, this is not "" without a proposal: the text is then made for 0
// characters. Only a missing model gives "".
QString ContextArea::proposalEstimate() const {
    return read<QString>([](const AppModel& m) {
        const auto& proposal = contextOf(m).contextProposal.get();
        return text(ContextPanelText::reviewEstimate(proposal ? proposal->chosenCharacters() : 0));
    });
}

// Follows the same rule, with a label made for 0 files when no proposal is open.
QString ContextArea::proposalAddLabel() const {
    return read<QString>([](const AppModel& m) {
        const auto& proposal = contextOf(m).contextProposal.get();
        return text(ContextPanelText::addButtonLabel(proposal ? proposal->chosenCount() : 0));
    });
}

int ContextArea::proposalChosenCount() const {
    return read<int>([](const AppModel& m) {
        const auto& proposal = contextOf(m).contextProposal.get();
        return proposal ? static_cast<int>(proposal->chosenCount()) : 0;
    });
}

int ContextArea::pictureOfferCount() const {
    return read<int>([](const AppModel& m) {
        return static_cast<int>(contextOf(m).contextPictureOffers.get().size());
    });
}

// The ids are copied out, so a list taken here stays whole while `leavePictures` works through it
// and the offers shrink.
QStringList ContextArea::pictureOfferIDs() const {
    return read<QStringList>([](const AppModel& m) {
        QStringList ids;
        for (const auto& offer : contextOf(m).contextPictureOffers.get())
            ids.push_back(text(offer.id));
        return ids;
    });
}

QString ContextArea::picturesTitle() const {
    return read<QString>([](const AppModel& m) {
        return text(ContextPanelText::pictureTitle(
            static_cast<std::int64_t>(contextOf(m).contextPictureOffers.get().size())));
    });
}

QString ContextArea::picturesExplanation() const {
    return read<QString>([](const AppModel& m) {
        return text(ContextPanelText::pictureExplanation(
            static_cast<std::int64_t>(contextOf(m).contextPictureOffers.get().size())));
    });
}

bool ContextArea::describing() const {
    return read<bool>([](const AppModel& m) { return contextOf(m).contextDescribing.get(); });
}

bool ContextArea::canDescribePictures() const {
    return read<bool>([](const AppModel& m) { return contextOf(m).canDescribePictures(); });
}

// Joins the patterns with spaces inside the brackets, the form Qt's file dialogs parse: `*.txt`
// and `*.csv` would end the filter as `(*.txt *.csv)`.
QString ContextArea::fileNameFilter() {
    QStringList patterns;
    for (const std::string& pattern : ContextPanelText::fileNamePatterns())
        patterns.push_back(text(pattern));
    return QStringLiteral("Text, CSV, PDF, Word or picture files (%1)")
        .arg(patterns.join(QLatin1Char(' ')));
}

QString ContextArea::filesMessage() {
    return QStringLiteral(
        "Choose text, CSV, PDF, Word or picture files. Orvo turns them into text on this "
        "computer; a redacted, squeezed copy of the text is sent with AI requests.");
}

// The number comes from the model's own limit, so the message follows when `maxItems` changes.
QString ContextArea::folderMessage() {
    return QStringLiteral(
               "Orvo reads this folder and its subfolders for text, CSV, PDF and Word files "
               "that look useful (up to %1), skipping build output and hidden files.")
        .arg(Model::AttachedContext::maxItems);
}

void ContextArea::addFiles(const QList<QUrl>& files) {
    std::vector<std::filesystem::path> paths;
    // Each URL is judged alone: two local files and one web address pass on two paths. The second
    // test catches a bare `file:` URL, which counts as local but has no path.
    for (const QUrl& url : files)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.push_back(localPath(url));
    // With no path left the model is not called at all.
    if (paths.empty()) return;
    act([&](AppModel& m) { contextOf(m).addContextFiles(paths); });
}

void ContextArea::addFolder(const QUrl& folder) {
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty()) return;
    act([&](AppModel& m) { contextOf(m).addContextFolder(localPath(folder)); });
}

// The model answers with a value when it refuses the note, hence the negation. A model that is
// gone gives false too, so the note never passes for taken.
bool ContextArea::addNote(const QString& title, const QString& note) {
    return call<bool>([&](AppModel& m) {
        return !contextOf(m).addContextNote(title.toStdString(), note.toStdString()).has_value();
    });
}

void ContextArea::setIncluded(const QString& itemID, bool included) {
    act([&](AppModel& m) { contextOf(m).setContextIncluded(itemID.toStdString(), included); });
}

void ContextArea::remove(const QString& itemID) {
    act([&](AppModel& m) { contextOf(m).removeContext(itemID.toStdString()); });
}

void ContextArea::dismissProblem() {
    act([](AppModel& m) { contextOf(m).dismissContextProblem(); });
}

// Nothing is switched here: `aiOn` moves only when the model announces `aiEnabled`.
void ContextArea::turnOnAI() {
    act([](AppModel& m) { aiAccessOf(m).requestAIChange(std::nullopt, ""); });
}

void ContextArea::setProposalChosen(const QString& path, bool chosen) {
    act([&](AppModel& m) { contextOf(m).setProposalChosen(path.toStdString(), chosen); });
}

void ContextArea::cancelProposal() {
    act([](AppModel& m) { contextOf(m).cancelContextProposal(); });
}

void ContextArea::confirmProposal() {
    act([](AppModel& m) { contextOf(m).confirmContextProposal(); });
}

void ContextArea::skipPictureOffer(const QString& offerID) {
    act([&](AppModel& m) { contextOf(m).skipPictureOffer(offerID.toStdString()); });
}

// Each id is a separate call that takes the model anew, so an empty list does nothing and ids left
// over once the model is gone are ignored.
void ContextArea::leavePictures(const QStringList& offerIDs) {
    for (const QString& id : offerIDs) skipPictureOffer(id);
}

void ContextArea::describePictures() {
    act([](AppModel& m) { contextOf(m).describePictures(); });
}

// Static like the other note helpers, since it needs no model. The count is the one
// `ContextPanelText` makes from the UTF-8 text, and may differ from `QString::size()`, which
// counts UTF-16 units.
int ContextArea::noteCharacters(const QString& note) {
    return static_cast<int>(ContextPanelText::noteCharacters(note.toStdString()));
}

QString ContextArea::noteCounter(const QString& note) {
    return text(ContextPanelText::noteCounter(note.toStdString()));
}

// Ask this before offering to save, and do not compare `noteCharacters` with `noteLimit` in QML,
// so that the rule stays in one place.
bool ContextArea::noteSavable(const QString& note) {
    return ContextPanelText::noteSavable(note.toStdString());
}

int ContextArea::noteLimit() {
    return static_cast<int>(Model::AttachedContext::maxNoteCharacters);
}

}  // namespace OrvoUI::App
