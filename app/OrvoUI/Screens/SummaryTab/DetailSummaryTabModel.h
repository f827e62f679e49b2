#pragma once
// The Summary tab's presenter, a part of the meeting detail screen's: it
// owns the presenters of the tab's pieces and hands each the meeting on
// show: the making and weighing of summaries (`maker`, which the text form
// and the web page share), the tab's state, the web page and its style bar
// (`web`, one for both), the overview of section cards, the assistant's
// draft, and the generating card of each form. The parts outlive the
// views that show them, so each view hands back what was its own when it
// goes: the tab its state (`close`), the overview, the assistant and the
// page theirs; a view made again starts as a new one did.
//
// - The page's editing flag is the tab's: the web part and the state are
//   kept equal both ways.
// - Main thread only; the model is held weakly, through the owner.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"
#include "OrvoUI/Screens/SummaryTab/DetailWebSummaryModel.h"
#include "OrvoUI/Screens/SummaryTab/SummaryComposerModels.h"
#include "OrvoUI/Screens/SummaryTab/SummaryGeneratingPresenter.h"
#include "OrvoUI/Screens/SummaryTab/SummaryMakingModel.h"
#include "OrvoUI/Screens/SummaryTab/SummaryOverviewModel.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <string>

namespace OrvoUI::Screens {

class DetailSummaryTabModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // Handed by the screen's model; written in QML only where a test shows
    // the tab alone.
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(bool inspectorVisible READ inspectorVisible WRITE setInspectorVisible NOTIFY
                   inspectorVisibleChanged)
    Q_PROPERTY(OrvoUI::Screens::SummaryMakingModel* maker READ maker CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::DetailSummaryTabState* tabState READ tabState CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::DetailWebSummaryModel* web READ web CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::SummaryOverviewModel* overview READ overview CONSTANT)
    Q_PROPERTY(OrvoUI::Screens::SummaryAssistantDraft* assistantDraft READ assistantDraft CONSTANT)
    // The text form's job card's and the web page's generating cards.
    Q_PROPERTY(
        OrvoUI::Screens::SummaryGeneratingPresenter* textGenerating READ textGenerating CONSTANT)
    Q_PROPERTY(
        OrvoUI::Screens::SummaryGeneratingPresenter* webGenerating READ webGenerating CONSTANT)

  public:
    explicit DetailSummaryTabModel(QObject* parent = nullptr);

    QString meetingID() const { return QString::fromStdString(meetingID_); }
    void setMeetingID(const QString& meetingID);
    bool inspectorVisible() const { return inspectorVisible_; }
    void setInspectorVisible(bool visible);

    SummaryMakingModel* maker() const { return maker_; }
    DetailSummaryTabState* tabState() const { return tabState_; }
    DetailWebSummaryModel* web() const { return web_; }
    SummaryOverviewModel* overview() const { return overview_; }
    SummaryAssistantDraft* assistantDraft() const { return assistantDraft_; }
    SummaryGeneratingPresenter* textGenerating() const { return textGenerating_; }
    SummaryGeneratingPresenter* webGenerating() const { return webGenerating_; }

    // The tab's view goes: its typing is saved and its state starts again
    // as a new tab's.
    Q_INVOKABLE void close();

  signals:
    void meetingIDChanged();
    void inspectorVisibleChanged();

  private:
    std::string meetingID_;
    bool inspectorVisible_ = false;
    SummaryMakingModel* const maker_ = makePart<SummaryMakingModel>();
    DetailSummaryTabState* const tabState_ = makePart<DetailSummaryTabState>();
    DetailWebSummaryModel* const web_ = makePart<DetailWebSummaryModel>();
    SummaryOverviewModel* const overview_ = makePart<SummaryOverviewModel>();
    SummaryAssistantDraft* const assistantDraft_ = makePart<SummaryAssistantDraft>();
    SummaryGeneratingPresenter* const textGenerating_ = makeHeld<SummaryGeneratingPresenter>();
    SummaryGeneratingPresenter* const webGenerating_ = makeHeld<SummaryGeneratingPresenter>();
};

}  // namespace OrvoUI::Screens
