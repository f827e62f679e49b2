#pragma once
// Cuts a child process's output into lines as it arrives in chunks: a line
// ends at LF, CR, CR LF, NEL (U+0085), LINE SEPARATOR (U+2028) or PARAGRAPH
// SEPARATOR (U+2029), and invalid UTF-8 in it becomes U+FFFD. A terminator
// split across two chunks is still one terminator.

#include <string>
#include <string_view>
#include <vector>

namespace platform::process {

class LineSplitter {
  public:
    // The lines the chunk completes, without their terminators.
    std::vector<std::string> feed(std::string_view chunk);
    // The unterminated rest at the end of the output, if it is not empty.
    std::vector<std::string> finish();

  private:
    std::string pending_;
    // A CR ended the last line; an LF that follows belongs to it.
    bool afterCarriageReturn_ = false;
};

}  // namespace platform::process
