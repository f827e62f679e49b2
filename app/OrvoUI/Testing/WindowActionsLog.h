#pragma once
// Stand-ins for what the window's own controls act on: window actions
// that log each call ("close", "minimise", "zoom", "move", "resize N"
// with the edges' number), and a title-bar setting that answers at once
// with what `value` holds at each read, counting the reads.

#include "OrvoUI/DesignSystem/Components/WindowActions.h"
#include "OrvoUI/DesignSystem/TitleBarDoubleClick.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Testing {

class WindowActionsLog final : public DesignSystem::WindowActions {
  public:
    void close() override { log.push_back("close"); }
    void minimise() override { log.push_back("minimise"); }
    void toggleZoom() override { log.push_back("zoom"); }
    void startMove() override { log.push_back("move"); }
    void startResize(Qt::Edges edges) override {
        log.push_back("resize " + std::to_string(static_cast<int>(edges)));
    }
    std::vector<std::string> log;
};

class TitleBarSettingsScript final : public DesignSystem::TitleBarSettings {
  public:
    void readDoubleClickAction(std::function<void(std::optional<QString>)> answer) override {
        ++reads;
        answer(value);
    }
    std::optional<QString> value;
    int reads = 0;
};

}  // namespace OrvoUI::Testing
