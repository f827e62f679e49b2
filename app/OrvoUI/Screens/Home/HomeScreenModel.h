#pragma once
// What the home screen reads and does, for QML. `HomeScreenModel`, made in
// QML over `AppBridge`: the greeting and day line, the empty state's
// switches and hint, the recent meetings as `meetingEntry` values, the
// user's first action items as plain maps, the upcoming meetings, and the
// start card's sources, AI box, workspace note, readiness and template row;
// the rows' widths and columns by width class; and the start card's
// actions, which refuse what the model would (turning the last source off
// toasts instead). Everything it shows is worked out on each read and
// announced by one `changed` after anything it reads moved. Main thread
// only; the model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/ActionItem.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace OrvoUI::Screens {

class HomeScreenModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The library is the demo library.
    Q_PROPERTY(bool sample READ sample NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString dayLine READ dayLine NOTIFY changed)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY changed)
    Q_PROPERTY(bool showsSampleButton READ showsSampleButton NOTIFY changed)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)
    // `meetingEntry` values, at most four.
    Q_PROPERTY(QVariantList recents READ recents NOTIFY changed)
    // Maps of id, task, done, due, overdue, sourceTime, meetingID, prefix
    // ("" without the meeting) and label (the checkbox's), at most five.
    Q_PROPERTY(QVariantList myItems READ myItems NOTIFY changed)
    // "" while the user has items.
    Q_PROPERTY(QString myItemsEmptyText READ myItemsEmptyText NOTIFY changed)
    Q_PROPERTY(QString actionsLinkTitle READ actionsLinkTitle NOTIFY changed)
    // Maps of time, title, subtitle and autoRecord, all of them in order.
    Q_PROPERTY(QVariantList upcoming READ upcoming NOTIFY changed)
    // Recording or paused.
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(bool microphoneOn READ microphoneOn NOTIFY changed)
    Q_PROPERTY(bool systemAudioOn READ systemAudioOn NOTIFY changed)
    Q_PROPERTY(QString microphoneTooltip READ microphoneTooltip NOTIFY changed)
    Q_PROPERTY(QString systemAudioTooltip READ systemAudioTooltip NOTIFY changed)
    Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY changed)
    Q_PROPERTY(bool aiEnabled READ aiEnabled NOTIFY changed)
    Q_PROPERTY(QString aiDetail READ aiDetail NOTIFY changed)
    Q_PROPERTY(QString aiTooltip READ aiTooltip NOTIFY changed)
    Q_PROPERTY(bool hasFolders READ hasFolders NOTIFY changed)
    // "" for none.
    Q_PROPERTY(QString recordingFolderID READ recordingFolderID NOTIFY changed)
    Q_PROPERTY(QString workspaceNote READ workspaceNote NOTIFY changed)
    // The start card's readiness label: idle, nothing pending, and a state
    // that draws something.
    Q_PROPERTY(bool readinessShown READ readinessShown NOTIFY changed)
    // The empty state's: idle and a state that draws something.
    Q_PROPERTY(bool emptyReadinessShown READ emptyReadinessShown NOTIFY changed)
    // "spinner" or an icon's raw name; the text; a `Tok` token's name.
    Q_PROPERTY(QString readinessIndicator READ readinessIndicator NOTIFY changed)
    Q_PROPERTY(QString readinessText READ readinessText NOTIFY changed)
    Q_PROPERTY(QString readinessColor READ readinessColor NOTIFY changed)
    Q_PROPERTY(bool showsTemplateRow READ showsTemplateRow NOTIFY changed)
    Q_PROPERTY(QString templateHint READ templateHint NOTIFY changed)
    // The start command's keys ("Ctrl+Shift+R").
    Q_PROPERTY(QString startKeys READ startKeys CONSTANT)

  public:
    explicit HomeScreenModel(QObject* parent = nullptr);

    bool sample() const;
    QString greeting() const;
    QString dayLine() const;
    bool showsEmpty() const;
    bool showsSampleButton() const;
    QString emptyHint() const;
    QVariantList recents() const;
    QVariantList myItems() const;
    QString myItemsEmptyText() const;
    QString actionsLinkTitle() const;
    QVariantList upcoming() const;
    bool live() const;
    bool microphoneOn() const;
    bool systemAudioOn() const;
    QString microphoneTooltip() const;
    QString systemAudioTooltip() const;
    QString sourceNote() const;
    bool aiEnabled() const;
    QString aiDetail() const;
    QString aiTooltip() const;
    bool hasFolders() const;
    QString recordingFolderID() const;
    QString workspaceNote() const;
    bool readinessShown() const;
    bool emptyReadinessShown() const;
    QString readinessIndicator() const;
    QString readinessText() const;
    QString readinessColor() const;
    bool showsTemplateRow() const;
    QString templateHint() const;
    static QString startKeys();

    // Width classes 0 for XS up to 4 for XL.
    Q_INVOKABLE static int columns(int sizeClass);
    Q_INVOKABLE static bool showsUpcomingAt(int sizeClass, int upcomingCount);
    Q_INVOKABLE static bool sideBySide(int sizeClass);
    // Maps of top, horizontal and bottom.
    Q_INVOKABLE static QVariantMap padding(int sizeClass);
    // The two widths of each row for the screen's content width.
    Q_INVOKABLE static QVariantList topRowWidths(double contentWidth, int sizeClass);
    Q_INVOKABLE static QVariantList bottomRowWidths(double contentWidth, int sizeClass);

    // Track 0 is the microphone, 1 the system audio; `shownOn` is what its
    // box showed when clicked.
    Q_INVOKABLE void toggleSource(int track, bool shownOn);
    Q_INVOKABLE void toggleAI();
    // "" chooses no workspace ("Unfiled").
    Q_INVOKABLE void chooseFolder(const QString& folderID);
    Q_INVOKABLE void setDone(const QString& itemID, bool done);

  signals:
    void changed();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // Emits `changed` after forgetting what was read for the last one.
    void announce();
    // The library's action items, read once for all the properties a
    // change makes the screen read again, rather than copied by each.
    const std::vector<Model::ActionItem>& actionItems(const Model::AppModel& model) const;

    mutable std::optional<std::vector<Model::ActionItem>> actionItems_;
};

}  // namespace OrvoUI::Screens
