#pragma once
// One area of the bridge: the model's fields of one concern as notifying
// properties, its operations as invokables. Each area has one table that maps
// the model's topics to its change signals; the root hands it every topic
// the model announces and the area emits the signals the table names, so one
// model change gives one signal and an equal assignment, which the model
// does not announce, gives none.
//
// A table entry either owns its topic (exactly one area owns each topic of
// the model, which a test checks) or follows a topic another area owns, for
// a property worked out from fields of both (the inspector of the screen on
// show follows `screen`).
//
// The area holds the model weakly: once it is gone, reads give the fields'
// defaults and invokables do nothing. Main thread only, asserted.

#include "OrvoUI/Model/Areas/AppModelTopic.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::App {

// Texts at the boundary: an absent one is "" for QML, and "" from QML is
// none.
inline QString qmlText(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QString();
}
inline std::optional<std::string> modelText(const QString& value) {
    if (value.isEmpty()) return std::nullopt;
    return value.toStdString();
}

class BridgeArea : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

  public:
    using Topic = Model::AppModelTopic;
    enum class Route { owns, follows };

    // The topics of the table with how the area maps each.
    struct Mapped {
        Topic topic;
        Route route;
    };
    std::vector<Mapped> mapped() const;

    // Emits the signals the table names for `topic`, then tells the area.
    void announce(Topic topic);
    // Emits every change signal of the area once: the model is gone, and
    // each property reads its default now.
    void announceAll();

  protected:
    template <class Area>
    struct Entry {
        Topic topic;
        void (Area::*signal)();
        Route route = Route::owns;
    };

    BridgeArea(const char* name, std::weak_ptr<Model::AppModel> model, QObject* parent);

    template <class Area, std::size_t N>
    void setTable(const Entry<Area> (&table)[N]) {
        for (const Entry<Area>& entry : table) {
            routes_.push_back({entry.topic, entry.route, [this, signal = entry.signal] {
                                   (static_cast<Area*>(this)->*signal)();
                               }});
        }
    }

    // After the signals of every announced topic: for areas whose lists
    // follow model fields.
    virtual void modelChanged(Topic) {}

    // The model while it exists, else null.
    std::shared_ptr<Model::AppModel> model() const;

    // The field's value, or `fallback` once the model is gone.
    template <class T, class Read>
    T read(Read&& reader, T fallback = T{}) const {
        if (auto held = model()) return static_cast<T>(reader(*held));
        return fallback;
    }
    // An operation's result, or `fallback` once the model is gone.
    template <class T, class Call>
    T call(Call&& operation, T fallback = T{}) const {
        if (auto held = model()) return static_cast<T>(operation(*held));
        return fallback;
    }
    // Runs `action` with the model while it exists.
    template <class Action>
    void act(Action&& action) const {
        if (auto held = model()) action(*held);
    }

  private:
    struct Routing {
        Topic topic;
        Route route;
        std::function<void()> fire;
    };

    std::weak_ptr<Model::AppModel> model_;
    std::vector<Routing> routes_;
};

}  // namespace OrvoUI::App
