#pragma once
// The one object the diagram page sees through the web channel: it hands
// every text the page posts to its owner and offers nothing else.

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace OrvoUI::Screens {

class MermaidBridge : public QObject {
    Q_OBJECT

  public:
    explicit MermaidBridge(std::function<void(const QString&)> onPost, QObject* parent = nullptr)
        : QObject(parent), onPost_(std::move(onPost)) {}

    Q_INVOKABLE void post(const QString& message) { onPost_(message); }

  private:
    std::function<void(const QString&)> onPost_;
};

}  // namespace OrvoUI::Screens
