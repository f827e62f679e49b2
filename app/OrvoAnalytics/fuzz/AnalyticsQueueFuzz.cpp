// Feeds an arbitrary queue file to the analytics queue. Besides crashes,
// sanitizer reports and escaping exceptions, it checks that what the queue
// reads from a file it writes again in a form that reads back the same.

#include "Fuzzing/FuzzInput.h"
#include "OrvoAnalytics/AnalyticsQueue.h"

#include <string_view>

using namespace OrvoAnalytics;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::fuzzing::ScratchFolder folder("analytics-queue");
    const auto file =
        folder.write("queue.json", std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<QueuedEvent> read;
    {
        AnalyticsQueue queue(file, 1000, 512 * 1024);
        // Any removal rewrites the file from what was read.
        queue.remove({"no such event"});
        queue.waitForWrites();
        read = queue.all();
    }
    AnalyticsQueue again(file, 1000, 512 * 1024);
    if (again.all() != read) broken("the rewritten queue file reads back differently");
    return 0;
}
