#pragma once
// Cuts a child process's output into lines as it arrives in chunks: a line
// ends at LF, CR, CR LF, NEL (U+0085), LINE SEPARATOR (U+2028) or PARAGRAPH
// SEPARATOR (U+2029), and invalid UTF-8 in it becomes U+FFFD. A terminator
// split across two chunks is still one terminator. With a line limit, a line
// longer than that many bytes is dropped as it arrives and counted, so an
// endless line costs no more memory than the limit.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process {

class LineSplitter {
  public:
    // 0: lines of any length.
    explicit LineSplitter(std::size_t maxLineBytes = 0) : maxLineBytes_(maxLineBytes) {}

    // The lines the chunk completes, without their terminators.
    std::vector<std::string> feed(std::string_view chunk);
    // The unterminated rest at the end of the output, if it is not empty.
    std::vector<std::string> finish();
    // How many lines were dropped for their length so far, counted as soon
    // as one passes the limit.
    std::size_t overlongLines() const { return overlongLines_; }

  private:
    std::string pending_;
    // A CR ended the last line; an LF that follows belongs to it.
    bool afterCarriageReturn_ = false;
    std::size_t maxLineBytes_;
    std::size_t overlongLines_ = 0;
    // The current line passed the limit; its bytes are dropped up to its end.
    bool dropping_ = false;
};

}  // namespace platform::process
