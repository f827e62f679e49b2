#pragma once
// Counts every change signal of every area of a bridge, by "area.signal", so
// a test can say which signals one step gave and that all others stayed
// silent.

#include "OrvoUI/App/AppBridge.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <map>
#include <memory>
#include <string>

namespace OrvoUI::App {

class AreaSignals {
  public:
    explicit AreaSignals(AppBridge& bridge) {
        for (BridgeArea* area : bridge.areas()) {
            const QMetaObject* meta = area->metaObject();
            for (int i = BridgeArea::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() != QMetaMethod::Signal) continue;
                const std::string name =
                    area->objectName().toStdString() + "." + method.name().toStdString();
                spies_[name] = std::make_unique<QSignalSpy>(area, method);
            }
        }
    }

    // The signals emitted since the last call, with their counts; then
    // starts counting afresh.
    std::map<std::string, int> take() {
        std::map<std::string, int> emitted;
        for (auto& [name, spy] : spies_) {
            if (!spy->isEmpty()) emitted[name] = static_cast<int>(spy->count());
            spy->clear();
        }
        return emitted;
    }

    std::size_t signalCount() const { return spies_.size(); }

  private:
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies_;
};

}  // namespace OrvoUI::App
