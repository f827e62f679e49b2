#pragma once
// A SurfaceWindows that records what it was asked, in order.

#include "OrvoUI/Surfaces/SurfaceWindows.h"

#include <string>
#include <vector>

namespace OrvoUI::Surfaces {

class RecordingSurfaceWindows final : public SurfaceWindows {
  public:
    std::vector<std::string> calls;  // "forward", "quit" or "close panel"
    void bringMainWindowForward() override { calls.push_back("forward"); }
    void quit() override { calls.push_back("quit"); }
    void closeTrayPanel() override { calls.push_back("close panel"); }
};

}  // namespace OrvoUI::Surfaces
