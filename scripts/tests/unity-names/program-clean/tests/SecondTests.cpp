// The second file of the clean program: the same names in other places.
#include <vector>

namespace Pipeline {
namespace {

using testing::tone;

struct Player {
    void record(int value) { played = value; }
    int played = 0;
};

}  // namespace
}  // namespace Pipeline

#define TEST_CASE(name) void name()
TEST_CASE(AlsoRecords) {}
