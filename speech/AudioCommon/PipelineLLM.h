#pragma once
// A language model for a voice pipeline, with its chat records.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace AudioCommon {

enum class MessageRole : int { system = 0, user = 1, assistant = 2, tool = 3 };

inline int rawValue(MessageRole role) {
    return static_cast<int>(role);
}
std::optional<MessageRole> messageRoleFromRawValue(int raw);

struct PipelineTool {
    PipelineTool(std::string name, std::string description, std::int64_t cooldown,
                 std::function<std::string(const std::string&)> handler)
        : name(std::move(name)),
          description(std::move(description)),
          handler(std::move(handler)),
          cooldown(cooldown) {}

    std::string name;
    std::string description;
    std::function<std::string(const std::string&)> handler;
    std::int64_t cooldown = 0;  // seconds between two calls
};

struct PipelineMessage {
    MessageRole role = MessageRole::user;
    std::string content;
};

class PipelineLLM {
  public:
    virtual ~PipelineLLM() = default;

    // The assistant's reply to the conversation, calling tools as needed.
    virtual std::string respond(const std::vector<PipelineMessage>& messages,
                                const std::vector<PipelineTool>& tools,
                                std::stop_token stop = {}) = 0;
    // Forgets any conversation state the model keeps.
    virtual void reset() = 0;
};

}  // namespace AudioCommon
