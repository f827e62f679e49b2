#pragma once
// The undo window of the toast on screen, which the toast view draws as a
// ring emptying from `start` over `seconds`; and what the toast tells, which
// its icon shows.

namespace OrvoUI::Model {

struct ToastCountdown {
    double start = 0;    // on the main executor's clock, which the toast's removal waits on
    double seconds = 0;  // length of the window

    bool operator==(const ToastCountdown&) const = default;
};

// A failure is never shown under a check mark, nor is guidance (what to do
// next, or why nothing was done): only a confirmation tells of something done.
enum class ToastKind { confirmation, guidance, failure };

}  // namespace OrvoUI::Model
