#pragma once
// The undo window of the toast on screen, which the toast view draws as a
// ring emptying from `start` over `seconds`.

namespace OrvoUI::Model {

struct ToastCountdown {
    double start = 0;    // on the main executor's clock, which the toast's removal waits on
    double seconds = 0;  // length of the window

    bool operator==(const ToastCountdown&) const = default;
};

}  // namespace OrvoUI::Model
