#pragma once
// What the live recording screen shows and does, over the application
// model's live session and layout fields (LiveScreenRules.h holds the
// rules): the frame's rows and parts for the window's size, the summary
// panel's place and width, the badge, the timeline with its bookmark, the
// toolbar's items for the width the screen has, with their texts and
// actions, the More menu, and `translationOpen`, the one piece of view
// state the frame sets itself: a change of the live state to recording or
// paused opens it while the translation model still has to be fetched.
//
// Made in QML over the bridge (tests give the model); holds the model
// weakly and reads defaults once it is gone. `changed` covers everything
// but the clock (`elapsedChanged`), the bookmark's place on the timeline
// (`bookmarkChanged`), the levels (`levelsChanged`), the
// title (`titleChanged`) and the popover flag, which tick or are typed
// often. It owns its parts' presenters, which follow its model: the three
// toolbar menus' `menus`, the summary panel's, the catch-up bar's and
// answer's `catchUp`, the finishing status's, the transcript column's, the
// column's speaker editing, the template picker's library, the start
// button's and the context menu's panel's. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/ScreenModels/SpeakersPresenter.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Screens/Context/ContextPanelPresenter.h"
#include "OrvoUI/Screens/Live/CatchUpPresenter.h"
#include "OrvoUI/Screens/Live/FinishingStatusModel.h"
#include "OrvoUI/Screens/Live/LiveMenusModel.h"
#include "OrvoUI/Screens/Live/LiveSummaryPanelModel.h"
#include "OrvoUI/Screens/Live/LiveTranscriptColumnModel.h"
#include "OrvoUI/Screens/StartRecordingPresenter.h"
#include "OrvoUI/Screens/Templates/TemplateScreensModel.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Screens {

// An entry of the More menu: `action` the name runMoreItem takes, `keyText`
// "" without a key.
class LiveMoreItemFace {
    Q_GADGET
    QML_VALUE_TYPE(liveMoreItem)
    Q_PROPERTY(QString action READ action CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString keyText READ keyText CONSTANT)
    Q_PROPERTY(bool separatorBefore READ separatorBefore CONSTANT)

  public:
    LiveMoreItemFace() = default;
    LiveMoreItemFace(QString action, QString title, QString keyText, bool separatorBefore)
        : action_(std::move(action)),
          title_(std::move(title)),
          keyText_(std::move(keyText)),
          separatorBefore_(separatorBefore) {}

    QString action() const { return action_; }
    QString title() const { return title_; }
    QString keyText() const { return keyText_; }
    bool separatorBefore() const { return separatorBefore_; }

    bool operator==(const LiveMoreItemFace&) const = default;

  private:
    QString action_;
    QString title_;
    QString keyText_;
    bool separatorBefore_ = false;
};

class LiveScreenModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The window's size; the classes follow it.
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY changed)
    // The width the frame leaves the screen beside a docked sidebar; the
    // toolbar's row follows its class. Reads the window's width until set.
    Q_PROPERTY(double contentWidth READ contentWidth WRITE setContentWidth NOTIFY changed)

    // "idle", "recording" or "paused".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool idle READ idle NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedChanged)
    Q_PROPERTY(double meLevel READ meLevel NOTIFY levelsChanged)
    Q_PROPERTY(double othersLevel READ othersLevel NOTIFY levelsChanged)
    Q_PROPERTY(bool othersActive READ othersActive NOTIFY changed)
    Q_PROPERTY(bool aiOn READ aiOn NOTIFY changed)
    Q_PROPERTY(QString privacyHelp READ privacyHelp NOTIFY changed)
    Q_PROPERTY(bool finishing READ finishing NOTIFY changed)
    Q_PROPERTY(bool settlingSpeakers READ settlingSpeakers NOTIFY changed)
    // The one line of a recording that keeps only its audio; "" otherwise.
    Q_PROPERTY(QString audioOnlyNote READ audioOnlyNote NOTIFY changed)
    // Seconds since 1970 on the model's wall clock; undefined while not
    // finishing.
    Q_PROPERTY(QVariant finishingSince READ finishingSince NOTIFY changed)

    Q_PROPERTY(QString sizeClassLabel READ sizeClassLabel NOTIFY changed)
    Q_PROPERTY(bool segmentRow READ segmentRow NOTIFY changed)
    Q_PROPERTY(bool captionHeader READ captionHeader NOTIFY changed)
    Q_PROPERTY(bool timelineRow READ timelineRow NOTIFY changed)
    Q_PROPERTY(bool transcriptColumn READ transcriptColumn NOTIFY changed)
    // "none", "beside", "fullWidth" or "overlay".
    Q_PROPERTY(QString summaryPlacement READ summaryPlacement NOTIFY changed)
    // From m up; NaN below.
    Q_PROPERTY(double summaryWidth READ summaryWidth NOTIFY changed)
    Q_PROPERTY(int liveSegment READ liveSegment WRITE setLiveSegment NOTIFY changed)
    Q_PROPERTY(bool inspectorOpen READ inspectorOpen NOTIFY changed)
    Q_PROPERTY(QString summaryBadge READ summaryBadge NOTIFY changed)  // "" for none
    // A fraction, or undefined.
    Q_PROPERTY(QVariant bookmarkFraction READ bookmarkFraction NOTIFY bookmarkChanged)
    // [{speakerID, start, end}]
    Q_PROPERTY(QVariantList timeline READ timeline NOTIFY changed)

    // The toolbar's items, leading to trailing (LiveToolbarItem's names).
    Q_PROPERTY(QStringList toolbarItems READ toolbarItems NOTIFY changed)
    Q_PROPERTY(double titleWidth READ titleWidth NOTIFY changed)
    Q_PROPERTY(double toolbarSpacing READ toolbarSpacing NOTIFY changed)
    // The row of l and xl, whose template picker shows its title.
    Q_PROPERTY(bool toolbarWide READ toolbarWide NOTIFY changed)
    Q_PROPERTY(QString pauseHelp READ pauseHelp NOTIFY changed)
    Q_PROPERTY(QString stopHelp READ stopHelp CONSTANT)
    Q_PROPERTY(QString bookmarkHelp READ bookmarkHelp CONSTANT)
    Q_PROPERTY(QString summaryPanelHelp READ summaryPanelHelp CONSTANT)
    Q_PROPERTY(QList<OrvoUI::Screens::LiveMoreItemFace> moreItems READ moreItems NOTIFY changed)
    Q_PROPERTY(bool translationOpen READ translationOpen WRITE setTranslationOpen NOTIFY
                   translationOpenChanged)

    // The parts' presenters.
    Q_PROPERTY(OrvoUI::Screens::LiveMenusModel* menus READ menus CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::LiveSummaryPanelModel* summaryPanel READ summaryPanel CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::CatchUpPresenter* catchUp READ catchUp CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::FinishingStatusModel* finishingStatus READ finishingStatus CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::LiveTranscriptColumnModel* transcript READ transcript CONSTANT)
    Q_PROPERTY(OrvoUI::App::SpeakersPresenter* speakers READ speakers CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::TemplateLibrary* templates READ templates CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::StartRecordingPresenter* start READ start CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::ContextPanelPresenter* context READ context CONSTANT)

  public:
    explicit LiveScreenModel(QObject* parent = nullptr);
    explicit LiveScreenModel(const std::shared_ptr<Model::AppModel>& model,
                             QObject* parent = nullptr);

    QSizeF windowSize() const { return windowSize_; }
    void setWindowSize(const QSizeF& size);
    double contentWidth() const;
    void setContentWidth(double width);

    QString state() const;
    bool idle() const;
    bool paused() const;
    QString title() const;
    void setTitle(const QString& title);
    QString elapsedText() const;
    double meLevel() const;
    double othersLevel() const;
    bool othersActive() const;
    bool aiOn() const;
    QString privacyHelp() const;
    bool finishing() const;
    bool settlingSpeakers() const;
    QString audioOnlyNote() const;
    QVariant finishingSince() const;

    Model::SizeClass sizeClass() const;
    Model::SizeClass toolbarClass() const;
    QString sizeClassLabel() const;
    bool segmentRow() const;
    bool captionHeader() const;
    bool timelineRow() const;
    bool transcriptColumn() const;
    QString summaryPlacement() const;
    double summaryWidth() const;
    int liveSegment() const;
    void setLiveSegment(int segment);
    bool inspectorOpen() const;
    QString summaryBadge() const;
    QVariant bookmarkFraction() const;
    QVariantList timeline() const;

    QStringList toolbarItems() const;
    double titleWidth() const;
    double toolbarSpacing() const;
    bool toolbarWide() const;
    QString pauseHelp() const;
    QString stopHelp() const;
    QString bookmarkHelp() const;
    QString summaryPanelHelp() const;
    QList<LiveMoreItemFace> moreItems() const;
    bool translationOpen() const { return translationOpen_; }
    void setTranslationOpen(bool open);

    LiveMenusModel* menus() const { return menus_; }
    LiveSummaryPanelModel* summaryPanel() const { return summaryPanel_; }
    CatchUpPresenter* catchUp() const { return catchUp_; }
    FinishingStatusModel* finishingStatus() const { return finishingStatus_; }
    LiveTranscriptColumnModel* transcript() const { return transcript_; }
    App::SpeakersPresenter* speakers() const { return speakers_; }
    TemplateLibrary* templates() const { return templates_; }
    StartRecordingPresenter* start() const { return start_; }
    ContextPanelPresenter* context() const { return context_; }

    // The speaker's colour slot from the store: 0 for the user, -1 for a
    // speaker the store does not know.
    Q_INVOKABLE int speakerSlot(const QString& speakerID) const;

    // Reads the state when pressed: paused resumes, anything else pauses.
    Q_INVOKABLE void pauseOrResume();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void bookmark();
    // Turns AI off at once, or asks for it for the live meeting or the next
    // recording.
    Q_INVOKABLE void togglePrivacy();
    Q_INVOKABLE void toggleInspector();
    Q_INVOKABLE void showOverlay();
    // A More menu item's action ("toggleOverlay", "toggleSummary",
    // "commandPalette"); another does nothing.
    Q_INVOKABLE void runMoreItem(const QString& action);

  signals:
    void changed();
    void titleChanged();
    void elapsedChanged();
    void levelsChanged();
    void bookmarkChanged();
    void translationOpenChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    QSizeF windowSize_{1100, 780};
    double contentWidth_ = -1;  // none given: the window's width
    bool translationOpen_ = false;
    Model::LiveState lastState_ = Model::LiveState::idle;

    LiveMenusModel* const menus_ = makePart<LiveMenusModel>();
    LiveSummaryPanelModel* const summaryPanel_ = makePart<LiveSummaryPanelModel>();
    CatchUpPresenter* const catchUp_ = makePart<CatchUpPresenter>();
    FinishingStatusModel* const finishingStatus_ = makePart<FinishingStatusModel>();
    LiveTranscriptColumnModel* const transcript_ = makePart<LiveTranscriptColumnModel>();
    App::SpeakersPresenter* const speakers_ = makePart<App::SpeakersPresenter>();
    TemplateLibrary* const templates_ = makePart<TemplateLibrary>();
    StartRecordingPresenter* const start_ = makePart<StartRecordingPresenter>();
    ContextPanelPresenter* const context_ = makePart<ContextPanelPresenter>();
};

}  // namespace OrvoUI::Screens
