#pragma once
// What the Ask screen reads and does, for QML, made in QML over `AppBridge`:
// `AskScreenView` (AskScreenRules.h) for the window's width class and the
// screen's `historyOpen`, as properties that tell `changed` only when any
// of them moved, on any change of the model or the store (a workspace
// deleted under the scope included). Its actions send the composer's
// question, press a suggestion, a history row or a chip, start a new chat,
// choose the mode and open the demonstration's citations. The turns
// themselves come from `AppBridge.ask.turns`.
//
// The one-meeting figure reads the whole transcript, so `TranscriptTokens`
// keeps it until the store's `meetingData` changes. It owns the agent
// panel's, the sources panel's and the AI status button's presenters, and
// those of the conversation's turns, which follow its model. Main
// thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/ScreenModels/AIAccessPresenter.h"
#include "OrvoUI/Screens/Ask/AgentPanelModel.h"
#include "OrvoUI/Screens/Ask/AskDemoPointFace.h"
#include "OrvoUI/Screens/Ask/AskScopeModels.h"
#include "OrvoUI/Screens/Ask/AskScreenRules.h"
#include "OrvoUI/Screens/Ask/AskTurnPresenters.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace OrvoUI::Screens {

class TranscriptTokens;

// A composer chip: `tone` "accent", "fill", "fillPrimary" or "local";
// `action` "", "scopePicker" or "leaveWorkspace".
class AskChipFace {
    Q_GADGET
    QML_VALUE_TYPE(askChipFace)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString tone READ tone CONSTANT)
    Q_PROPERTY(QString action READ action CONSTANT)

  public:
    AskChipFace() = default;
    explicit AskChipFace(AskChip chip) : value_(std::move(chip)) {}

    QString text() const { return QString::fromStdString(value_.text); }
    QString icon() const { return QString::fromStdString(value_.icon); }
    QString tone() const;
    QString action() const;

    bool operator==(const AskChipFace& other) const { return value_ == other.value_; }

  private:
    AskChip value_;
};

// A row of the history column: a header, or a question.
class AskHistoryFace {
    Q_GADGET
    QML_VALUE_TYPE(askHistoryFace)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool header READ header CONSTANT)
    Q_PROPERTY(bool selected READ selected CONSTANT)
    Q_PROPERTY(bool pressable READ pressable CONSTANT)

  public:
    AskHistoryFace() = default;
    explicit AskHistoryFace(AskHistoryRow row) : value_(std::move(row)) {}

    QString label() const { return QString::fromStdString(value_.label); }
    bool header() const { return value_.header; }
    bool selected() const { return value_.selected; }
    bool pressable() const { return value_.pressable; }

    bool operator==(const AskHistoryFace& other) const { return value_ == other.value_; }

  private:
    AskHistoryRow value_;
};

// A suggested question and the scope it is asked in.
class AskSuggestionFace {
    Q_GADGET
    QML_VALUE_TYPE(askSuggestionFace)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString scope READ scope CONSTANT)

  public:
    AskSuggestionFace() = default;
    explicit AskSuggestionFace(Model::SampleData::Suggestion suggestion)
        : value_(std::move(suggestion)) {}

    QString question() const { return QString::fromStdString(value_.question); }
    QString scope() const { return QString::fromStdString(value_.scope); }

    bool operator==(const AskSuggestionFace& other) const { return value_ == other.value_; }

  private:
    Model::SampleData::Suggestion value_;
};

class AskScreenModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // A LayoutClass.Width (xs 0 … xl 4).
    Q_PROPERTY(int sizeClass READ sizeClass WRITE setSizeClass NOTIFY sizeClassChanged)
    // The same by the layout context's label ("XS" … "XL"); another text
    // changes nothing.
    Q_PROPERTY(
        QString sizeClassLabel READ sizeClassLabel WRITE setSizeClassLabel NOTIFY sizeClassChanged)
    Q_PROPERTY(bool historyOpen READ historyOpen WRITE setHistoryOpen NOTIFY historyOpenChanged)
    Q_PROPERTY(bool sampleMode READ sampleMode NOTIFY changed)
    Q_PROPERTY(bool showsHistory READ showsHistory NOTIFY changed)
    // The newest answered turn's.
    Q_PROPERTY(QList<OrvoUI::App::Citation> lastCites READ lastCites NOTIFY changed)
    Q_PROPERTY(bool showsSources READ showsSources NOTIFY changed)
    Q_PROPERTY(bool hasScopeMeeting READ hasScopeMeeting NOTIFY changed)
    Q_PROPERTY(QString scopeTitle READ scopeTitle NOTIFY changed)
    Q_PROPERTY(QString toolbarTitle READ toolbarTitle NOTIFY changed)
    Q_PROPERTY(bool showsAIStatus READ showsAIStatus NOTIFY changed)
    Q_PROPERTY(bool showsModeSwitch READ showsModeSwitch NOTIFY changed)
    // "agent", "empty", "demonstration" or "conversation".
    Q_PROPERTY(QString content READ content NOTIFY changed)
    // "ask" or "agent".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY changed)
    Q_PROPERTY(
        QList<OrvoUI::Screens::AskSuggestionFace> suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Screens::AskHistoryFace> historyRows READ historyRows NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Screens::AskChipFace> chips READ chips NOTIFY changed)
    // The chip that acts, always the first: its action ("scopePicker",
    // "leaveWorkspace", or "" for none), text, icon and tone. Then the
    // chips that only show.
    Q_PROPERTY(QString actionChip READ actionChip NOTIFY changed)
    Q_PROPERTY(QString actionChipText READ actionChipText NOTIFY changed)
    Q_PROPERTY(QString actionChipIcon READ actionChipIcon NOTIFY changed)
    Q_PROPERTY(QString actionChipTone READ actionChipTone NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Screens::AskChipFace> plainChips READ plainChips NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString figure READ figure NOTIFY changed)
    Q_PROPERTY(bool fieldEnabled READ fieldEnabled NOTIFY changed)
    Q_PROPERTY(QString scopeValue READ scopeValue NOTIFY changed)
    Q_PROPERTY(double composerPadding READ composerPadding NOTIFY sizeClassChanged)
    Q_PROPERTY(int suggestionColumns READ suggestionColumns NOTIFY sizeClassChanged)
    // The demonstration answer's question, its points and the meetings its
    // context box names.
    Q_PROPERTY(QString demoQuestion READ demoQuestion CONSTANT)
    Q_PROPERTY(QList<OrvoUI::Screens::AskDemoPointFace> demoPoints READ demoPoints CONSTANT)
    Q_PROPERTY(QString demoContextMeetings READ demoContextMeetings CONSTANT)
    // The conversation, the bridge's one list of it.
    Q_PROPERTY(OrvoUI::App::AskTurnListModel* turns READ turns NOTIFY bridgeChanged)
    // What the AI status button stands for: the target of what is on screen.
    Q_PROPERTY(int aiTargetKind READ aiTargetKind NOTIFY aiTargetChanged)
    Q_PROPERTY(QString aiTargetID READ aiTargetID NOTIFY aiTargetChanged)

    // The parts' presenters.
    Q_PROPERTY(OrvoUI::Screens::AgentPanelModel* agent READ agent CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::AskSourceCards* sources READ sources CONSTANT)
    Q_PROPERTY(OrvoUI::App::AIAccessPresenter* access READ access CONSTANT)
    // The scope picker's; inactive until the picker shows.
    Q_PROPERTY(OrvoUI::Screens::AskScopeChoices* scopeChoices READ scopeChoices CONSTANT)
    // Each turn view's, by turn id.
    Q_PROPERTY(OrvoUI::Screens::AskTurnPresenters* turnPresenters READ turnPresenters CONSTANT)

  public:
    explicit AskScreenModel(QObject* parent = nullptr);
    ~AskScreenModel() override;

    // For tests without QML.
    void setModel(const std::shared_ptr<Model::AppModel>& model);
    int sizeClass() const { return static_cast<int>(sizeClass_); }
    void setSizeClass(int sizeClass);
    QString sizeClassLabel() const;
    void setSizeClassLabel(const QString& label);
    bool historyOpen() const { return historyOpen_; }
    void setHistoryOpen(bool open);

    const AskScreenView& view() const { return view_; }
    bool sampleMode() const { return view_.sampleMode; }
    bool showsHistory() const { return view_.showsHistory; }
    QList<App::Citation> lastCites() const;
    bool showsSources() const { return view_.showsSources; }
    bool hasScopeMeeting() const { return view_.scopeMeeting.has_value(); }
    QString scopeTitle() const;
    QString toolbarTitle() const;
    bool showsAIStatus() const { return view_.showsAIStatus; }
    bool showsModeSwitch() const { return view_.showsModeSwitch; }
    QString content() const;
    QString mode() const;
    QString emptyTitle() const;
    QString emptySubtitle() const;
    QList<AskSuggestionFace> suggestions() const;
    QList<AskHistoryFace> historyRows() const;
    QList<AskChipFace> chips() const;
    QString actionChip() const;
    QString actionChipText() const;
    QString actionChipIcon() const;
    QString actionChipTone() const;
    QList<AskChipFace> plainChips() const;
    QString placeholder() const;
    QString figure() const;
    bool fieldEnabled() const { return view_.fieldEnabled; }
    QString scopeValue() const;
    double composerPadding() const { return askComposerSidePadding(sizeClass_); }
    int suggestionColumns() const { return askSuggestionColumns(sizeClass_); }
    static QString demoQuestion();
    static QList<AskDemoPointFace> demoPoints();
    static QString demoContextMeetings();
    App::AskTurnListModel* turns() const;
    int aiTargetKind() const;
    QString aiTargetID() const;

    // True once the model took the question: the composer empties then.
    Q_INVOKABLE bool send(const QString& question);
    // In the demo library before anything was asked (and outside a
    // workspace) it only brings the demonstration answer back.
    Q_INVOKABLE void suggest(int index);
    Q_INVOKABLE void newChat();
    Q_INVOKABLE void pressHistory(int index);
    // The chip's action; none for a chip that only shows.
    Q_INVOKABLE void pressChip(int index);
    Q_INVOKABLE void chooseMode(const QString& mode);
    // The demonstration's citation chips all open the sample meeting's
    // transcript.
    Q_INVOKABLE void openDemoCitation();

    AgentPanelModel* agent() const { return agent_; }
    AskSourceCards* sources() const { return sources_; }
    App::AIAccessPresenter* access() const { return access_; }
    AskScopeChoices* scopeChoices() const { return scopeChoices_; }
    AskTurnPresenters* turnPresenters() const { return turnPresenters_; }

  signals:
    void sizeClassChanged();
    void historyOpenChanged();
    void changed();
    // The scope button was pressed.
    void scopePickerRequested();
    void aiTargetChanged();

  private:
    TopicTable topics() override;
    void leaving(const std::shared_ptr<Model::AppModel>& next) override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    // The first chip when it acts.
    const AskChip* acting() const;

    Model::SizeClass sizeClass_ = Model::SizeClass::m;
    bool historyOpen_ = false;
    AskScreenView view_;
    std::unique_ptr<TranscriptTokens> tokens_;
    AgentPanelModel* const agent_ = makePart<AgentPanelModel>();
    AskSourceCards* const sources_ = makePart<AskSourceCards>();
    App::AIAccessPresenter* const access_ = makePart<App::AIAccessPresenter>();
    AskScopeChoices* const scopeChoices_ = makePart<AskScopeChoices>();
    AskTurnPresenters* const turnPresenters_ = makePart<AskTurnPresenters>();
};

}  // namespace OrvoUI::Screens
