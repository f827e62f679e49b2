#pragma once
// A row of the Ask scope picker (AskScopeChoices' `rows`) as QML reads it.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::Screens {

// The "All meetings" row, a section header or a meeting.
class AskScopeRowFace {
    Q_GADGET
    QML_VALUE_TYPE(askScopeRowFace)
    // "all", "header" or "meeting".
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    // The meeting's or workspace's; "all" for that row, "unfiled" for that
    // header.
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(bool marked MEMBER marked CONSTANT)
    Q_PROPERTY(bool aiOff MEMBER aiOff CONSTANT)
    // A header's: whether it is a workspace's (not the unfiled section),
    // how many meetings it holds, and whether it offers to ask them all.
    Q_PROPERTY(bool workspace MEMBER workspace CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)
    Q_PROPERTY(bool askAll MEMBER askAll CONSTANT)

  public:
    QString kind;
    QString id;
    QString title;
    QString subtitle;
    bool marked = false;
    bool aiOff = false;
    bool workspace = false;
    int count = 0;
    bool askAll = false;

    bool operator==(const AskScopeRowFace&) const = default;
};

}  // namespace OrvoUI::Screens
