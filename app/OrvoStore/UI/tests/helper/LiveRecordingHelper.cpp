// Records into a real library through the observable store until it is
// killed: meetings begun one after another (each with a track file of its
// own in its audio folder), lines synced and progress saved in turns. It
// prints "begun <id>" once a meeting and its track file exist, "step <id>
// <lines> <duration>" before a sync and save, and "saved <id> <lines>
// <duration>" once both returned, so whoever kills it knows what had been
// written.

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::vector<OrvoUI::Model::TranscriptLine> linesUpTo(int count) {
    std::vector<OrvoUI::Model::TranscriptLine> out;
    for (int i = 1; i <= count; ++i) {
        OrvoUI::Model::TranscriptLine line{
            fmt::format("L{}", i), fmt::format("00:00:{:02}", i % 60), i % 3 == 0 ? "s2" : "s1",
            OrvoUI::Model::LineLanguage::en, fmt::format("Line number {}", i)};
        line.startSeconds = i;
        out.push_back(line);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    auto store = std::make_shared<OrvoStore::OrvoStore>(argv[1]);
    OrvoRuntime::ManualMainExecutor executor;
    OrvoStore::UI::PersistentMeetingStore recorder(store, executor, false);
    std::vector<std::string> ids;
    std::map<std::string, int> counts;
    for (int step = 0; step < 20'000; ++step) {
        if (step % 25 == 0 && ids.size() < 3) {
            const auto id = recorder.beginLiveMeeting("Crash test", step % 50 == 0);
            if (!id) return 2;
            const auto folder = recorder.liveAudioDirectory(*id);
            if (!folder) return 3;
            std::ofstream(*folder / "mic-me.m4a", std::ios::binary) << std::string(4096, 'a');
            ids.push_back(*id);
            say("begun " + *id);
        }
        const auto& id = ids[static_cast<std::size_t>(step) % ids.size()];
        const int lines = ++counts[id];
        const int duration = lines * 2;
        say(fmt::format("step {} {} {}", id, lines, duration));
        recorder.syncLiveLines(linesUpTo(lines), id);
        recorder.saveLiveProgress(id, "Crash test", {}, {}, {}, duration);
        say(fmt::format("saved {} {} {}", id, lines, duration));
    }
    return 0;
}
