#pragma once
// An audio composition whose files are known by name: "a60.m4a" holds 60 s of
// audio, "a12.5.m4a" 12.5 s, any name not starting with "a" (a video) none.
// It records every command as text ("play 1.000000", "seek 20.000000") and
// reaches its end when the test says so.

#include "AudioCommon/AudioComposition.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace OrvoUI::Model::ContractKit {

class ScriptedComposition final : public AudioCommon::AudioComposition {
  public:
    std::vector<Track> open(const std::vector<std::filesystem::path>& files) override;
    void play(float rate) override;
    void pause() override;
    void setRate(float rate) override;
    void seek(double seconds) override;
    double position() const override { return heard; }
    void setEndHandler(std::function<void()> handler) override;

    // Calls the end handler, as the platform player does from its own thread.
    void reachEnd();

    std::vector<std::string> calls;
    double heard = 0;  // the position the last seek moved to

  private:
    std::mutex mutex_;
    std::function<void()> end_;
};

}  // namespace OrvoUI::Model::ContractKit
