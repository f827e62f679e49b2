#pragma once
// One action item's row as the meeting's Actions tab draws it: a read-only
// value type, so qmllint checks the names the table and stacked rows read.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::Screens {

// `status` and `priority` are raw values, the tones theme token names, and
// `due` carries " · overdue" when overdue. Done, status and pending come
// from the store, never from the item's own field.
class ActionItemRow {
    Q_GADGET
    QML_VALUE_TYPE(actionItemRow)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString task MEMBER task CONSTANT)
    Q_PROPERTY(bool done MEMBER done CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QString ownerName MEMBER ownerName CONSTANT)
    Q_PROPERTY(QString ownerInitials MEMBER ownerInitials CONSTANT)
    Q_PROPERTY(int ownerSlot MEMBER ownerSlot CONSTANT)
    Q_PROPERTY(QString due MEMBER due CONSTANT)
    Q_PROPERTY(bool overdue MEMBER overdue CONSTANT)
    Q_PROPERTY(QString priority MEMBER priority CONSTANT)
    Q_PROPERTY(QString priorityTone MEMBER priorityTone CONSTANT)
    Q_PROPERTY(QString sourceTime MEMBER sourceTime CONSTANT)
    Q_PROPERTY(QString meetingID MEMBER meetingID CONSTANT)
    Q_PROPERTY(QString syncLabel MEMBER syncLabel CONSTANT)
    Q_PROPERTY(QString syncIcon MEMBER syncIcon CONSTANT)
    Q_PROPERTY(QString syncTone MEMBER syncTone CONSTANT)
    // A suggestion still waiting to be confirmed or rejected.
    Q_PROPERTY(bool pending MEMBER pending CONSTANT)

  public:
    QString id;
    QString task;
    bool done = false;
    QString status;
    QString ownerName;
    QString ownerInitials;
    int ownerSlot = 0;
    QString due;
    bool overdue = false;
    QString priority;
    QString priorityTone;
    QString sourceTime;
    QString meetingID;
    QString syncLabel;
    QString syncIcon;
    QString syncTone;
    bool pending = false;

    bool operator==(const ActionItemRow&) const = default;
};

}  // namespace OrvoUI::Screens
