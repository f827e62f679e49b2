#pragma once
// The undo window of the toast on screen, which the toast view draws as a
// ring emptying from `start` over `seconds`.

namespace OrvoUI::Model {

struct ToastCountdown {
    double start = 0;    // wall-clock time, seconds since 1970
    double seconds = 0;  // length of the window

    bool operator==(const ToastCountdown&) const = default;
};

}  // namespace OrvoUI::Model
