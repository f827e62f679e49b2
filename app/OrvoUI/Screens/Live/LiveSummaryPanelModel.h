#pragma once
// What the live summary panel shows beside a recording, worked out from the
// application model's live session, account and store: the status line and
// its dot, which content fills the scrolling area (the outline, the last
// summary under a failure note, or one message card), the notes' texts, the
// card, the outline's rows, the cadence choice and the token caption. The
// panel's QML binds to it and lays out only.
//
// It holds the model weakly and reads defaults once it is gone. Texts from
// outside (the session's error, the account's error, items, names, plans)
// are plain text; the notes' bold leads and an owner's bold name are the one
// StyledText each, built here with the outside part escaped. While a retry
// countdown shows, one 1 s tick on the model's executor moves it; the time
// left is measured on the model's wall clock, the clock `summaryRetryAt`
// is on. A cadence write is a task the panel holds and lets go with it.
// Main thread only.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Screens/Live/LiveHistoryAnswer.h"

#include <qcoro/qcorotask.h>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoUI::Screens {

// What the scrolling area holds under the offline banner.
enum class LiveSummaryContent {
    outline,      // the paused note when paused, then the sections
    lastSummary,  // the failure note, then the sections at 0.7
    message,      // one full-size message card
};

// The message card; colours are token names.
struct LiveSummaryMessage {
    Model::Icon icon = Model::Icon::hourglassTop;
    std::string bg{};
    std::string fg{};
    std::string title{};
    std::string body{};
    std::optional<std::string> cta{};
    std::optional<std::string> sub{};

    bool operator==(const LiveSummaryMessage&) const = default;
};

// One row of the outline: a section's header or one of its items.
struct LiveSummaryRow {
    std::string id{};  // "section:" and the key, or "item:" and the item's id
    bool header = false;
    std::string icon{};   // header: the section's icon
    std::string title{};  // header: the section's title
    std::string itemID{};
    std::string text{};    // item: its text alone, plain
    std::string styled{};  // item with an owner: the whole line as StyledText
    std::string ownerName{};
    std::string ownerInitials{};
    std::int64_t ownerSlot = -1;  // -1: no owner
    std::string citeTime{};
    bool isNew = false;
    bool edited = false;
    bool pinned = false;

    bool operator==(const LiveSummaryRow&) const = default;
};

// Roles: rowID, header, icon, title, itemID, text, styled, ownerName,
// ownerInitials, ownerSlot, citeTime, isNew, edited, pinned.
class LiveSummaryRowListModel : public App::RecordListModel<LiveSummaryRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live summary panel's model")

  public:
    explicit LiveSummaryRowListModel(QObject* parent = nullptr);
};

// "1:30", "0:00" for none left, "1:00:05" from an hour.
std::string formatCountdown(double seconds);

class LiveSummaryPanelModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The window's layout size, for the answer block of the widest class.
    Q_PROPERTY(QSizeF layoutSize READ layoutSize WRITE setLayoutSize NOTIFY layoutChanged)
    // The colours the styled texts carry: Tok.t1 for bold leads, Tok.t2
    // for an item's due part.
    Q_PROPERTY(QColor leadColor READ leadColor WRITE setLeadColor NOTIFY paletteChanged)
    Q_PROPERTY(QColor dimColor READ dimColor WRITE setDimColor NOTIFY paletteChanged)

    Q_PROPERTY(bool sampleMode READ sampleMode NOTIFY changed)
    Q_PROPERTY(bool updating READ updating NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusChanged)
    Q_PROPERTY(QString statusDot READ statusDot NOTIFY changed)
    // "outline", "lastSummary" or "message".
    Q_PROPERTY(QString content READ contentName NOTIFY changed)
    Q_PROPERTY(bool showsOfflineBanner READ showsOfflineBanner NOTIFY changed)
    Q_PROPERTY(QString offlineBannerText READ offlineBannerText NOTIFY changed)
    Q_PROPERTY(bool showsPausedNote READ showsPausedNote NOTIFY changed)
    Q_PROPERTY(QString pausedNoteText READ pausedNoteText NOTIFY changed)
    Q_PROPERTY(bool failureIsBudget READ failureIsBudget NOTIFY changed)
    Q_PROPERTY(QString failureNoteText READ failureNoteText NOTIFY changed)
    Q_PROPERTY(QString failureButtonTitle READ failureButtonTitle NOTIFY changed)
    Q_PROPERTY(double sectionOpacity READ sectionOpacity NOTIFY changed)
    Q_PROPERTY(OrvoUI::Screens::LiveSummaryRowListModel* rows READ rows CONSTANT)

    Q_PROPERTY(QString messageIcon READ messageIcon NOTIFY changed)
    Q_PROPERTY(QString messageBg READ messageBg NOTIFY changed)
    Q_PROPERTY(QString messageFg READ messageFg NOTIFY changed)
    Q_PROPERTY(QString messageTitle READ messageTitle NOTIFY changed)
    Q_PROPERTY(QString messageBody READ messageBody NOTIFY changed)
    Q_PROPERTY(QString messageCta READ messageCta NOTIFY changed)  // "" for none
    Q_PROPERTY(QString messageSub READ messageSub NOTIFY changed)  // "" for none
    Q_PROPERTY(bool messageCtaEnabled READ messageCtaEnabled NOTIFY changed)
    Q_PROPERTY(bool messageIsSignIn READ messageIsSignIn NOTIFY changed)

    Q_PROPERTY(int cadence READ cadence WRITE setCadence NOTIFY changed)
    Q_PROPERTY(QString usageCaption READ usageCaption NOTIFY changed)
    Q_PROPERTY(bool showsHistory READ showsHistory NOTIFY layoutChanged)
    Q_PROPERTY(double historyHeight READ historyHeight NOTIFY layoutChanged)
    // Newest first; none outside sample mode.
    Q_PROPERTY(QList<OrvoUI::Screens::LiveHistoryAnswer> history READ history NOTIFY layoutChanged)
    Q_PROPERTY(QString hoverItem READ hoverItem NOTIFY hoverItemChanged)  // "" for none

  public:
    explicit LiveSummaryPanelModel(QObject* parent = nullptr);
    explicit LiveSummaryPanelModel(const std::shared_ptr<Model::AppModel>& model,
                                   QObject* parent = nullptr);
    ~LiveSummaryPanelModel() override;

    QSizeF layoutSize() const { return layoutSize_; }
    void setLayoutSize(const QSizeF& size);
    QColor leadColor() const { return leadColor_; }
    void setLeadColor(const QColor& color);
    QColor dimColor() const { return dimColor_; }
    void setDimColor(const QColor& color);
    // The locale of the reset time; the user's unless a test sets another.
    void setLocale(const QLocale& locale);

    // The rules, on plain values.
    bool aiOn() const;
    bool signedIn() const;
    bool sampleMode() const;
    bool updating() const;
    std::string statusText() const;
    // The countdown's text while one shows, else none.
    std::optional<std::string> countdownText() const;
    QString statusLine() const;
    QString statusDot() const;
    LiveSummaryContent content() const;
    QString contentName() const;
    bool showsOfflineBanner() const;
    QString offlineBannerText() const;
    bool showsPausedNote() const;
    QString pausedNoteText() const;
    bool keepsLastSummary() const;
    bool failureIsBudget() const;
    QString failureNoteText() const;
    QString failureButtonTitle() const;
    double sectionOpacity() const;
    LiveSummaryRowListModel* rows() { return &rows_; }
    LiveSummaryMessage messageContent() const;
    std::string budgetText() const;
    // The minute count of the up-to-date text.
    std::int64_t intervalMinutes() const;

    QString messageIcon() const;
    QString messageBg() const;
    QString messageFg() const;
    QString messageTitle() const;
    QString messageBody() const;
    QString messageCta() const;
    QString messageSub() const;
    bool messageCtaEnabled() const;
    bool messageIsSignIn() const;

    int cadence() const;
    // 0, 1 and 2 store 5, 10 and 20 minutes with the account; 3 ("Manual")
    // only marks the choice here and sends nothing.
    void setCadence(int index);
    std::string usageCaptionText() const;
    QString usageCaption() const;
    bool showsHistory() const;
    double historyHeight() const;
    QList<LiveHistoryAnswer> history() const;
    QString hoverItem() const { return hoverItem_; }

    // "Update now", "Resume summary" and the failure note's "Retry".
    Q_INVOKABLE void updateNow();
    // The message card's button.
    Q_INVOKABLE void cardAction();
    // The item's citation chip: its line, with the inspector shown.
    Q_INVOKABLE void openCitation(const QString& itemID);
    Q_INVOKABLE void enterItem(const QString& itemID);
    // Clears the hover only while it still names this item.
    Q_INVOKABLE void leaveItem(const QString& itemID);

  signals:
    void layoutChanged();
    void paletteChanged();
    void changed();
    void statusChanged();
    void hoverItemChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    void refreshStatus();
    void refreshRows();
    std::vector<LiveSummaryRow> makeRows() const;
    std::string lead(const std::string& word, const std::string& rest) const;
    static QCoro::Task<void> tick(QPointer<LiveSummaryPanelModel> self,
                                  OrvoRuntime::MainExecutor& executor, std::stop_token stop);

    QSizeF layoutSize_{1100, 780};
    QColor leadColor_{Qt::black};
    QColor dimColor_{Qt::darkGray};
    QLocale locale_;
    LiveSummaryRowListModel rows_;
    bool manualCadence_ = false;
    QString hoverItem_;
    QString statusLine_;
    std::optional<std::stop_source> ticking_;
    std::optional<QCoro::Task<void>> cadenceWrite_;
};

}  // namespace OrvoUI::Screens
