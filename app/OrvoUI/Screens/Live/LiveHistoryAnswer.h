#pragma once
// One canned catch-up answer of the live summary panel in sample mode, as
// its card reads it: a read-only value type, so qmllint checks the names.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

namespace OrvoUI::Screens {

// `at` the display time it was asked, `cites` the cited display times.
class LiveHistoryAnswer {
    Q_GADGET
    QML_VALUE_TYPE(liveHistoryAnswer)
    Q_PROPERTY(QString question MEMBER question CONSTANT)
    Q_PROPERTY(QString at MEMBER at CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QStringList cites MEMBER cites CONSTANT)

  public:
    QString question;
    QString at;
    QString text;
    QStringList cites;

    bool operator==(const LiveHistoryAnswer&) const = default;
};

}  // namespace OrvoUI::Screens
