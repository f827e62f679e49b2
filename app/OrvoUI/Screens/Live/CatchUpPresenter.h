#pragma once
// What the catch-up views show of the model's catch-up turn: the ask bar's
// sending, the card's state (asking, answered, failed), its texts, the
// answer revealed word by word by an AnswerStream, the source note, the
// minutes of transcript, and what the AI error message offers (the account's
// state and whether AI may run for what is on screen). The views bind to it
// and lay out only; every action goes to the model.
//
// It holds the model weakly and reads nothing once it is gone. The stream
// runs only while `active` (the overlay on screen): turning it on, a new
// turn and the arrival of the current turn's answer each restart it. Copy
// writes to a Clipboard, the desktop's unless a test gives another. Main
// thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Screens/Live/AnswerStream.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

namespace OrvoUI::Screens {

class CatchUpPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The overlay is on screen: the answer streams only then.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // Still frames or reduced motion: an answer shows whole at once.
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)

    Q_PROPERTY(bool hasTurn READ hasTurn NOTIFY changed)
    Q_PROPERTY(int turnID READ turnID NOTIFY changed)  // -1 without a turn
    // "asking", "answered", "failed"; "" without a turn.
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // The answer's question once answered, else the turn's.
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(QString answerText READ answerText NOTIFY changed)
    Q_PROPERTY(bool notInTranscript READ notInTranscript NOTIFY changed)
    // The answer's citations, in its order.
    Q_PROPERTY(QList<OrvoUI::App::Citation> cites READ cites NOTIFY changed)
    // "sources", "notInTranscript", "fromNotes"; "" for none.
    Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY changed)
    Q_PROPERTY(int minutes READ minutes NOTIFY changed)
    Q_PROPERTY(QString thinkingText READ thinkingText NOTIFY changed)
    // "failed", "signInRequired", "aiOff", "nothingToSend"; "" for none.
    Q_PROPERTY(QString errorCase READ errorCase NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool accessAllowed READ accessAllowed NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
    Q_PROPERTY(bool sampleMode READ sampleMode NOTIFY changed)

    Q_PROPERTY(qint64 streamed READ streamed NOTIFY streamChanged)
    Q_PROPERTY(QString visibleText READ visibleText NOTIFY streamChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY streamChanged)
    // The live question as the bridge's one-row list (none without one), and
    // the catch-up prompts' chips.
    Q_PROPERTY(OrvoUI::App::AskTurnListModel* liveTurn READ liveTurn NOTIFY bridgeChanged)
    Q_PROPERTY(QList<OrvoUI::App::CatchUpChip> prompts READ prompts NOTIFY bridgeChanged)

  public:
    explicit CatchUpPresenter(QObject* parent = nullptr);
    explicit CatchUpPresenter(const std::shared_ptr<Model::AppModel>& model,
                              QObject* parent = nullptr);
    ~CatchUpPresenter() override;

    bool active() const { return active_; }
    void setActive(bool active);
    bool still() const { return still_; }
    void setStill(bool still);
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

    bool hasTurn() const;
    int turnID() const;
    QString state() const;
    QString question() const;
    QString answerText() const;
    bool notInTranscript() const;
    QList<App::Citation> cites() const;
    QString sourceNote() const;
    int minutes() const;
    QString thinkingText() const;
    QString errorCase() const;
    QString errorMessage() const;
    // For a scope on screen its own access, else the target's flag.
    bool accessAllowed() const;
    bool signedIn() const;
    bool signingIn() const;
    bool sampleMode() const;
    qint64 streamed() const;
    QString visibleText() const;
    bool complete() const;
    App::AskTurnListModel* liveTurn() const;
    QList<App::CatchUpChip> prompts() const;

    // Whether the window is large enough for the prompt chips.
    Q_INVOKABLE static bool showsPrompts(double width, double height);
    // True once the model took the question: the field empties then.
    Q_INVOKABLE bool send(const QString& question);
    Q_INVOKABLE void askPrompt(OrvoUI::App::AppEnums::CatchUpPrompt prompt);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void copyAnswer();
    Q_INVOKABLE void openCitation(const QString& lineID);
    Q_INVOKABLE void signIn();
    // Asks for AI to be turned on; does nothing while it is allowed, so it
    // never turns AI off.
    Q_INVOKABLE void reviewAccess();
    // An answer's suggested note kept (as offered for an undefined `text`,
    // else as edited) or dismissed.
    Q_INVOKABLE void confirmSuggestion(qint64 turnID, const QVariant& text);
    Q_INVOKABLE void dismissSuggestion(qint64 turnID);

  signals:
    void activeChanged();
    void stillChanged();
    void changed();
    void streamChanged();

  private:
    std::optional<Model::AskTurn> turn() const;
    std::optional<Model::Answer> answer() const;
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void turnChanged();
    void restartStream();

    bool active_ = false;
    bool still_ = false;
    std::optional<AnswerStreamKey> key_;
    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
    std::unique_ptr<AnswerStream> stream_;
};

}  // namespace OrvoUI::Screens
