// The presenter base: a topic in the table calls its members in the table's
// order and one outside it calls none; another bridge or model lets the
// first one's connections go, the bridge held already changes nothing, and
// the hooks run around each change of model; a presenter's parts follow
// what it follows, and the plain objects it holds hold its bridge.
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelLayoutTopic.h"
#include "OrvoUI/Model/Areas/AppModelNavigationTopic.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::AppModel;
using Model::LiveSession;
using Model::MeetingStore;
using Model::ContractKit::AppModelTesting;

// Writes each call its topic table makes into `calls` and each change of model into `hooks`, so
// the tests can compare whole sequences. The using lines make the base's `follow` and `hold`
// callable from a test.
class TablePresenter : public Presenter {
  public:
    using Presenter::follow;
    using Presenter::hold;

    void refresh() { calls.push_back("refresh"); }
    void storeTopic(MeetingStore::Topic topic) {
        calls.push_back(topic == MeetingStore::Topic::people ? "store people" : "store other");
    }

    std::vector<std::string> calls;
    std::vector<std::string> hooks;

  protected:
    // `screen` stands in two lines, so one announcement of it gives "refresh" and then "screen",
    // while `overlay` gives "refresh" alone. The table mixes the forms a line can take: a member
    // or a lambda, with or without the topic as argument, and `onAny` for each topic of a service.
    TopicTable topics() override {
        return {
            on({Model::AppModelNavigationTopic::screen, Model::AppModelNavigationTopic::overlay},
               &TablePresenter::refresh),
            on({Model::AppModelNavigationTopic::screen}, [this] { calls.push_back("screen"); }),
            onAny<MeetingStore>(&TablePresenter::storeTopic),
            on({LiveSession::Topic::state},
               [this](LiveSession::Topic) { calls.push_back("live state"); }),
        };
    }
    void leaving(const std::shared_ptr<AppModel>& next) override {
        // `held()` is read while the change is under way: the expected "leaving a model for one"
        // holds only if the old model is still held when this hook runs.
        hooks.push_back(std::string(held() ? "leaving a model" : "leaving none") +
                        (next ? " for one" : " for none"));
    }
    void following(const std::shared_ptr<AppModel>& model) override {
        hooks.push_back(model ? "following a model" : "following none");
    }
};

// A part records what it follows, and which bridge it holds by then.
class PartPresenter : public Presenter {
  public:
    explicit PartPresenter(QObject* parent = nullptr) : Presenter(parent) {}

    std::vector<std::string> hooks;
    AppBridge* bridgeWhileFollowing = nullptr;
    int screenCalls = 0;

  protected:
    TopicTable topics() override {
        return {on({Model::AppModelNavigationTopic::screen}, [this] { ++screenCalls; })};
    }
    // No `leaving` is overridden here, so a part's `hooks` list has one entry for each model, or
    // none, that it is given to follow.
    void following(const std::shared_ptr<AppModel>& model) override {
        hooks.push_back(model ? "following a model" : "following none");
        // Copied inside the hook because a check made after setBridge returns could not tell
        // whether the bridge was set before or after the model was followed.
        bridgeWhileFollowing = bridge();
    }
};

// A plain look-up over the bridge, recording each bridge it is handed.
class HeldLookup : public QObject {
  public:
    explicit HeldLookup(QObject* parent = nullptr) : QObject(parent) {}
    void setBridge(AppBridge* bridge) { handed.push_back(bridge); }

    std::vector<AppBridge*> handed;
};

// Owns parts and held objects made through the base's factories, and opens `letGo` to the tests.
// It inherits the table and the hook records, so the owner's own calls can be checked beside those
// of its parts.
class OwnerPresenter : public TablePresenter {
  public:
    using Presenter::letGo;
    PartPresenter* makeOne() { return makePart<PartPresenter>(); }
    HeldLookup* holdOne() { return makeHeld<HeldLookup>(); }

    // Made during construction, before the owner has a bridge or a model, so this part learns of
    // both only through later changes. `makeOne` covers the part that is made late.
    PartPresenter* first = makePart<PartPresenter>();
};

// Members are destroyed in reverse order, so the presenter goes before the bridge, and the bridge
// before the model it was built on.
struct PresenterRig {
    // Returns the calls so far and leaves the list empty, so each check sees only what happened
    // since the last one.
    std::vector<std::string> take() { return std::exchange(presenter.calls, {}); }

    AppModelTesting testing;
    AppBridge bridge{testing.model};
    TablePresenter presenter;
};

TEST(Presenter, CallsTheMembersTheTableNamesForATopicInItsOrder) {
    struct Case {
        std::string name;
        // Takes the testing model as an argument, so the cases can be listed before the rig
        // exists.
        std::function<void(AppModelTesting&)> announce;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"two lines name it",
         [](auto& t) { emit t.model->changed(Model::AppModelNavigationTopic::screen); },
         {"refresh", "screen"}},
        {"one line names it",
         [](auto& t) { emit t.model->changed(Model::AppModelNavigationTopic::overlay); },
         {"refresh"}},
        {"no line names it",
         [](auto& t) { emit t.model->changed(Model::AppModelLayoutTopic::sizeClass); },
         {}},
        {"every topic of a service",
         [](auto& t) {
             emit t.store->changed(MeetingStore::Topic::people);
             // Any topic but `people` is recorded as "store other", which shows that the member is
             // handed the topic that was announced.
             emit t.store->changed(MeetingStore::Topic::meetings);
         },
         {"store people", "store other"}},
        {"a service's topic in the table",
         [](auto& t) { emit t.live->changed(LiveSession::Topic::state); },
         {"live state"}},
        {"a service's topic outside it",
         [](auto& t) { emit t.live->changed(LiveSession::Topic::elapsed); },
         {}},
    };
    PresenterRig rig;
    rig.presenter.setBridge(&rig.bridge);
    // One presenter serves all the cases, so a call left over from one would show up in the next.
    for (const Case& c : cases) {
        c.announce(rig.testing);
        EXPECT_EQ(rig.take(), c.calls) << c.name;
    }
}

TEST(Presenter, TheBridgeHeldAlreadyChangesNothing) {
    PresenterRig rig;
    QSignalSpy bridgeChanged(&rig.presenter, &Presenter::bridgeChanged);
    rig.presenter.setBridge(&rig.bridge);
    rig.presenter.setBridge(&rig.bridge);
    // The second setBridge emits no signal, and the two hooks below ran once, for the first call
    // only.
    EXPECT_EQ(bridgeChanged.count(), 1);
    EXPECT_EQ(rig.presenter.bridge(), &rig.bridge);
    EXPECT_EQ(rig.presenter.hooks,
              (std::vector<std::string>{"leaving none for one", "following a model"}));
    // Connected once, so called once.
    emit rig.testing.model->changed(Model::AppModelNavigationTopic::overlay);
    // A second connection would have put "refresh" here twice.
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"refresh"}));
}

TEST(Presenter, AnotherBridgeLetsTheFirstModelsConnectionsGo) {
    PresenterRig rig;
    AppModelTesting second;
    AppBridge secondBridge{second.model};
    rig.presenter.setBridge(&rig.bridge);
    int ownCalls = 0;
    // A connection made outside the table and given to `hold` is dropped together with the table's
    // own, which `ownCalls` staying at 0 shows below.
    rig.presenter.hold(
        connectChanged(*rig.testing.model, &rig.presenter, [&ownCalls] { ++ownCalls; }));
    // The spy starts after the first bridge is set, so it counts only the changes from here: 1 for
    // the second bridge, 2 once the bridge is null.
    QSignalSpy bridgeChanged(&rig.presenter, &Presenter::bridgeChanged);

    rig.presenter.setBridge(&secondBridge);
    EXPECT_EQ(bridgeChanged.count(), 1);
    emit rig.testing.model->changed(Model::AppModelNavigationTopic::screen);
    // The store belongs to the first model's set, so connections to services must go as well as
    // those to the model itself.
    emit rig.testing.store->changed(MeetingStore::Topic::people);
    EXPECT_EQ(rig.take(), std::vector<std::string>{});
    EXPECT_EQ(ownCalls, 0);
    emit second.model->changed(Model::AppModelNavigationTopic::overlay);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"refresh"}));

    rig.presenter.setBridge(nullptr);
    EXPECT_EQ(bridgeChanged.count(), 2);
    emit second.model->changed(Model::AppModelNavigationTopic::overlay);
    EXPECT_EQ(rig.take(), std::vector<std::string>{});
    // Three changes give three pairs, `leaving` before `following` each time. A null bridge runs
    // both hooks too, with no model as the next one.
    EXPECT_EQ(rig.presenter.hooks,
              (std::vector<std::string>{"leaving none for one", "following a model",
                                        "leaving a model for one", "following a model",
                                        "leaving a model for none", "following none"}));
}

TEST(Presenter, AModelHandedInIsFollowedWithoutABridge) {
    PresenterRig rig;
    QSignalSpy bridgeChanged(&rig.presenter, &Presenter::bridgeChanged);
    rig.presenter.follow(rig.testing.model);
    // Following a model directly connects the table but leaves the bridge null and emits no
    // bridgeChanged.
    EXPECT_EQ(bridgeChanged.count(), 0);
    EXPECT_EQ(rig.presenter.bridge(), nullptr);
    emit rig.testing.model->changed(Model::AppModelNavigationTopic::screen);
    EXPECT_EQ(rig.take(), (std::vector<std::string>{"refresh", "screen"}));
}

TEST(Presenter, APartHoldsTheOwnersBridgeAndFollowsEachModelItFollows) {
    PresenterRig rig;
    AppModelTesting second;
    AppBridge secondBridge{second.model};
    OwnerPresenter owner;
    PartPresenter* part = owner.first;
    EXPECT_EQ(part->parent(), &owner);
    QSignalSpy partBridgeChanged(part, &Presenter::bridgeChanged);

    owner.setBridge(&rig.bridge);
    EXPECT_EQ(part->bridge(), &rig.bridge);
    // The part already holds the new bridge when its `following` hook runs, so the hook may use
    // it.
    EXPECT_EQ(part->bridgeWhileFollowing, &rig.bridge);
    EXPECT_EQ(partBridgeChanged.count(), 1);
    EXPECT_EQ(owner.hooks, (std::vector<std::string>{"leaving none for one", "following a model"}));
    // One entry only: making the part before the owner had a model did not run the hook.
    EXPECT_EQ(part->hooks, std::vector<std::string>{"following a model"});
    emit rig.testing.model->changed(Model::AppModelNavigationTopic::screen);
    EXPECT_EQ(part->screenCalls, 1);

    // The bridge held already changes nothing in the part either.
    owner.setBridge(&rig.bridge);
    EXPECT_EQ(part->hooks.size(), 1u);

    owner.setBridge(&secondBridge);
    EXPECT_EQ(part->bridge(), &secondBridge);
    emit rig.testing.model->changed(Model::AppModelNavigationTopic::screen);
    // The first model no longer reaches the part, so the count stays at 1 until the second model
    // announces.
    EXPECT_EQ(part->screenCalls, 1);
    emit second.model->changed(Model::AppModelNavigationTopic::screen);
    EXPECT_EQ(part->screenCalls, 2);

    owner.setBridge(nullptr);
    EXPECT_EQ(part->bridge(), nullptr);
    emit second.model->changed(Model::AppModelNavigationTopic::screen);
    EXPECT_EQ(part->screenCalls, 2);
    // Three entries for four setBridge calls, since the repeated one adds none.
    EXPECT_EQ(part->hooks, (std::vector<std::string>{"following a model", "following a model",
                                                     "following none"}));
}

TEST(Presenter, APartFollowsAModelHandedToItsOwnerAndGoesWithIt) {
    PresenterRig rig;
    OwnerPresenter owner;
    owner.follow(rig.testing.model);
    EXPECT_EQ(owner.first->bridge(), nullptr);
    emit rig.testing.model->changed(Model::AppModelNavigationTopic::screen);
    EXPECT_EQ(owner.first->screenCalls, 1);

    // One made once the owner follows a model follows it at once.
    PartPresenter* late = owner.makeOne();
    EXPECT_EQ(late->hooks, std::vector<std::string>{"following a model"});
    emit rig.testing.model->changed(Model::AppModelNavigationTopic::screen);
    // `late` missed the announcement made before it existed, so it counts 1 where `first` counts
    // 2.
    EXPECT_EQ(late->screenCalls, 1);
    EXPECT_EQ(owner.first->screenCalls, 2);

    // Letting go on the owner cuts its parts off too, so neither count moves afterwards.
    owner.letGo();
    emit rig.testing.model->changed(Model::AppModelNavigationTopic::screen);
    EXPECT_EQ(late->screenCalls, 1);
    EXPECT_EQ(owner.first->screenCalls, 2);
}

TEST(Presenter, AHeldObjectHoldsTheBridgeItsPresenterHoldsAfterEveryChange) {
    PresenterRig rig;
    AppModelTesting second;
    AppBridge secondBridge{second.model};
    OwnerPresenter owner;
    HeldLookup* early = owner.holdOne();
    EXPECT_EQ(early->parent(), &owner);
    // An object made before any bridge is set is still handed one null, so the list starts with
    // that entry.
    EXPECT_EQ(early->handed, std::vector<AppBridge*>{nullptr});

    owner.setBridge(&rig.bridge);
    // One made while the presenter holds a bridge holds it at once.
    HeldLookup* late = owner.holdOne();
    EXPECT_EQ(late->handed, std::vector<AppBridge*>{&rig.bridge});
    owner.setBridge(&secondBridge);
    owner.setBridge(nullptr);
    // `early` has the null from its making and then one entry for each of the three changes.
    // `late` starts with the bridge held when it was made and gets the last two.
    EXPECT_EQ(early->handed,
              (std::vector<AppBridge*>{nullptr, &rig.bridge, &secondBridge, nullptr}));
    EXPECT_EQ(late->handed, (std::vector<AppBridge*>{&rig.bridge, &secondBridge, nullptr}));
}

}  // namespace
}  // namespace OrvoUI::App
