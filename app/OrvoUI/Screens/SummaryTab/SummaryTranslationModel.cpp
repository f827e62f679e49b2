/*
 * Gathers what the translation control, strip and popover show into one `Shown` snapshot and
 * passes the user's actions back to the tab state or the app model. Attaching a tab runs
 * `follow()`, which takes the model from the tab's bridge and connects to its topics; those
 * signals and the tab's own lead to `refresh()`, which builds a fresh snapshot with `read()` and
 * announces it when it differs. The actions never write to the snapshot: their effect comes back
 * through the same signals. The texts and widths come from free functions that hold no state.
 */
#include "OrvoUI/Screens/SummaryTab/SummaryTranslationModel.h"

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Screens/Live/LiveMenuRules.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace OrvoUI::Screens {

namespace SummaryTranslationRules {

// Busy outranks done: while a run is on, the label reports it even if this text already has a
// finished translation. Without a draft there is no share to show, so the text stays general and
// the line stays hidden.
Label label(bool busy, const std::optional<Model::SummaryTranslationDraft>& draft, bool done,
            std::string_view language) {
    Label made;
    if (busy) {
        made.symbol = Symbol::spinner;
        if (draft) {
            made.fraction = draft->fraction();
            // Floored so that a fraction of 0.996 reads 99%, where rounding would already claim
            // 100%.
            const auto percent = static_cast<long long>(std::floor(made.fraction * 100.0));
            made.text = "Translating " + std::to_string(percent) + "%";
            made.line = true;
        } else {
            made.text = "Translating\u2026";
        }
        return made;
    }
    if (done) {
        made.symbol = Symbol::check;
        made.text = "Translated \u00b7 " + std::string(language);
    } else {
        made.text = "Translate";
    }
    return made;
}

// A failed draft says so before its counts are looked at, so a stopped run never reads as still
// translating.
std::string stripText(const Model::SummaryTranslationDraft& draft) {
    if (draft.failed) return "Translation paused";
    return "Translating " + std::to_string(draft.completed) + " of " + std::to_string(draft.total);
}

Download download(const Model::DownloadProgress& progress) {
    Download made;
    // A NaN would pass through the clamp unchanged, and since NaN never equals itself, each later
    // refresh would count as a change. A fraction that is not finite is therefore treated as
    // unknown.
    if (progress.fraction && std::isfinite(*progress.fraction)) {
        made.fraction = std::clamp(*progress.fraction, 0.0, 1.0);
    }
    // Byte counts win the text, but the fraction set above still drives the bar.
    if (auto bytes = Model::CountFormat::byteProgress(progress.bytesWritten, progress.totalBytes)) {
        made.text = std::move(*bytes);
    } else if (!made.fraction) {
        made.text = "Connecting to download service\u2026";
    } else {
        // Rounded here, unlike the label: 0.426 reads 43%. The clamp above keeps the result within
        // 0 to 100.
        const auto percent = static_cast<long long>(std::llround(*made.fraction * 100.0));
        made.text = "Downloading " + std::to_string(percent) + "%";
    }
    return made;
}

bool showsDownloadPanel(const Model::TranslationEngineState& engine) {
    using K = Model::TranslationEngineState::Kind;
    return engine.kind == K::needsDownload || engine.kind == K::downloading;
}

// A label 120 wide at 0.25 gives 30; at 0.05 the share would be 6, so the minimum of 8 applies.
double lineWidth(double labelWidth, double fraction) {
    return std::max(8.0, labelWidth * std::clamp(fraction, 0.0, 1.0));
}

}  // namespace SummaryTranslationRules

SummaryTranslationModel::SummaryTranslationModel(QObject* parent) : QObject(parent) {}

// `follow()` reads the tab through the link, so it has to come after the attach. A null tab goes
// the same way and brings the shown values back to their defaults.
void SummaryTranslationModel::setTabState(DetailSummaryTabState* tab) {
    if (!tab_.attach(
            tab, this, [this] { follow(); }, [this] { refresh(); },
            &DetailSummaryTabState::meetingIDChanged, &DetailSummaryTabState::settledDraftChanged,
            &DetailSummaryTabState::documentKeyChanged))
        return;
    follow();
    emit tabStateChanged();
}

// Runs on attaching a tab and on each change of its bridge. The bridge is set before the model is
// asked for, as the model is reached through it.
void SummaryTranslationModel::follow() {
    held_.setBridge(tab_ ? tab_->bridge() : nullptr);
    const auto model = held_.lentModel();
    held_.reset(model);
    if (model) {
        held_.add(connectChanged(*model, this, [this](Model::AppModelTopic topic) {
            using SummaryTranslation = Model::AppModelSummaryTranslationTopic;
            using Translation = Model::AppModelTranslationTopic;
            // These topics have to cover the model values `read()` uses. A value read there
            // without its topic here would stay stale on screen until some other signal caused a
            // refresh.
            if (topic.oneOf({SummaryTranslation::summaryTranslations,
                             SummaryTranslation::summaryTranslationDrafts,
                             SummaryTranslation::summaryTranslationBusy,
                             SummaryTranslation::summaryDocuments, Translation::translationEngine,
                             Translation::translationDestination,
                             Translation::translationDisplayMode,
                             Translation::enabledTranslationLanguages}))
                refresh();
        }));
        held_.add(
            connect(&storeOf(*model), &Model::MeetingStore::changed, this, [this] { refresh(); }));
    }
    // Also reached without a model, so that values from the one before do not stay on screen.
    refresh();
}

// The snapshot is replaced before the signal goes out, because QML reads the getters again in
// response and must find the new values.
void SummaryTranslationModel::refresh() {
    Shown next = read();
    if (next == shown_) return;
    shown_ = std::move(next);
    emit changed();
}

// Without a model, a tab or a meeting id the result is a default `Shown`: its label text is empty,
// not "Translate", and it has no targets.
SummaryTranslationModel::Shown SummaryTranslationModel::read() const {
    Shown next;
    const auto model = held_.lock();
    if (!model || !tab_ || tab_->meetingID().isEmpty()) return next;
    // One key serves both lookups below, so the draft and the finished translation belong to the
    // same text.
    const std::string key = summaryTranslationOf(*model).summaryTranslationKey(
        tab_->meetingID().toStdString(), tab_->settledDraft().toStdString());
    std::optional<Model::SummaryTranslationDraft> draft;
    const auto& drafts = summaryTranslationOf(*model).summaryTranslationDrafts.get();
    if (const auto found = drafts.find(key); found != drafts.end()) draft = found->second;
    const bool finished = summaryTranslationOf(*model).summaryTranslations.get().count(key) > 0;
    const Model::TranslationDestination target = translationOf(*model).translationDestination.get();

    // This flag is not tied to the key. When another text is being translated it is true while
    // `draft` is empty, and the label then shows no percentage.
    next.busy = summaryTranslationOf(*model).summaryTranslationBusy.get();
    next.hasDraft = draft.has_value();
    next.hasTranslation = finished || draft.has_value();
    // The length is passed along, so nothing depends on a terminating null.
    next.languageLabel = QString::fromUtf8(Model::label(target).data(),
                                           static_cast<qsizetype>(Model::label(target).size()));
    // A draft outranks a finished translation. With both present and nothing running, the label
    // offers "Translate" while `hasTranslation` stays true.
    next.label =
        SummaryTranslationRules::label(next.busy, draft, finished && !draft, Model::label(target));
    if (draft) {
        next.stripText = QString::fromStdString(SummaryTranslationRules::stripText(*draft));
        next.paused = draft->failed;
        next.draftFraction = draft->fraction();
    }
    const Model::TranslationEngineState& engine = translationOf(*model).translationEngine.get();
    next.downloadPanel = SummaryTranslationRules::showsDownloadPanel(engine);
    next.downloading = engine.kind == Model::TranslationEngineState::Kind::downloading;
    // Otherwise the download keeps its defaults, an empty text and no fraction, which QML reads as
    // -1.
    if (next.downloading) next.download = SummaryTranslationRules::download(engine.progress);
    next.displaySegment = displayModeSegment(translationOf(*model).translationDisplayMode.get());
    // The selected mark comes from comparing with the current target, so a target that is not
    // among the choices leaves every row unmarked.
    for (const Model::TranslationDestination choice : translationOf(*model).translationChoices())
        next.targets.push_back(App::TranslationChoice(choice, choice == target));
    return next;
}

// The translate case leaves the switch for the last return, which gives the function a result on
// every path.
QString SummaryTranslationModel::labelSymbol() const {
    switch (shown_.label.symbol) {
        case SummaryTranslationRules::Symbol::spinner:
            return QStringLiteral("spinner");
        case SummaryTranslationRules::Symbol::check:
            return QStringLiteral("check");
        case SummaryTranslationRules::Symbol::translate:
            break;
    }
    return QStringLiteral("translate");
}

double SummaryTranslationModel::lineWidth(double labelWidth, double fraction) {
    return SummaryTranslationRules::lineWidth(labelWidth, fraction);
}

void SummaryTranslationModel::translateDocument() {
    const auto model = held_.lock();
    if (!model || !tab_) return;
    // The wish last, so that the tab starts one run for all four changes.
    tab_->setTranslationRequest(tab_->translationRequest() + 1);
    // A display mode other than off is the user's choice and stays as it is.
    if (translationOf(*model).translationDisplayMode.get() == Model::TranslationDisplayMode::off) {
        translationOf(*model).showTranslations(Model::TranslationDisplayMode::sideBySide);
    }
    tab_->setTranslationOpen(false);
    tab_->setTranslationEnabled(true);
}

// Removal goes by the meeting id alone, not by the key of the settled draft that `read()` looks
// up.
void SummaryTranslationModel::removeTranslation(bool closePopover) {
    const auto model = held_.lock();
    if (!model || !tab_) return;
    summaryTranslationOf(*model).removeSummaryTranslation(tab_->meetingID().toStdString());
    tab_->setTranslationEnabled(false);
    if (closePopover) tab_->setTranslationOpen(false);
}

// Needs no model, as it only touches the tab. The raised count marks a new request even when
// translation is already enabled, and the display mode and popover are left alone.
void SummaryTranslationModel::retry() {
    if (!tab_) return;
    tab_->setTranslationRequest(tab_->translationRequest() + 1);
    tab_->setTranslationEnabled(true);
}

// A segment that stands for no mode is ignored. The shown segment moves only when the model
// reports its new display mode.
void SummaryTranslationModel::chooseDisplay(int segment) {
    const auto model = held_.lock();
    const auto mode = displayModeAtSegment(segment);
    if (model && mode) translationOf(*model).showTranslations(*mode);
}

// A code that matches no destination changes nothing, so the current target stays.
void SummaryTranslationModel::chooseTarget(const QString& code) {
    const auto model = held_.lock();
    const auto target = Model::fromRawValue<Model::TranslationDestination>(code.toStdString());
    if (model && target) translationOf(*model).translateInto(*target);
}

void SummaryTranslationModel::download() {
    if (const auto model = held_.lock()) translationOf(*model).downloadTranslationModel();
}

void SummaryTranslationModel::cancelDownload() {
    if (const auto model = held_.lock()) translationOf(*model).cancelTranslationDownload();
}

}  // namespace OrvoUI::Screens
