#pragma once
// The sidebar's and the workspace menus' rows as QML reads them
// (LibraryArea's `smartFolders` and `folders`): value types, so the names
// the views read are checked by qmllint.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

// A smart workspace: its id (what `openFolder` takes), label, meeting count
// and the icon's raw name.
struct SmartFolderFace {
    Q_GADGET
    QML_VALUE_TYPE(smartFolderFace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)

  public:
    QString id;
    QString label;
    int count = 0;
    QString icon;

    bool operator==(const SmartFolderFace&) const = default;
};

// A workspace of the library.
struct FolderNameFace {
    Q_GADGET
    QML_VALUE_TYPE(folderNameFace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)

  public:
    QString id;
    QString name;

    bool operator==(const FolderNameFace&) const = default;
};

}  // namespace OrvoUI::App
