#pragma once
// The one object a web summary page sees through the web channel: it takes
// the page script's messages as JSON text and nothing else.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <functional>

namespace OrvoUI::Screens {

class WebSummaryBridge : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

  public:
    explicit WebSummaryBridge(std::function<void(const QString&)> receive,
                              QObject* parent = nullptr);

    Q_INVOKABLE void post(const QString& message);

  private:
    std::function<void(const QString&)> receive_;
};

}  // namespace OrvoUI::Screens
