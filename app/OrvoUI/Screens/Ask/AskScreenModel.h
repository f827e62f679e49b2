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
// keeps it until the store's `meetingData` changes. Main thread only; the
// model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Screens/Ask/AskScreenRules.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace OrvoUI::Screens {

class TranscriptTokens;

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
    // `citation`s of the newest answered turn.
    Q_PROPERTY(QVariantList lastCites READ lastCites NOTIFY changed)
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
    // Maps with `question` and `scope`.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
    // Maps with `label`, `header`, `selected` and `pressable`.
    Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY changed)
    // Maps with `text`, `icon`, `tone` ("accent", "fill", "fillPrimary",
    // "local") and `action` ("", "scopePicker", "leaveWorkspace").
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // The chip that acts, always the first: its action ("scopePicker",
    // "leaveWorkspace", or "" for none), text, icon and tone. Then the
    // chips that only show.
    Q_PROPERTY(QString actionChip READ actionChip NOTIFY changed)
    Q_PROPERTY(QString actionChipText READ actionChipText NOTIFY changed)
    Q_PROPERTY(QString actionChipIcon READ actionChipIcon NOTIFY changed)
    Q_PROPERTY(QString actionChipTone READ actionChipTone NOTIFY changed)
    Q_PROPERTY(QVariantList plainChips READ plainChips NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString figure READ figure NOTIFY changed)
    Q_PROPERTY(bool fieldEnabled READ fieldEnabled NOTIFY changed)
    Q_PROPERTY(QString scopeValue READ scopeValue NOTIFY changed)
    Q_PROPERTY(double composerPadding READ composerPadding NOTIFY sizeClassChanged)
    Q_PROPERTY(int suggestionColumns READ suggestionColumns NOTIFY sizeClassChanged)
    // The demonstration answer's question, its points (maps with `text`,
    // `source` and `cites`, one citation map) and the meetings its context
    // box names.
    Q_PROPERTY(QString demoQuestion READ demoQuestion CONSTANT)
    Q_PROPERTY(QVariantList demoPoints READ demoPoints CONSTANT)
    Q_PROPERTY(QString demoContextMeetings READ demoContextMeetings CONSTANT)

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
    QVariantList lastCites() const;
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
    QVariantList suggestions() const;
    QVariantList historyRows() const;
    QVariantList chips() const;
    QString actionChip() const;
    QString actionChipText() const;
    QString actionChipIcon() const;
    QString actionChipTone() const;
    QVariantList plainChips() const;
    QString placeholder() const;
    QString figure() const;
    bool fieldEnabled() const { return view_.fieldEnabled; }
    QString scopeValue() const;
    double composerPadding() const { return askComposerSidePadding(sizeClass_); }
    int suggestionColumns() const { return askSuggestionColumns(sizeClass_); }
    static QString demoQuestion();
    static QVariantList demoPoints();
    static QString demoContextMeetings();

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

  signals:
    void sizeClassChanged();
    void historyOpenChanged();
    void changed();
    // The scope button was pressed.
    void scopePickerRequested();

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
};

}  // namespace OrvoUI::Screens
