/*
 * Keeps the assistant composer's state for QML and turns edits into change signals. Words, the
 * picker's visibility and the options are computed on each read from the stored text, mentions,
 * picking flag and granted files, so a setter must emit every signal its change can affect.
 * Choosing, completing and adding files go through one add step, which keeps the list rule and
 * tidies the text. Folder listing finishes later and is matched to the draft by an epoch that a
 * reset moves. The static functions at the end adapt QML's types to the plain composer rules.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryComposerModels.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryMention.h"
#include "OrvoUI/Model/WebSummary.h"

#include "OrvoUI/Model/MentionCatalog.h"
#include "OrvoUI/Model/Services/AgentSession.h"
#include "OrvoUI/Screens/SummaryTab/SummaryComposerRules.h"

#include "Text/Text.h"

#include <QPointer>

#include <functional>

#include <algorithm>

namespace OrvoUI::Screens {

using Model::AppModel;
using Model::SummaryMention;

QString SummaryMentionFace::id() const {
    return qtText(value_.id());
}

QString SummaryMentionFace::label() const {
    return qtText(value_.label());
}

QString SummaryMentionFace::icon() const {
    return qtText(Model::rawValue(value_.icon()));
}

SummaryAssistantDraft::SummaryAssistantDraft(QObject* parent) : App::Presenter(parent) {}

SummaryAssistantDraft::~SummaryAssistantDraft() = default;

App::Presenter::TopicTable SummaryAssistantDraft::topics() {
    // Titles, workspaces and AI settings change what may be mentioned.
    return {onAny<Model::MeetingStore>(&SummaryAssistantDraft::optionsChanged)};
}

// Options are read through the held model, so a change of model makes the shown list stale.
void SummaryAssistantDraft::following(const std::shared_ptr<Model::AppModel>&) {
    emit optionsChanged();
}

void SummaryAssistantDraft::setMeetingID(const QString& meetingID) {
    if (meetingID == meetingID_) return;
    meetingID_ = meetingID;
    emit meetingIDChanged();
    emit optionsChanged();
}

void SummaryAssistantDraft::setText(const QString& text) {
    if (text == text_) return;
    // Visibility derives from the text as well as the picking flag, so it is sampled before the
    // text changes. Going from empty text to "@" turns it from false to true without touching the
    // flag.
    const bool before = pickerShown();
    text_ = text;
    emit textChanged();
    emit optionsChanged();
    announcePicker(before);
}

void SummaryAssistantDraft::setPicking(bool picking) {
    if (picking == picking_) return;
    const bool before = pickerShown();
    picking_ = picking;
    emit pickingChanged();
    announcePicker(before);
}

void SummaryAssistantDraft::announcePicker(bool before) {
    if (pickerShown() != before) emit pickerShownChanged();
}

QString SummaryAssistantDraft::words() const {
    return qtText(assistantInstruction(text_.toStdString()).words);
}

bool SummaryAssistantDraft::filled() const {
    return assistantInstruction(text_.toStdString()).filled;
}

bool SummaryAssistantDraft::pickerShown() const {
    return picking_ || Model::MentionQuery::active(text_.toStdString()).has_value();
}

QList<SummaryMentionFace> SummaryAssistantDraft::mentions() const {
    // The braces select QList's iterator-range constructor, which builds one face from each stored
    // mention.
    return {mentions_.begin(), mentions_.end()};
}

std::vector<Model::MentionOption> SummaryAssistantDraft::currentOptions() const {
    const auto model = held();
    if (!model) return {};
    // When the button opened the picker and no mention is being typed, the catalog is asked with
    // an empty query.
    const std::string query = Model::MentionQuery::active(text_.toStdString()).value_or("");
    return Model::MentionCatalog::options(storeOf(*model), meetingID_.toStdString(), query,
                                          mentions_, granted_);
}

QList<SummaryMentionOptionFace> SummaryAssistantDraft::options() const {
    // Kept in a named vector because begin and end must come from the same one; each call of
    // currentOptions builds another.
    const std::vector<Model::MentionOption> options = currentOptions();
    return {options.begin(), options.end()};
}

bool SummaryAssistantDraft::add(const SummaryMention& mention) {
    // A refused mention returns before anything else, leaving the typed query and the picker as
    // they were.
    if (!addMention(mentions_, mention)) return false;
    const bool before = pickerShown();
    cutQuery();
    picking_ = false;
    emit mentionsChanged();
    emit pickingChanged();
    emit optionsChanged();
    announcePicker(before);
    return true;
}

void SummaryAssistantDraft::cutQuery() {
    const std::string text = text_.toStdString();
    if (!Model::MentionQuery::active(text)) return;
    text_ = qtText(Model::MentionQuery::removingActive(text));
    emit textChanged();
}

bool SummaryAssistantDraft::choose(const QString& optionID) {
    const std::string id = optionID.toStdString();
    // The options are rebuilt here, not taken from what the picker last showed, so an option that
    // has since gone or become unavailable is refused.
    for (const Model::MentionOption& option : currentOptions()) {
        if (option.id() == id) return option.available && add(option.mention);
    }
    return false;
}

bool SummaryAssistantDraft::complete() {
    const auto mention = returnCompletion(currentOptions(), text_.toStdString());
    return mention && add(*mention);
}

void SummaryAssistantDraft::remove(const QString& mentionID) {
    const std::string id = mentionID.toStdString();
    const auto removed =
        std::erase_if(mentions_, [&](const SummaryMention& m) { return m.id() == id; });
    // An unknown id emits nothing. After a real removal the options are announced too, because the
    // catalog is given the current mentions.
    if (removed == 0) return;
    emit mentionsChanged();
    emit optionsChanged();
}

void SummaryAssistantDraft::addFiles(const QList<QUrl>& files) {
    std::vector<std::filesystem::path> chosen;
    for (const QUrl& url : files) {
        if (url.isLocalFile()) chosen.emplace_back(url.toLocalFile().toStdString());
    }
    // Refusals are ignored, so files are taken in order until the list is full: with seven
    // mentions held and three new text files, the first is added and two are dropped.
    for (const std::filesystem::path& path : mentionableFiles(chosen))
        add(SummaryMention::file(path));
    // Sampled after the loop because each successful add has already announced its own change. The
    // cut below matters when no file was added; otherwise the query is already gone.
    const bool before = pickerShown();
    cutQuery();
    emit optionsChanged();
    announcePicker(before);
}

namespace {

// A slow or stalled mount must not freeze the window: the folders are read
// off the main thread, and the answer is dropped if the composer has gone.
QCoro::Task<void> listTextFiles(OrvoRuntime::MainExecutor& executor,
                                std::vector<std::filesystem::path> roots,
                                std::function<void(std::vector<std::filesystem::path>)> done) {
    // Named before the co_await: g++ 12 mishandles a capturing lambda
    // written inside the awaited expression.
    auto list = [roots = std::move(roots)] { return Model::MentionCatalog::files(roots, 40); };
    std::vector<std::filesystem::path> files = co_await executor.runInBackground(std::move(list));
    done(std::move(files));
}

}  // namespace

void SummaryAssistantDraft::listGrantedFiles() {
    const auto model = held();
    // Without a model the flag stays unset, so a later call can still list. Once set it stays set
    // after the files arrive, and only a reset permits another listing.
    if (!model || listing_) return;
    listing_ = true;
    QPointer<SummaryAssistantDraft> self(this);
    OrvoRuntime::spawn(
        listTextFiles(environmentOf(*model).executor, agentOf(*model).roots(),
                      [self, epoch = epoch_](std::vector<std::filesystem::path> files) {
                          // The pointer is tested before the epoch is read through it. A listing
                          // begun at epoch 0 is dropped if a reset has moved the draft to 1, so
                          // old files cannot land in the new draft.
                          if (!self || self->epoch_ != epoch) return;
                          self->granted_ = std::move(files);
                          emit self->optionsChanged();
                      }),
        "assistant.files");
}

void SummaryAssistantDraft::reset() {
    ++epoch_;
    listing_ = false;
    // What was held is noted before clearing, and signals go out only after all fields are empty,
    // so a handler reading any property sees the finished reset. The meeting ID is kept.
    const bool before = pickerShown();
    const bool filledText = !text_.isEmpty();
    const bool hadMentions = !mentions_.empty();
    const bool hadFiles = !granted_.empty();
    const bool wasPicking = picking_;
    text_.clear();
    picking_ = false;
    mentions_.clear();
    granted_.clear();
    if (filledText) emit textChanged();
    if (wasPicking) emit pickingChanged();
    if (hadMentions) emit mentionsChanged();
    if (filledText || hadMentions || hadFiles) emit optionsChanged();
    announcePicker(before);
}

QString SummaryComposerRules::assistantTitle(int selectedCharacters) {
    // Negative counts become 0 before the cast, as -1 would turn into a huge unsigned number. The
    // Screens qualifier is needed because the bare name would find this member instead of the free
    // function.
    return qtText(
        Screens::assistantTitle(static_cast<std::size_t>(std::max(0, selectedCharacters))));
}

QString SummaryComposerRules::assistantContextLine(int mentions) {
    return qtText(Screens::assistantContextLine(static_cast<std::size_t>(std::max(0, mentions))));
}

int SummaryComposerRules::characters(const QString& text) {
    return static_cast<int>(platform::text::graphemeCount(text.toStdString()));
}

bool SummaryComposerRules::rewriteValid(const QString& instruction) {
    return rewriteInstructionValid(instruction.toStdString());
}

QString SummaryComposerRules::rewriteTitle(bool part, int layout) {
    // Bounds the QML integer before it becomes an enum value: -1 is read as 0 and 7 as 3.
    const int clamped = std::clamp(layout, 0, 3);
    return qtText(Screens::rewriteTitle(part, static_cast<Model::WebSummaryLayout>(clamped)));
}

QString SummaryComposerRules::rewriteCounter(const QString& instruction) {
    return qtText(Screens::rewriteCounter(instruction.toStdString()));
}

bool SummaryComposerRules::savable(const QString& draft) {
    return !platform::text::trimmedWhiteSpace(draft.toStdString()).empty();
}

}  // namespace OrvoUI::Screens
