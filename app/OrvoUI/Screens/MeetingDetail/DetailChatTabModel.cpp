/*
 * Gives the chat tab its per-meeting values and forwards its actions to the model, while the turns
 * stay in the bridge's ask part. A new meeting id, a store change or another model emits
 * changed(), on which QML reads the demo flag, the AI permission and the token estimate again. The
 * estimate is cached in a helper bound to one store. That helper is replaced in leaving(), and it
 * must connect to the store before the topic table does, or QML would read an outdated estimate.
 */
#include "OrvoUI/Screens/MeetingDetail/DetailChatTabModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TokenEstimate.h"

#include <utility>

namespace OrvoUI::Screens {

namespace {

using Model::AppModel;
using Model::MeetingStore;

}  // namespace

TranscriptTokens::TranscriptTokens(MeetingStore& store, QObject* parent)
    : QObject(parent), store_(&store) {
    // The topic does not say which meeting changed, so the estimates of all are dropped. With
    // nothing kept no reader can hold an old one, and the signal is spared.
    connect(&store, &MeetingStore::changed, this, [this](MeetingStore::Topic topic) {
        if (topic != MeetingStore::Topic::meetingData || kept_.empty()) return;
        kept_.clear();
        emit changed();
    });
}

QString TranscriptTokens::text(const std::string& meetingID) {
    // Checked ahead of the map, so once the store is gone even a meeting with a kept estimate gets
    // an empty text.
    if (!store_) return {};
    if (const auto kept = kept_.find(meetingID); kept != kept_.end()) return kept->second;
    QString text =
        QString::fromStdString(Model::TokenEstimate::text(store_->transcript(meetingID)));
    kept_.emplace(meetingID, text);
    return text;
}

const QString DetailChatTabModel::sampleCopy = QStringLiteral(
    "Phase 1 covers in-app document upload with a manual review queue. e-KYC is out of scope "
    "until Phase 2 because the vendor API needs about two sprints. The maximum file size (Thanh "
    "suggested 10 MB) and the accepted formats are still open.");

DetailChatTabModel::DetailChatTabModel(QObject* parent)
    : App::Presenter(parent), clipboard_(DesignSystem::systemClipboard()) {}

DetailChatTabModel::DetailChatTabModel(const std::shared_ptr<AppModel>& model,
                                       const QString& meetingID, QObject* parent)
    : DetailChatTabModel(parent) {
    // Set directly and before follow(), so whatever following the model triggers already reads the
    // right meeting. No meetingIDChanged is needed, as nothing can be connected during
    // construction.
    meetingID_ = meetingID;
    follow(model);
}

DetailChatTabModel::~DetailChatTabModel() = default;

void DetailChatTabModel::setMeetingID(const QString& meetingID) {
    if (meetingID == meetingID_) return;
    meetingID_ = meetingID;
    emit meetingIDChanged();
    // The AI permission and the estimate depend on the meeting and are announced by changed(), not
    // by meetingIDChanged.
    emit changed();
}

void DetailChatTabModel::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
    // Hands on the member, because the parameter was moved from and is empty by now.
    turnPresenters_->setClipboard(clipboard_);
}

App::Presenter::TopicTable DetailChatTabModel::topics() {
    // AI access lives in the store; the estimates were dropped first.
    return {onAny<MeetingStore>(&DetailChatTabModel::changed)};
}

void DetailChatTabModel::leaving(const std::shared_ptr<AppModel>& next) {
    // Made ahead of the table, so a store change drops the estimates before
    // the chat announces it.
    tokens_.reset();
    // Qt calls the slots of one signal in the order they were connected, which is what being first
    // relies on. Without a next model tokens_ stays null and tokens() answers with an empty text.
    if (next) tokens_ = std::make_unique<TranscriptTokens>(storeOf(*next));
}

void DetailChatTabModel::following(const std::shared_ptr<AppModel>&) {
    emit changed();
}

bool DetailChatTabModel::sampleMode() const {
    const auto model = held();
    return model && storeOf(*model).isSampleStore();
}

bool DetailChatTabModel::aiAllowed() const {
    const auto model = held();
    return model && storeOf(*model).isAIAllowed(meetingID_.toStdString());
}

QString DetailChatTabModel::tokens() const {
    // Answers before the cache is asked, so the demo library's transcript is not read for an
    // estimate.
    if (sampleMode()) return QStringLiteral("~2.1k tokens");
    return tokens_ ? tokens_->text(meetingID_.toStdString()) : QString();
}

QList<App::Citation> DetailChatTabModel::sampleCites() {
    QList<App::Citation> cites;
    for (const Model::Citation& cite : Model::SampleData::chatCites())
        cites.push_back(App::Citation(cite));
    return cites;
}

void DetailChatTabModel::openSampleCitation(int index, bool inspectorVisible) {
    const auto model = held();
    const auto& cites = Model::SampleData::chatCites();
    // The index comes from QML as a signed int, so a negative one must be turned away before the
    // cast to size_t below would make it huge.
    if (!model || index < 0 || index >= static_cast<int>(cites.size())) return;
    playbackOf(*model).openCitation(cites[static_cast<std::size_t>(index)], inspectorVisible);
}

bool DetailChatTabModel::send(const QString& question) {
    const auto model = held();
    // Without a model the answer is false, so the composer keeps the question.
    return model && askOf(*model).askAboutMeeting(meetingID_.toStdString(), question.toStdString());
}

void DetailChatTabModel::reviewAccess() {
    const auto model = held();
    if (!model || aiAllowed()) return;
    Model::AIAccessTarget target;
    target.kind = Model::AIAccessTarget::Meeting{meetingID_.toStdString()};
    aiAccessOf(*model).requestAIChange(target, "");
}

void DetailChatTabModel::copySample() {
    // The copy works without a model; only the toast needs one.
    const auto model = held();
    if (clipboard_) clipboard_->setPlainText(sampleCopy);
    if (model) toastsOf(*model).showToast("Copied");
}

// Null until a bridge is there; the property's bridgeChanged makes QML ask again.
App::AskTurnListModel* DetailChatTabModel::turns() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->ask()->chatTurns() : nullptr;
}

void DetailChatTabModel::showChat(const QString& meetingID) {
    // Changes the bridge's shared chat list only; meetingID_ stays as it is, so the tab has to set
    // both.
    if (App::AppBridge* bridge = Presenter::bridge()) bridge->ask()->setChatMeetingID(meetingID);
}

}  // namespace OrvoUI::Screens
