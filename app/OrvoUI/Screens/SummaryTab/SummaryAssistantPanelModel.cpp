/*
 * Sends a meeting's summary draft to the assistant and puts the answer into the tab as a proposal
 * to apply, copy or dismiss. Draft, selection, mentions, proposal, busy flag and error live in the
 * tab state; the panel keeps a small snapshot for its own display, rebuilt when the tab or the
 * store changes. run() checks, marks the tab busy and spawns ask(), which awaits the reply and
 * delivers it only if the same document is still on screen, unchanged and with the same
 * permissions. apply() then needs the draft to equal the text the proposal was based on.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryAssistantPanelModel.h"

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AskScope.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryMention.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"
#include "OrvoUI/Screens/SummaryTab/SummaryComposerModels.h"

#include "OrvoRuntime/MainExecutor.h"

#include <utility>

namespace OrvoUI::Screens {

using Model::AIServiceError;
using Model::AppModel;

namespace SummaryAssistantRules {

// Cuts after a whole grapheme, so an accented letter or an emoji is not split. The length kept is
// the end of the last allowed cluster, measured in bytes from the start of `words`: with a limit
// of 3, "añbc" has its third cluster at byte 3, one byte long, so 4 bytes are kept, "añb".
std::string instruction(std::string_view words) {
    const std::vector<std::string_view> clusters = Model::unicode::graphemes(words);
    if (clusters.size() <= instructionLimit) return std::string(words);
    const std::string_view last = clusters[instructionLimit - 1];
    return std::string(
        words.substr(0, static_cast<std::size_t>(last.data() + last.size() - words.data())));
}

// Rethrows to learn the type, so `error` must not be null; ask() passes it only when no answer
// came. A failure other than AIServiceError falls through the empty catch to the general sentence.
std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AIServiceError& failure) {
        switch (failure.errorCase()) {
            case AIServiceError::Case::signInRequired:
                return "Sign in to Orvo to use AI features.";
            case AIServiceError::Case::aiOff:
                return "AI is off for this meeting. Turn it on to send transcript text (never "
                       "audio).";
            case AIServiceError::Case::nothingToSend:
                return "There is no transcript to send yet.";
            case AIServiceError::Case::failed:
                return failure.message();
        }
    } catch (...) {
    }
    return "Couldn\u2019t complete the request. Check sign-in, AI permission and the connection, "
           "then try again.";
}

}  // namespace SummaryAssistantRules

SummaryAssistantPanelModel::SummaryAssistantPanelModel(QObject* parent)
    : QObject(parent), clipboard_(DesignSystem::systemClipboard()) {}

void SummaryAssistantPanelModel::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

void SummaryAssistantPanelModel::setTabState(DetailSummaryTabState* tab) {
    if (!tab_.attach(
            tab, this, [this] { follow(); }, [this] { refresh(); },
            &DetailSummaryTabState::meetingIDChanged, &DetailSummaryTabState::proposalChanged,
            &DetailSummaryTabState::draftChanged))
        return;
    // Comes before the signal, so handlers read a snapshot of the new tab.
    follow();
    emit tabStateChanged();
}

// Takes the model anew from the tab's bridge and connects to that model's store. refresh() runs
// even without a model, so the panel falls back to its defaults.
void SummaryAssistantPanelModel::follow() {
    held_.setBridge(tab_ ? tab_->bridge() : nullptr);
    const auto model = held_.lentModel();
    held_.reset(model);
    if (model) {
        held_.add(
            connect(&storeOf(*model), &Model::MeetingStore::changed, this, [this] { refresh(); }));
    }
    refresh();
}

void SummaryAssistantPanelModel::refresh() {
    Shown next = read();
    if (next == shown_) return;
    shown_ = std::move(next);
    emit changed();
}

SummaryAssistantPanelModel::Shown SummaryAssistantPanelModel::read() const {
    Shown next;
    const auto model = held_.lock();
    if (!model || !tab_ || tab_->meetingID().isEmpty()) return next;
    next.aiAllowed = storeOf(*model).isAIAllowed(tab_->meetingID().toStdString());
    if (const auto& proposal = tab_->proposal()) {
        next.showsApply = tab_->proposedOperation() == QStringLiteral("refine");
        // True while the draft is exactly the text the proposal started from; one typed character
        // turns it off, and removing it turns it on again.
        next.canApply = tab_->draft() == tab_->proposalBase();
        if (!proposal->citations.empty()) {
            next.sourcesLabel =
                tr("Sources (%1)").arg(static_cast<qsizetype>(proposal->citations.size()));
        }
    }
    return next;
}

void SummaryAssistantPanelModel::run(const QString& operation, const QString& words,
                                     SummaryAssistantDraft* draft) {
    // Must precede run(), which reads the mentions from the tab; with no draft those already there
    // are used.
    if (tab_ && draft) tab_->setMentions(draft->mentionList());
    run(operation.toStdString(), words.toStdString());
}

void SummaryAssistantPanelModel::run(const std::string& operation, const std::string& words) {
    const auto model = held_.lock();
    if (!model || !tab_ || tab_->meetingID().isEmpty()) return;
    const std::string meetingID = tab_->meetingID().toStdString();
    const Model::AskScope scope = Model::AskScope::meeting(meetingID);
    // This refusal and the next return before the busy flag is set, since past that point it is
    // left to ask() to clear it.
    if (!aiAccessOf(*model).requireAI(scope, std::string(SummaryAssistantRules::aiReason))) return;
    if (!hooksOf(*model).summaryAssistant) {
        tab_->setAssistantError(QString::fromUtf8(SummaryAssistantRules::unavailable.data(),
                                                  SummaryAssistantRules::unavailable.size()));
        return;
    }
    tab_->setAssistantBusy(true);
    tab_->setAssistantError(QString());
    tab_->beginProposal(operation);

    Model::SummaryAssistantRequest request;
    request.meetingID = meetingID;
    request.document = tab_->draft().toStdString();
    request.selection = tab_->selection().toStdString();
    request.instruction = SummaryAssistantRules::instruction(words);
    request.operation = operation;
    // The assistant refuses a whole request naming a meeting whose AI is
    // off, so those mentions stay home.
    const Model::MeetingStore& store = storeOf(*model);
    for (const Model::SummaryMention& mention : tab_->mentions()) {
        if (mention.kind == Model::SummaryMention::Kind::meeting &&
            !store.isAIAllowed(mention.target)) {
            continue;
        }
        request.mentions.push_back(mention);
    }
    // Taken before the request leaves, so stillFits() can compare the state it was asked in with
    // the state on its return.
    Noted noted{meetingID, summaryTranslationOf(*model).summaryDocumentKey(meetingID),
                aiAccessOf(*model).aiPermissionSnapshot(scope)};
    OrvoRuntime::spawn(ask(tab_.get(), model, hooksOf(*model).summaryAssistant, std::move(request),
                           std::move(noted)),
                       "summary-assistant");
}

bool SummaryAssistantPanelModel::stillFits(const AppModel& model, const Noted& noted) {
    const Model::Screen& screen = navigationOf(model).screen.get();
    return screen.kind == Model::Screen::Kind::detail && screen.meetingID == noted.meetingID &&
           summaryTranslationOf(model).summaryDocumentKey(noted.meetingID) == noted.documentKey &&
           aiAccessOf(model).aiPermissionSnapshot(Model::AskScope::meeting(noted.meetingID)) ==
               noted.permissions &&
           storeOf(model).isAIAllowed(noted.meetingID);
}

// Works from its own parameters and none of the panel's fields, so it does not need the panel's
// state while the answer is awaited.
QCoro::Task<void> SummaryAssistantPanelModel::ask(
    QPointer<DetailSummaryTabState> tab, std::weak_ptr<AppModel> model,
    std::function<QCoro::Task<Model::SummaryAssistantResult>(Model::SummaryAssistantRequest)>
        assistant,
    Model::SummaryAssistantRequest request, Noted noted) {
    std::optional<Model::SummaryAssistantResult> answer;
    std::exception_ptr failure;
    // Asked from a view of the tab that has gone since: its answer is for
    // no one.
    const int showing = tab ? tab->showing() : 0;
    try {
        answer = co_await assistant(std::move(request));
    } catch (...) {
        // Kept and not reported here, so a failure passes the same checks as an answer. Exactly
        // one of the two is set from here on.
        failure = std::current_exception();
    }
    // The busy flag is left alone here, as it may now belong to a later showing.
    if (!tab || tab->showing() != showing) co_return;
    const auto held = model.lock();
    if (held && stillFits(*held, noted)) {
        if (answer) {
            tab->receiveProposal(std::move(*answer));
        } else {
            tab->setAssistantError(
                QString::fromStdString(SummaryAssistantRules::errorText(failure)));
        }
    }
    // Reached also when the reply no longer fits: it is dropped without a message, but the tab
    // must not stay busy.
    tab->setAssistantBusy(false);
}

void SummaryAssistantPanelModel::apply() {
    if (!tab_ || !tab_->proposal()) return;
    if (tab_->draft() != tab_->proposalBase()) return;
    const std::string markdown = tab_->proposal()->markdown;
    // An empty proposalSelection means the proposal covers the whole draft; otherwise only
    // proposalRange is replaced. If that replacement cannot be made, the method returns early, so
    // the draft and the proposal both stay.
    if (tab_->proposalSelection().isEmpty()) {
        tab_->setDraft(QString::fromStdString(markdown));
    } else {
        const std::optional<std::string> replaced = Model::SummaryRichText::replacingSelection(
            tab_->draft().toStdString(), tab_->proposalRange(),
            tab_->proposalSelection().toStdString(), markdown);
        if (!replaced) {
            tab_->setAssistantError(QString::fromUtf8(SummaryAssistantRules::selectAgain.data(),
                                                      SummaryAssistantRules::selectAgain.size()));
            return;
        }
        tab_->setDraft(QString::fromStdString(*replaced));
    }
    tab_->setProposal(std::nullopt);
}

void SummaryAssistantPanelModel::dismiss() {
    if (tab_ && tab_->proposal()) tab_->setProposal(std::nullopt);
}

void SummaryAssistantPanelModel::copy() {
    if (!tab_ || !tab_->proposal() || !clipboard_) return;
    clipboard_->setPlainText(tab_->proposalMarkdown());
}

void SummaryAssistantPanelModel::showSources() {
    const auto model = held_.lock();
    if (!model || !tab_ || !tab_->proposal()) return;
    // Marked before the sources open, so what reacts to their opening can already tell that the
    // proposal's are meant.
    tab_->setProposalSources(true);
    summariesOf(*model).showSources(true);
}

}  // namespace OrvoUI::Screens
