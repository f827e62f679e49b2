// The real library names the meetings a change of its list touched, for its
// own writes and for the ones another connection made.
#include "ObservableFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace OrvoStore::UI {
namespace {

TEST_F(ObservableStore, AnnouncementsNameTheMeetingsThatChanged) {
    auto observable = make();
    std::vector<std::optional<std::vector<std::string>>> named;
    QObject::connect(observable.get(), &PersistentMeetingStore::changed, [&](Topic t) {
        if (t == Topic::meetings) named.push_back(observable->changedMeetings());
    });
    using Named = std::vector<std::optional<std::vector<std::string>>>;
    using Ids = std::vector<std::string>;
    observable->setStarred("m2", true);
    EXPECT_EQ(named, (Named{Ids{"m2"}}));
    store->setTitle("m1", "Renamed elsewhere");
    ASSERT_TRUE(settle([&] { return named.size() == 2; }));
    EXPECT_EQ(named.back(), Ids{"m1"});
    EXPECT_EQ(observable->changedMeetings(), std::nullopt);
}

}  // namespace
}  // namespace OrvoStore::UI
