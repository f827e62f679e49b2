/*
 * Stands in for a player without touching any file: lengths come from file names, commands go into
 * a log, and the end is triggered by hand.
 */
#include "OrvoUI/Model/ContractKit/ScriptedComposition.h"

namespace OrvoUI::Model::ContractKit {

std::vector<ScriptedComposition::Track> ScriptedComposition::open(
    const std::vector<std::filesystem::path>& files) {
    std::vector<Track> tracks;
    for (const auto& file : files) {
        const auto name = file.filename().string();
        if (name.starts_with("a")) {
            // std::stod stops at the first character that cannot belong to the number: "a12.5.m4a"
            // leaves "12.5.m4a", read as 12.5. A name with no number after the "a" throws.
            tracks.push_back({true, std::stod(name.substr(1))});
        } else {
            tracks.push_back({false, 0});
        }
    }
    return tracks;
}

void ScriptedComposition::play(float rate) {
    calls.push_back("play " + std::to_string(rate));
}

void ScriptedComposition::pause() {
    calls.push_back("pause");
}

void ScriptedComposition::setRate(float rate) {
    calls.push_back("rate " + std::to_string(rate));
}

void ScriptedComposition::seek(double seconds) {
    calls.push_back("seek " + std::to_string(seconds));
    heard = seconds;
}

void ScriptedComposition::setEndHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    end_ = std::move(handler);
}

void ScriptedComposition::reachEnd() {
    std::function<void()> handler;
    {
        // Copied under the lock but called after it is released, so a handler that sets a new end
        // handler does not deadlock.
        std::lock_guard lock(mutex_);
        handler = end_;
    }
    if (handler) handler();
}

}  // namespace OrvoUI::Model::ContractKit
