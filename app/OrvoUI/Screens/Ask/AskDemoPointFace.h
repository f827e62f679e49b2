#pragma once
// A point of the Ask screen's demonstration answer (AskScreenModel's
// `demoPoints`) as QML reads it.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace OrvoUI::Screens {

// The point's text, the time of its source line, and its citation in the
// shape CitationText takes (`cites`: one {lineID, time, meetingID, label}
// map), so its chip opens the sample meeting.
class AskDemoPointFace {
    Q_GADGET
    QML_VALUE_TYPE(askDemoPointFace)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString source MEMBER source CONSTANT)
    Q_PROPERTY(QVariantList cites MEMBER cites CONSTANT)

  public:
    QString text;
    QString source;
    QVariantList cites;

    bool operator==(const AskDemoPointFace&) const = default;
};

}  // namespace OrvoUI::Screens
