#pragma once
// What one question-and-answer turn shows, for the turn views the chat tab
// and the Ask screen share: its display state (answered whenever it has an
// answer, answering while it has neither, failed with only an error), the
// answer's texts and citations, the suggested note, and what the AI error
// message offers for the turn's scope. The turn is found by id in the Ask
// screen's list or any meeting's chat; a turn no list holds reads as empty
// and its actions do nothing.
//
// Copy writes to a Clipboard, the desktop's unless a test gives another.
// Main thread only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AskValues.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/AskTurn.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Screens {

class AskTurnPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int turnID READ turnID WRITE setTurnID NOTIFY turnIDChanged)

    // "answered", "answering", "failed"; "" for a turn no list holds.
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(QString answerText READ answerText NOTIFY changed)
    Q_PROPERTY(bool notInTranscript READ notInTranscript NOTIFY changed)
    Q_PROPERTY(bool fromNotes READ fromNotes NOTIFY changed)
    // In the answer's order.
    Q_PROPERTY(QList<OrvoUI::App::Citation> cites READ cites NOTIFY changed)
    Q_PROPERTY(QString suggestion READ suggestion NOTIFY changed)
    Q_PROPERTY(QString suggestionState READ suggestionState NOTIFY changed)
    // "failed", "signInRequired", "aiOff", "nothingToSend"; "" for none.
    Q_PROPERTY(QString errorCase READ errorCase NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // Whether AI may run for the turn's scope now.
    Q_PROPERTY(bool accessAllowed READ accessAllowed NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)

  public:
    explicit AskTurnPresenter(QObject* parent = nullptr);
    AskTurnPresenter(const std::shared_ptr<Model::AppModel>& model, qint64 turnID,
                     QObject* parent = nullptr);

    int turnID() const { return static_cast<int>(turnID_); }
    void setTurnID(int turnID);
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

    QString state() const;
    QString question() const;
    QString answerText() const;
    bool notInTranscript() const;
    bool fromNotes() const;
    QList<App::Citation> cites() const;
    QString suggestion() const;
    QString suggestionState() const;
    QString errorCase() const;
    QString errorMessage() const;
    bool accessAllowed() const;
    bool signingIn() const;

    // Regenerate and Retry alike: the question is asked again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void stop();
    // The answer's text as one plain string; nothing without an answer.
    Q_INVOKABLE void copyAnswer();
    // The answer's citation at that position.
    Q_INVOKABLE void openCitation(int index, bool inspectorVisible);
    Q_INVOKABLE void signIn();
    // Asks for AI on the turn's scope; nothing while it is allowed.
    Q_INVOKABLE void reviewAccess();
    // An answer's suggested note kept (as offered for an undefined `text`,
    // else as edited) or dismissed.
    Q_INVOKABLE void confirmSuggestion(qint64 turnID, const QVariant& text);
    Q_INVOKABLE void dismissSuggestion(qint64 turnID);

  signals:
    void turnIDChanged();
    void changed();

  private:
    std::optional<Model::AskTurn> turn() const;
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    qint64 turnID_ = -1;
    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
};

}  // namespace OrvoUI::Screens
