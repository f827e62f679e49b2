#include "OrvoUI/Screens/WebSummary/WebSummaryBridge.h"

#include <utility>

namespace OrvoUI::Screens {

WebSummaryBridge::WebSummaryBridge(std::function<void(const QString&)> receive, QObject* parent)
    : QObject(parent), receive_(std::move(receive)) {
    // The channel lets a page write every property, objectName included;
    // the name is put back so that nothing of this object changes.
    setObjectName(QStringLiteral("orvo"));
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        if (name != QStringLiteral("orvo")) setObjectName(QStringLiteral("orvo"));
    });
}

void WebSummaryBridge::post(const QString& message) {
    if (receive_) receive_(message);
}

}  // namespace OrvoUI::Screens
