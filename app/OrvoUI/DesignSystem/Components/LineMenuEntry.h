#pragma once
// One entry of a transcript line's menu as the popup reads it
// (ParagraphTextItem's `menuEntries`): a value type, so the names
// TranscriptMenuPopup.qml reads are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

namespace OrvoUI::DesignSystem {

// `kind` is "command", "submenu" or "separator". A command has its title,
// check mark, whether it can be checked at all, whether it is enabled,
// `command` the number `choose` takes and `name` the command table's name
// of its action ("bookmark", ...); a nested menu has its title and its
// `items`; a separator has nothing else.
struct LineMenuEntry {
    Q_GADGET
    QML_VALUE_TYPE(lineMenuEntry)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool checked MEMBER checked CONSTANT)
    Q_PROPERTY(bool checkable MEMBER checkable CONSTANT)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(int command MEMBER command CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QList<OrvoUI::DesignSystem::LineMenuEntry> items MEMBER items CONSTANT)

  public:
    QString kind;
    QString title;
    bool checked = false;
    bool checkable = false;
    bool enabled = true;
    int command = -1;
    QString name;
    // No equality: Qt's container traits cannot decide one for a type that
    // holds a list of itself.
    QList<LineMenuEntry> items;
};

}  // namespace OrvoUI::DesignSystem
