#pragma once
// What came back: the final answer's status, headers and (unless streamed to
// a handler) body.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http {

// Response headers in arrival order; names compare without regard to case.
class Headers {
  public:
    void add(std::string name, std::string value);
    // The first value of the header, if present.
    std::optional<std::string> value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& all() const { return entries_; }
    void clear() { entries_.clear(); }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

struct ResponseHead {
    long status = 0;
    Headers headers;
    // The URL that gave this answer, after redirects.
    std::string url;
};

struct Response {
    long status = 0;
    Headers headers;
    std::string url;
    // Empty when the body went to a streaming handler.
    std::string body;
    // Body bytes received, streamed or not.
    long long bodyBytes = 0;
    // False when a handler stopped the transfer early.
    bool complete = true;
};

}  // namespace platform::http
