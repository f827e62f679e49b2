#pragma once
// The header a row of the meetings list scrolls under, as the screen's
// pinned copy reads it (`MeetingsList.headerOf`): a value type, so its
// names are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

// A group header or the column header: its row, its kind ("group" or
// "columns"), the group it heads with the group's count, and whether the
// group is open. `present` is false, and the rest empty, for a row under no
// header.
struct MeetingsHeaderFace {
    Q_GADGET
    QML_VALUE_TYPE(meetingsHeaderFace)
    Q_PROPERTY(bool present MEMBER present CONSTANT)
    Q_PROPERTY(int row MEMBER row CONSTANT)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString groupKey MEMBER groupKey CONSTANT)
    Q_PROPERTY(QString folderID MEMBER folderID CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)
    Q_PROPERTY(bool expanded MEMBER expanded CONSTANT)

  public:
    bool present = false;
    int row = -1;
    QString kind;
    QString groupKey;
    QString folderID;
    QString name;
    int count = 0;
    bool expanded = false;

    bool operator==(const MeetingsHeaderFace&) const = default;
};

}  // namespace OrvoUI::App
