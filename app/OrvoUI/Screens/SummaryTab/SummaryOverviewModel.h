#pragma once
// What the summary overview shows for one meeting, from the application
// model: the outline of the current summary with each row's citations, the
// header's counts, the card columns, and the view state the cards share
// (folded sections, the flashed one, the entrance steps, copied rows). Its
// timed changes (the flash, the copy check mark, the entrances) run on the
// model's executor. Main thread only.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/SummaryOverview.h"
#include "OrvoUI/Screens/SummaryTab/SummaryOverviewFaces.h"

#include <qcoro/qcorotask.h>

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoUI::Screens {

class SummaryOverviewModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    // No entrance and no delays: reduce motion, or a still picture.
    Q_PROPERTY(bool staticMotion READ staticMotion WRITE setStaticMotion NOTIFY staticMotionChanged)
    // A view shows it: the entrance is made once it is followed; true while
    // made alone.
    Q_PROPERTY(bool entered READ entered WRITE setEntered NOTIFY enteredChanged)

    Q_PROPERTY(
        QList<OrvoUI::Screens::OverviewSectionFace> sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(QList<OrvoUI::Screens::OverviewStatFace> stats READ stats NOTIFY sectionsChanged)
    // The lead card's section alone, or nothing.
    Q_PROPERTY(QList<OrvoUI::Screens::OverviewSectionFace> lead READ lead NOTIFY layoutChanged)
    Q_PROPERTY(
        QList<OrvoUI::Screens::OverviewSectionFace> following READ following NOTIFY layoutChanged)
    Q_PROPERTY(QList<OrvoUI::Screens::OverviewSectionFace> left READ left NOTIFY layoutChanged)
    Q_PROPERTY(QList<OrvoUI::Screens::OverviewSectionFace> right READ right NOTIFY layoutChanged)
    Q_PROPERTY(bool twoColumns READ twoColumns NOTIFY layoutChanged)
    Q_PROPERTY(bool opensInspector READ opensInspector NOTIFY layoutChanged)

    // The folded sections' ids.
    Q_PROPERTY(QList<int> folded READ folded NOTIFY foldedChanged)
    Q_PROPERTY(bool allFolded READ allFolded NOTIFY foldedChanged)
    Q_PROPERTY(int flashed READ flashed NOTIFY flashedChanged)  // -1: none
    Q_PROPERTY(bool statsShown READ statsShown NOTIFY statsShownChanged)
    // Cards whose order is at most this have made their entrance.
    Q_PROPERTY(int entranceStep READ entranceStep NOTIFY entranceStepChanged)
    // "<section id>:<item id>" of the rows showing their check mark.
    Q_PROPERTY(QStringList copied READ copied NOTIFY copiedChanged)

  public:
    explicit SummaryOverviewModel(QObject* parent = nullptr);
    explicit SummaryOverviewModel(const std::shared_ptr<Model::AppModel>& model,
                                  QObject* parent = nullptr);
    ~SummaryOverviewModel() override;

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& meetingID);
    bool staticMotion() const { return staticMotion_; }
    void setStaticMotion(bool on);
    bool entered() const { return entered_; }
    void setEntered(bool entered);
    // Where copies go; the desktop's clipboard unless a test hands a fake.
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

    QList<OverviewSectionFace> sections() const { return sectionValues_; }
    QList<OverviewStatFace> stats() const;
    QList<OverviewSectionFace> lead() const;
    QList<OverviewSectionFace> following() const;
    QList<OverviewSectionFace> left() const;
    QList<OverviewSectionFace> right() const;
    bool twoColumns() const;
    bool opensInspector() const;
    QList<int> folded() const;
    bool allFolded() const;
    int flashed() const { return flashed_; }
    bool statsShown() const { return statsShown_; }
    int entranceStep() const { return entranceStep_; }
    QStringList copied() const;

    Q_INVOKABLE bool isFolded(int sectionID) const { return folded_.contains(sectionID); }
    Q_INVOKABLE void toggle(int sectionID);
    Q_INVOKABLE void toggleAll();
    // Unfolds the section and flashes its card for 1.1 s; the view scrolls.
    Q_INVOKABLE void jump(int sectionID);
    // Hides the source rail, shows the transcript and opens the line; a
    // citation naming no meeting opens in the one on screen.
    Q_INVOKABLE void openCitation(const QString& lineID, const QString& time,
                                  const QString& meetingID);
    // Puts the stored text on the clipboard as the row shows it, without
    // its inline Markdown; the row's check mark stays until 1.2 s after the
    // press that set it.
    Q_INVOKABLE void copy(int sectionID, int itemID, const QString& text);
    // Its view goes: the folds, the flash, the check marks and the entrance
    // start again, and no entrance is made until a view enters.
    Q_INVOKABLE void reset();

  signals:
    void meetingIDChanged();
    void staticMotionChanged();
    void enteredChanged();
    void sectionsChanged();
    void layoutChanged();
    void foldedChanged();
    void flashedChanged();
    void statsShownChanged();
    void entranceStepChanged();
    void copiedChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    void startEntrance();
    void setFolded(std::set<int> folded);
    OverviewSectionFace sectionValue(const Model::SummaryOutline::Section& section,
                                     const Model::SummaryOverview::CitationIndex& cites) const;
    QList<OverviewSectionFace> values(
        const std::vector<Model::SummaryOutline::Section>& sections) const;
    Model::SizeClass sizeClass() const;

    static QCoro::Task<void> clearFlash(QPointer<SummaryOverviewModel> self,
                                        OrvoRuntime::MainExecutor& executor, int sectionID,
                                        std::stop_token stop);
    static QCoro::Task<void> clearCopied(QPointer<SummaryOverviewModel> self,
                                         OrvoRuntime::MainExecutor& executor, QString key,
                                         std::stop_token stop);
    static QCoro::Task<void> entrance(QPointer<SummaryOverviewModel> self,
                                      OrvoRuntime::MainExecutor& executor, std::stop_token stop);

    QString meetingID_;
    bool staticMotion_ = false;
    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
    Model::SummaryOverview::ParsedSummaryCache cache_;
    std::vector<Model::SummaryOutline::Section> current_;
    QList<OverviewSectionFace> sectionValues_;
    std::map<int, OverviewSectionFace> valueByID_;
    std::set<int> folded_;
    int flashed_ = -1;
    bool statsShown_ = false;
    int entranceStep_ = -1;
    bool entranceStarted_ = false;
    // Made alone, it enters as it follows a model.
    bool entered_ = true;
    // Moves at each reset: a timed change of a view gone is dropped.
    int epoch_ = 0;
    std::set<QString> copied_;
    std::stop_source tasks_;
};

}  // namespace OrvoUI::Screens
