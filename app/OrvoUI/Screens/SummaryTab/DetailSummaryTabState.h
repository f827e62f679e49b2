#pragma once
// The state of one meeting's Summary tab, shared by its pieces: the draft
// being edited with its selection, the assistant's proposal and the
// translation switches; which form and pieces show; and the life of the
// draft. The draft is reloaded when another summary version becomes current
// (selection, proposal and proposal sources reset), saved 0.35 s after
// typing stops and at once when the text form goes away or overview and
// document are switched, and settled 1.5 s after typing stops; a wanted
// translation is asked for again whenever the settled text, its version,
// the target, the wish or the request count changes, cancelling the one
// awaited before.
//
// - Reaches the application model only through the bridge it is given,
//   held weakly; without one every piece is hidden and nothing is saved.
// - Its save, settle and translation tasks run on the model's executor and
//   are restarted by stopping the previous one; each reaches the state
//   through a QPointer after its wait.
// - A save writes only while the meeting's document key is still the one it
//   was scheduled under, so an edit never lands in a newer version. A new
//   meeting id first saves the old draft to the old meeting, then loads.
// - Every derived property notifies only when its value changes.
// Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryMention.h"
#include "OrvoUI/Screens/Summary/SummaryScrollSynchronization.h"
#include "OrvoUI/Screens/SummaryTab/SummaryTabRules.h"

#include <qcoro/qcorotask.h>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::Screens {

class DetailSummaryTabState : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT

    // What the host gives.
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(bool inspectorVisible READ inspectorVisible WRITE setInspectorVisible NOTIFY
                   inspectorVisibleChanged)
    // The tab is on screen; its text form counts as shown only then.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(TranslationDisplay translationDisplay READ translationDisplay WRITE
                   setTranslationDisplay NOTIFY translationDisplayChanged)

    // The tab's own state.
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString settledDraft READ settledDraft NOTIFY settledDraftChanged)
    Q_PROPERTY(QString selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(int selectionLocation READ selectionLocation NOTIFY selectionChanged)
    Q_PROPERTY(int selectionLength READ selectionLength NOTIFY selectionChanged)
    Q_PROPERTY(
        bool assistantBusy READ assistantBusy WRITE setAssistantBusy NOTIFY assistantBusyChanged)
    Q_PROPERTY(bool hasProposal READ hasProposal NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalMarkdown READ proposalMarkdown NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalBase READ proposalBase NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalSelection READ proposalSelection NOTIFY proposalChanged)
    Q_PROPERTY(QString proposedOperation READ proposedOperation NOTIFY proposalChanged)
    // "" for none.
    Q_PROPERTY(QString assistantError READ assistantError WRITE setAssistantError NOTIFY
                   assistantErrorChanged)
    Q_PROPERTY(bool showingOriginal READ showingOriginal WRITE setShowingOriginal NOTIFY
                   showingOriginalChanged)
    Q_PROPERTY(bool translationOpen READ translationOpen WRITE setTranslationOpen NOTIFY
                   translationOpenChanged)
    Q_PROPERTY(bool translationEnabled READ translationEnabled WRITE setTranslationEnabled NOTIFY
                   translationEnabledChanged)
    Q_PROPERTY(int translationRequest READ translationRequest WRITE setTranslationRequest NOTIFY
                   translationRequestChanged)
    Q_PROPERTY(bool assistantExpanded READ assistantExpanded WRITE setAssistantExpanded NOTIFY
                   assistantExpandedChanged)
    Q_PROPERTY(bool proposalSources READ proposalSources WRITE setProposalSources NOTIFY
                   proposalSourcesChanged)
    Q_PROPERTY(OrvoUI::Screens::SummaryScrollSynchronization* translationScroll READ
                   translationScroll CONSTANT)
    Q_PROPERTY(bool webEditing READ webEditing WRITE setWebEditing NOTIFY webEditingChanged)

    // Worked out from the model, the store and the state.
    Q_PROPERTY(bool webForm READ webForm NOTIFY webFormChanged)
    Q_PROPERTY(bool showsControls READ showsControls NOTIFY showsControlsChanged)
    Q_PROPERTY(bool showsTranslationProgress READ showsTranslationProgress NOTIFY
                   showsTranslationProgressChanged)
    Q_PROPERTY(bool showsJobCard READ showsJobCard NOTIFY showsJobCardChanged)
    Q_PROPERTY(bool showsSpeakersChangedNote READ showsSpeakersChangedNote NOTIFY
                   showsSpeakersChangedNoteChanged)
    Q_PROPERTY(bool showsComparison READ showsComparison NOTIFY showsComparisonChanged)
    Q_PROPERTY(bool showsEmptyCard READ showsEmptyCard NOTIFY showsEmptyCardChanged)
    Q_PROPERTY(bool showsOverview READ showsOverview NOTIFY showsOverviewChanged)
    Q_PROPERTY(bool showsDocument READ showsDocument NOTIFY showsDocumentChanged)
    Q_PROPERTY(bool showsAssistantComposer READ showsAssistantComposer NOTIFY
                   showsAssistantComposerChanged)
    Q_PROPERTY(bool showsGenerationComposer READ showsGenerationComposer NOTIFY
                   showsGenerationComposerChanged)
    Q_PROPERTY(bool railInline READ railInline NOTIFY railInlineChanged)
    Q_PROPERTY(bool railFloating READ railFloating NOTIFY railFloatingChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY wideChanged)
    Q_PROPERTY(QString documentKey READ documentKey NOTIFY documentKeyChanged)
    Q_PROPERTY(bool jobGenerating READ jobGenerating NOTIFY jobChanged)
    Q_PROPERTY(QString jobError READ jobError NOTIFY jobChanged)
    // Wall-clock seconds since 1970 at which the running job began;
    // undefined when none runs.
    Q_PROPERTY(QVariant jobStarted READ jobStarted NOTIFY jobChanged)
    Q_PROPERTY(QString jobLayout READ jobLayout NOTIFY jobChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY jobChanged)
    // 0 while no version is compared.
    Q_PROPERTY(int comparedVersion READ comparedVersion NOTIFY comparedVersionChanged)
    Q_PROPERTY(QStringList diagramSources READ diagramSources NOTIFY diagramSourcesChanged)
    // The settled draft's translation, finished or so far; "" for none.
    Q_PROPERTY(QString translation READ translation NOTIFY translationChanged)
    Q_PROPERTY(bool translationInProgress READ translationInProgress NOTIFY translationChanged)
    Q_PROPERTY(bool sideBySide READ sideBySide NOTIFY translationChanged)
    Q_PROPERTY(bool translationAlone READ translationAlone NOTIFY translationChanged)
    Q_PROPERTY(QString inlineTranslation READ inlineTranslation NOTIFY translationChanged)

  public:
    // The display modes of a translation, in their order.
    enum TranslationDisplay { Inline, SideBySide, TranslationOnly, Off };
    Q_ENUM(TranslationDisplay)

    static constexpr double saveDelaySeconds = 0.35;
    static constexpr double settleDelaySeconds = 1.5;

    // What starts a translation run; the model's translateSummary unless a
    // test stands in for it.
    using Translate =
        std::function<QCoro::Task<void>(Model::AppModel&, std::string, std::stop_token)>;

    explicit DetailSummaryTabState(QObject* parent = nullptr);
    // Saves a pending edit, as leaving the tab does.
    ~DetailSummaryTabState() override;

    QString meetingID() const { return QString::fromStdString(meetingID_); }
    void setMeetingID(const QString& meetingID);
    bool inspectorVisible() const { return inspectorVisible_; }
    void setInspectorVisible(bool visible);
    bool active() const { return active_; }
    void setActive(bool active);
    TranslationDisplay translationDisplay() const { return translationDisplay_; }
    void setTranslationDisplay(TranslationDisplay display);
    void setTranslate(Translate translate) { translate_ = std::move(translate); }

    QString draft() const { return draft_; }
    void setDraft(const QString& draft);
    QString settledDraft() const { return settledDraft_; }
    QString selection() const { return selection_; }
    int selectionLocation() const { return static_cast<int>(selectedRange_.location); }
    int selectionLength() const { return static_cast<int>(selectedRange_.length); }
    // The editor's report of its selection, in Markdown source terms.
    Q_INVOKABLE void select(int location, int length, const QString& text);
    const std::vector<Model::SummaryMention>& mentions() const { return mentions_; }
    void setMentions(std::vector<Model::SummaryMention> mentions);
    bool assistantBusy() const { return assistantBusy_; }
    void setAssistantBusy(bool busy);
    const std::optional<Model::SummaryAssistantResult>& proposal() const { return proposal_; }
    // The proposal with the draft, range, selection and operation it was
    // asked for with; none clears them to their starting values.
    void setProposal(std::optional<Model::SummaryAssistantResult> proposal,
                     std::string operation = "refine");
    // A request leaves: the draft, range, selection and operation it is
    // sent with are noted and any proposal goes.
    void beginProposal(std::string operation);
    // Its answer, kept with what was noted when it left.
    void receiveProposal(Model::SummaryAssistantResult proposal);
    bool hasProposal() const { return proposal_.has_value(); }
    QString proposalMarkdown() const;
    QString proposalBase() const { return proposalBase_; }
    Model::UTF16Range proposalRange() const { return proposalRange_; }
    QString proposalSelection() const { return proposalSelection_; }
    QString proposedOperation() const { return proposedOperation_; }
    QString assistantError() const { return assistantError_; }
    void setAssistantError(const QString& error);
    bool showingOriginal() const { return showingOriginal_; }
    void setShowingOriginal(bool showing);
    bool translationOpen() const { return translationOpen_; }
    void setTranslationOpen(bool open);
    bool translationEnabled() const { return translationEnabled_; }
    void setTranslationEnabled(bool enabled);
    int translationRequest() const { return translationRequest_; }
    void setTranslationRequest(int request);
    bool assistantExpanded() const { return assistantExpanded_; }
    void setAssistantExpanded(bool expanded);
    bool proposalSources() const { return proposalSources_; }
    void setProposalSources(bool shown);
    SummaryScrollSynchronization* translationScroll() { return &translationScroll_; }
    bool webEditing() const { return webEditing_; }
    void setWebEditing(bool editing);
    // Whether a save is scheduled and not yet run.
    bool savePending() const { return saveTask_.has_value(); }

    bool webForm() const { return webForm_; }
    bool showsControls() const { return pieces_.controls; }
    bool showsTranslationProgress() const { return pieces_.translationProgress; }
    bool showsJobCard() const { return pieces_.jobCard; }
    bool showsSpeakersChangedNote() const { return pieces_.speakersChangedNote; }
    bool showsComparison() const { return pieces_.comparison; }
    bool showsEmptyCard() const { return pieces_.emptyCard; }
    bool showsOverview() const { return pieces_.overview; }
    bool showsDocument() const { return pieces_.document; }
    bool showsAssistantComposer() const { return pieces_.assistantComposer; }
    bool showsGenerationComposer() const { return pieces_.generationComposer; }
    bool railInline() const { return rail_ == SummaryTabRules::RailPlacement::inline_; }
    bool railFloating() const { return rail_ == SummaryTabRules::RailPlacement::floating; }
    bool wide() const { return wide_; }
    QString documentKey() const { return QString::fromStdString(documentKey_); }
    bool jobGenerating() const { return job_.generating; }
    QString jobError() const { return job_.error; }
    QVariant jobStarted() const { return job_.started; }
    QString jobLayout() const { return job_.layout; }
    int lineCount() const { return job_.lineCount; }
    int comparedVersion() const { return comparedVersion_; }
    QStringList diagramSources() const { return diagramSources_; }
    QString translation() const { return translation_.text; }
    bool translationInProgress() const { return translation_.inProgress; }
    bool sideBySide() const { return translation_.sideBySide; }
    bool translationAlone() const { return translation_.alone; }
    QString inlineTranslation() const { return translation_.inlineText; }

    // The pieces shown, in the order the column stacks them.
    Q_INVOKABLE QStringList shownPieces() const;
    // The style bar's rewrite: page editing off, then the page's rewrite
    // composer of this meeting opened, or closed when it is open.
    Q_INVOKABLE void toggleRewrite();
    // Cancels the pending save and saves the draft at once when it differs
    // from the stored document.
    Q_INVOKABLE void flushSave();
    // The tab's view goes, as a state made with it would: a pending edit is
    // saved, the tasks stop and the tab's own fields start again, the draft
    // read from the store, so the next view opens as on a new state. An
    // answer asked for before comes to nothing.
    void close();
    // Moves at each close: work that outlives a wait belongs to the view of
    // the number it noted.
    int showing() const { return showing_; }

  signals:
    void meetingIDChanged();
    void inspectorVisibleChanged();
    void activeChanged();
    void translationDisplayChanged();
    void draftChanged();
    void settledDraftChanged();
    void selectionChanged();
    void assistantBusyChanged();
    void proposalChanged();
    void assistantErrorChanged();
    void showingOriginalChanged();
    void translationOpenChanged();
    void translationEnabledChanged();
    void translationRequestChanged();
    void assistantExpandedChanged();
    void proposalSourcesChanged();
    void webEditingChanged();
    void webFormChanged();
    void showsControlsChanged();
    void showsTranslationProgressChanged();
    void showsJobCardChanged();
    void showsSpeakersChangedNoteChanged();
    void showsComparisonChanged();
    void showsEmptyCardChanged();
    void showsOverviewChanged();
    void showsDocumentChanged();
    void showsAssistantComposerChanged();
    void showsGenerationComposerChanged();
    void railInlineChanged();
    void railFloatingChanged();
    void wideChanged();
    void documentKeyChanged();
    void jobChanged();
    void comparedVersionChanged();
    void diagramSourcesChanged();
    void translationChanged();

  private:
    struct Job {
        bool generating = false;
        QString error{};
        QVariant started{};
        QString layout{};
        int lineCount = 0;
        bool operator==(const Job&) const = default;
    };
    struct Translation {
        QString text{};
        bool inProgress = false;
        bool sideBySide = false;
        bool alone = false;
        QString inlineText{};
        bool operator==(const Translation&) const = default;
    };

    TopicTable topics() override;
    void leaving(const std::shared_ptr<Model::AppModel>& next) override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void onModelTopic(Model::AppModelTopic topic);
    // Follows a change of the stored data: a new document key reloads.
    void refresh();
    // The translation display follows the model's choice.
    void followDisplayMode();
    // Recomputes what follows the draft and the model's state.
    void derive();
    void reload();
    bool textFormShown() const;
    void followTextForm();
    void scheduleSave(const QString& markdown);
    // Writes text typed under a document key: into the current version,
    // or, once another version is current, into the one it was typed in.
    void saveTyped(Model::AppModel& model, const std::string& markdown,
                   const std::string& meetingID, const std::string& documentKey);
    // Text typed into a version that is no longer current, written there
    // with a word where to find it.
    void keepInEarlierVersion(Model::AppModel& model, const std::string& markdown,
                              const std::string& meetingID, const std::string& documentKey);
    void restartSettle();
    void setSettledDraft(const QString& settled);
    std::string translationIdentity() const;
    // Starts the translation task again when its identity changed, or at
    // once with `force`.
    void followTranslation(bool force);
    void stopTasks();
    std::string storedDocument() const;

    static QCoro::Task<void> saveLater(QPointer<DetailSummaryTabState> self,
                                       OrvoRuntime::MainExecutor& executor, std::string markdown,
                                       std::string meetingID, std::string documentKey,
                                       std::stop_token stop);
    static QCoro::Task<void> settleLater(QPointer<DetailSummaryTabState> self,
                                         OrvoRuntime::MainExecutor& executor, std::stop_token stop);

    std::string meetingID_;
    bool inspectorVisible_ = false;
    bool active_ = false;
    TranslationDisplay translationDisplay_ = SideBySide;
    Translate translate_;

    QString draft_;
    QString settledDraft_;
    QString selection_;
    Model::UTF16Range selectedRange_{};
    std::vector<Model::SummaryMention> mentions_;
    bool assistantBusy_ = false;
    std::optional<Model::SummaryAssistantResult> proposal_;
    QString proposalBase_;
    Model::UTF16Range proposalRange_{};
    QString proposalSelection_;
    QString proposedOperation_ = QStringLiteral("refine");
    QString assistantError_;
    bool showingOriginal_ = false;
    bool translationOpen_ = false;
    bool translationEnabled_ = false;
    int translationRequest_ = 0;
    bool assistantExpanded_ = false;
    bool proposalSources_ = false;
    SummaryScrollSynchronization translationScroll_;
    bool webEditing_ = false;

    int showing_ = 0;

    std::optional<std::stop_source> saveTask_;
    std::optional<std::stop_source> settleTask_;
    std::optional<std::stop_source> translationTask_;

    // What the last refresh found.
    std::string documentKey_;
    // The draft as it was last loaded or written under the document key.
    QString savedDraft_;
    std::optional<Model::SummaryViewMode> viewMode_;
    bool formShown_ = false;
    std::string translationIdentity_;
    std::string translationKey_;
    // The settled draft's translation as the model holds it.
    bool translationFound_ = false;
    QString translationText_;
    bool translationRunning_ = false;
    SummaryTabRules::Facts facts_{};
    SummaryTabRules::Pieces pieces_{};
    SummaryTabRules::RailPlacement rail_ = SummaryTabRules::RailPlacement::none;
    bool wide_ = false;
    bool webForm_ = false;
    Job job_{};
    int comparedVersion_ = 0;
    QStringList diagramSources_;
    Translation translation_{};
};

}  // namespace OrvoUI::Screens
