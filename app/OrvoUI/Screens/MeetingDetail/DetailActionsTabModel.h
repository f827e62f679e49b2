#pragma once
// What a meeting's Actions tab reads and does, for QML: the meeting's items
// of `AppModel::libraryActionItems` (items waiting for a swipe deletion are
// absent) as rows, the header's caption, the row selection, which
// lives only as long as this object, the copy of the selected items as a
// task list, and the store calls of the check boxes and suggestion buttons,
// made directly with no toast or undo. Done and status come from the store,
// never from the item's own field. Main thread only; the model is held
// weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Screens/MeetingDetail/ActionItemRow.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
class MeetingStore;
}  // namespace OrvoUI::Model

namespace OrvoUI::Screens {

// The colours and icons an item's small labels take, as theme token names.
namespace ActionItemLook {
// "danger", "warnText" or "t3".
const char* priorityTone(Model::Priority priority);
// "radio_button_unchecked", "check_circle" or "error".
const char* syncIcon(Model::SyncState sync);
// "t3", "localText" or "danger".
const char* syncTone(Model::SyncState sync);
// One row's facts as the item views draw them.
ActionItemRow rowOf(const Model::MeetingStore& store, const Model::ActionItem& item);
}  // namespace ActionItemLook

class DetailActionsTabModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    // ActionItemLook::rowOf of each item, in the library's order.
    Q_PROPERTY(QList<OrvoUI::Screens::ActionItemRow> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY itemsChanged)
    // Ids in the order they were selected; ids of items gone stay.
    Q_PROPERTY(QStringList selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedChanged)

  public:
    explicit DetailActionsTabModel(QObject* parent = nullptr);

    QString meetingID() const { return meetingID_; }
    void setMeetingID(const QString& meetingID);
    QList<ActionItemRow> items() const;
    int count() const;
    QString caption() const;
    QStringList selected() const { return selected_; }
    int selectedCount() const { return static_cast<int>(selected_.size()); }

    // The system clipboard unless a test hands another.
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

    Q_INVOKABLE bool isSelected(const QString& itemID) const;
    Q_INVOKABLE void toggleSelected(const QString& itemID);
    Q_INVOKABLE void clearSelection();
    // The selected items in list order as "- [x] task" lines, onto the
    // clipboard, and a toast counting the lines copied; the selection stays.
    Q_INVOKABLE void copySelected();
    // `drawnDone` is the state the row showed; the store gets its opposite.
    Q_INVOKABLE void setDone(const QString& itemID, bool drawnDone);
    Q_INVOKABLE void confirmSuggestion(const QString& itemID);
    Q_INVOKABLE void rejectSuggestion(const QString& itemID);
    // The item's meeting on its transcript tab, this screen kept in history.
    Q_INVOKABLE void openSource(const QString& meetingID);

    // The text copySelected puts on the clipboard and the number of lines.
    struct Copy {
        std::string text{};
        int lines = 0;
    };
    Copy selectionCopy() const;

  signals:
    void meetingIDChanged();
    void itemsChanged();
    void selectedChanged();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    std::vector<Model::ActionItem> meetingItems(const Model::AppModel& model) const;

    QString meetingID_;
    QStringList selected_;
    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
};

}  // namespace OrvoUI::Screens
