// The observation rule of the model's fields on a small owner: what is
// announced, and that a change hook runs after every write with the old
// value.

#include "OrvoUI/Model/Areas/Observed.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

using OrvoUI::Model::Announce;
using OrvoUI::Model::Observed;

namespace {

// Gives the field an owner with a topic type, a thread check and a place to announce. The field is
// built from *this and the hook captures this, so an owner has to stay where it was made.
struct HookedOwner {
    enum class Topic { widths, flag };

    void assertMainThread(const char*) const {}
    void announce(Topic topic) { announced.push_back(topic); }

    // Cleared before each case, unlike the two lists below, which keep growing over the whole
    // test.
    std::vector<Topic> announced;
    std::vector<std::map<std::string, double>> oldWidths;
    std::vector<double> toldSidebar;  // the callback behind the hook
    Observed<HookedOwner, std::map<std::string, double>> widths{*this, Topic::widths};

    HookedOwner() {
        // As the model's hooks do: run on every write, call out on a change.
        widths.setHook([this](const std::map<std::string, double>& old) {
            oldWidths.push_back(old);
            // The write is already done when the hook runs, so get() returns the new value, and
            // the argument is what still carries the old one.
            const auto now = widths.get();
            if (old != now && now.contains("sidebar")) toldSidebar.push_back(now.at("sidebar"));
        });
    }
};

}  // namespace

TEST(Observed, AHookRunsAfterEveryWriteWithTheOldValueAndItsCallbackOnlyOnAChange) {
    using Widths = std::map<std::string, double>;
    HookedOwner owner;
    struct Case {
        const char* what;
        std::function<void()> write;
        std::size_t announced;
        Widths old;
        std::vector<double> told;
    };
    // The cases share one owner and run in order, each starting from the widths the last one left.
    // `announced` counts for the case alone, while `told` adds up. set() announces only a
    // different value; modify() announces even when the edit changes nothing, and then the hook's
    // own comparison keeps the callback silent, so told stays {240, 300}.
    const Case cases[] = {
        {"equal", [&] { Staging::set(owner.widths, Widths{}); }, 0, {}, {}},
        {"different",
         [&] {
             Staging::set(owner.widths, Widths{{"sidebar", 240}});
         },
         1,
         {},
         {240}},
        {"equal again",
         [&] {
             Staging::set(owner.widths, Widths{{"sidebar", 240}});
         },
         0,
         {{"sidebar", 240}},
         {240}},
        {"in place, changed",
         [&] { Staging::modify(owner.widths, [](Widths& w) { w["sidebar"] = 300; }); },
         1,
         {{"sidebar", 240}},
         {240, 300}},
        {"in place, unchanged",
         [&] { Staging::modify(owner.widths, [](Widths&) {}); },
         1,
         {{"sidebar", 300}},
         {240, 300}},
    };
    std::size_t writes = 0;
    for (const auto& c : cases) {
        owner.announced.clear();
        c.write();
        ++writes;
        EXPECT_EQ(owner.announced.size(), c.announced) << c.what;
        // One entry per write shows that the hook ran once each time. A mismatch has to stop the
        // test here, because back() on an empty vector is undefined.
        ASSERT_EQ(owner.oldWidths.size(), writes) << c.what << ": the hook did not run";
        EXPECT_EQ(owner.oldWidths.back(), c.old) << c.what;
        EXPECT_EQ(owner.toldSidebar, c.told) << c.what;
    }
}
