#pragma once
// The base of an object made in QML over the bridge: it holds the model the
// bridge lends (or one a test hands in) and, while it follows one, the
// connections its topic table names: which topics of which of the model's
// services call which member. A presenter names it in full, as
// `OrvoUI::App::Presenter`: Qt 6.4's type registrar finds a base class only
// by its qualified name, and without it QML would not see `bridge`.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/HeldModel.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/ContextDiscovery.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::App {

// Connects `run` to the `changed` of what carries `Topic` on `model` (the
// model for its own topics, else one of its services), `receiver` being the
// context. Made for every such source in PresenterTopics.cpp, so that a
// presenter's table needs neither the model's header nor the services'.
template <class Topic>
QMetaObject::Connection connectTopic(Model::AppModel& model, QObject* receiver,
                                     std::function<void(Topic)> run);

class Presenter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY bridgeChanged)

  public:
    AppBridge* bridge() const { return held_.bridge(); }
    // The bridge held already changes nothing; another one follows the
    // model it lends.
    void setBridge(AppBridge* bridge);

  signals:
    void bridgeChanged();

  protected:
    // One line of the table: the connection it makes to a followed model.
    using TopicLine = std::function<QMetaObject::Connection(Model::AppModel&)>;
    using TopicTable = std::vector<TopicLine>;

    explicit Presenter(QObject* parent = nullptr) : QObject(parent) {}

    // Calls leaving(), drops the model followed so far with every connection
    // held to it, connects the table's lines to `model` in order and calls
    // following().
    void follow(const std::shared_ptr<Model::AppModel>& model);
    std::shared_ptr<Model::AppModel> held() const { return held_.lock(); }
    // A connection of the presenter's own, dropped with the model followed.
    void hold(QMetaObject::Connection connection) { held_.add(std::move(connection)); }
    // A list or value the bridge keeps for every view of its kind, handed on
    // by the presenter: the area's `signal` announces the presenter's
    // `own`, with the model followed. Called from following().
    template <class Area, class Own>
    void relay(Area* area, void (Area::*signal)(), void (Own::*own)()) {
        if (area) hold(QObject::connect(area, signal, static_cast<Own*>(this), own));
    }
    // Drops the model and every connection held to it without a hook: for a
    // presenter going away.
    void letGo();

    // A part of the view this presenter presents (a panel, a menu, a bar),
    // made as its child and handed to the part's QML as a CONSTANT
    // property: from now on it holds the bridge the owner holds and follows
    // each model the owner follows, right after the owner, so a screen makes
    // one presenter and its parts come with it.
    template <class Part>
    Part* makePart() {
        static_assert(std::is_base_of_v<Presenter, Part>, "a part is a presenter");
        auto* const part = new Part(this);
        adopt(part);
        return part;
    }

    // A plain object over the bridge (a draft, or a look-up the rows of a
    // list ask by key), made as this presenter's child and handed to QML as
    // a CONSTANT property: it holds the bridge this presenter holds, now and
    // after every change, so the rows need not make one each.
    template <class Held>
    Held* makeHeld() {
        auto* const held = new Held(this);
        QObject::connect(this, &Presenter::bridgeChanged, held,
                         [this, held] { held->setBridge(bridge()); });
        held->setBridge(bridge());
        return held;
    }

    // False while the presenter waits to be set up whole before it follows
    // a bridge's model; it then calls followBridge() itself.
    virtual bool ready() const { return true; }
    // Follows the model the bridge lends now.
    void followBridge() { follow(held_.lentModel()); }

    // Read each time a model is followed. Lines connect in order, so a topic
    // named by two lines runs them in the table's order.
    virtual TopicTable topics() { return {}; }
    // Before the model followed so far, still held(), is let go for `next`:
    // where a presenter saves to the old model, or makes what must be
    // connected to `next` ahead of the table.
    virtual void leaving(const std::shared_ptr<Model::AppModel>& next) { (void)next; }
    // After the table's connections to `model` are made; also for none.
    virtual void following(const std::shared_ptr<Model::AppModel>& model) { (void)model; }

    // `action` on each of `topics`: a member of the presenter or a callable,
    // taking the topic or nothing.
    template <class Topic, class Action>
    requires(!Model::AppModelAreaTopic<Topic>) TopicLine
        on(std::initializer_list<Topic> topics, Action action) {
        return line<Topic>(
            [topics = std::vector<Topic>(topics)](Topic topic) {
                return std::find(topics.begin(), topics.end(), topic) != topics.end();
            },
            std::move(action));
    }
    // The model's topics, of one area or of several.
    template <class Action>
    TopicLine on(std::initializer_list<Model::AppModelTopic> topics, Action action) {
        return on<Model::AppModelTopic>(topics, std::move(action));
    }
    // `action` on every topic of `Source` (a service of the model, or the
    // model itself).
    template <class Source, class Action>
    TopicLine onAny(Action action) {
        using Topic = typename TopicOf<Source>::Type;
        return line<Topic>([](Topic) { return true; }, std::move(action));
    }

  private:
    // The topic a source's `changed` carries; the model's is named without
    // its definition.
    template <class Source>
    struct TopicOf {
        using Type = typename Source::Topic;
    };
    template <class Source>
    requires std::is_same_v<Source, Model::AppModel>
    struct TopicOf<Source> {
        using Type = Model::AppModelTopic;
    };

    template <class Member>
    struct MemberOf;
    template <class Class, class Result, class... Arguments>
    struct MemberOf<Result (Class::*)(Arguments...)> {
        using Type = Class;
    };

    template <class Topic, class Action>
    std::function<void(Topic)> bound(Action action) {
        if constexpr (std::is_member_function_pointer_v<Action>) {
            auto* const self = static_cast<typename MemberOf<Action>::Type*>(this);
            if constexpr (std::is_invocable_v<Action, decltype(self), Topic>)
                return [self, action](Topic topic) { (self->*action)(topic); };
            else
                return [self, action](Topic) { (self->*action)(); };
        } else if constexpr (std::is_invocable_v<Action&, Topic>) {
            return action;
        } else {
            return [action = std::move(action)](Topic) mutable { action(); };
        }
    }

    template <class Topic, class Accepts, class Action>
    TopicLine line(Accepts accepts, Action action) {
        return [this, accepts = std::move(accepts),
                run = bound<Topic>(std::move(action))](Model::AppModel& model) {
            return connectTopic<Topic>(model, this, [accepts, run](Topic topic) {
                if (accepts(topic)) run(topic);
            });
        };
    }

    void adopt(Presenter* part);
    // Hands the bridge to the parts and to theirs.
    void lend(AppBridge* bridge);

    HeldModel held_;
    std::vector<QPointer<Presenter>> parts_;
};

}  // namespace OrvoUI::App
