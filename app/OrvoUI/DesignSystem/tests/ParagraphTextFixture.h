#pragma once
// What the paragraph text item's tests share: transcript lines and
// paragraph renders from plain texts, timers the test fires by hand, and the
// fixture whose harness makes the application the fonts need.

#include "OrvoUI/DesignSystem/Components/ItemTimer.h"
#include "OrvoUI/Model/ParagraphRecords.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem::ParagraphTesting {

using Model::ParagraphRender;
using Model::TranscriptLine;

inline TranscriptLine lineOf(const std::string& id, const std::string& text,
                             const std::string& time = "00:03:07") {
    TranscriptLine line;
    line.id = id;
    line.time = time;
    line.text = text;
    return line;
}

inline ParagraphRender paragraphRenderOf(const std::vector<std::string>& texts) {
    ParagraphRender render;
    for (std::size_t i = 0; i < texts.size(); ++i)
        render.lines.push_back(lineOf("l" + std::to_string(i), texts[i]));
    render.states.resize(texts.size());
    render.tips.resize(texts.size());
    return render;
}

// Timers fired by the test.
struct ManualTimers {
    struct Timer final : ItemTimer {
        std::function<void()> fire;
        bool running = false;
        void start(double, bool) override { running = true; }
        void stop() override { running = false; }
        bool active() const override { return running; }
    };
    std::vector<Timer*> made;

    ItemTimerFactory factory() {
        return [this](std::function<void()> fire) -> std::unique_ptr<ItemTimer> {
            auto timer = std::make_unique<Timer>();
            timer->fire = std::move(fire);
            made.push_back(timer.get());
            return timer;
        };
    }
};

// The fonts need the application the harness makes.
class ParagraphText : public ::testing::Test {
  protected:
    Testing::QmlHarness harness;
};

}  // namespace OrvoUI::DesignSystem::ParagraphTesting
