#pragma once
// The command table's menus and bindings as QML reads them (OrvoCommands'
// `menus` and `bindings`): read-only value types, so the names the menu bar
// reads are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace OrvoUI::App {

// A menu of the bar: its title, its access key (the letter, "E") and where
// that is in the title, and its entries in order, each a command id or ""
// for a separator.
class CommandMenuFace {
    Q_GADGET
    QML_VALUE_TYPE(commandMenuFace)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString accessKey MEMBER accessKey CONSTANT)
    Q_PROPERTY(int accessKeyAt MEMBER accessKeyAt CONSTANT)
    Q_PROPERTY(QStringList entries MEMBER entries CONSTANT)

  public:
    QString title;
    QString accessKey;
    int accessKeyAt = -1;
    QStringList entries;

    bool operator==(const CommandMenuFace&) const = default;
};

// A command bound as a shortcut: its id and its key sequences as portable
// text, a list of strings in the type a Shortcut's `sequences` takes.
class CommandBindingFace {
    Q_GADGET
    QML_VALUE_TYPE(commandBindingFace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QVariantList sequences MEMBER sequences CONSTANT)

  public:
    QString id;
    QVariantList sequences;

    bool operator==(const CommandBindingFace&) const = default;
};

}  // namespace OrvoUI::App
