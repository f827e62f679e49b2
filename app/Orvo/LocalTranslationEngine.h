#pragma once
// The interface of the two on-device translation engines, as the app drives
// them on its main thread: state reports, loading on demand, unloading (on
// request, on a quantisation change, when idle) and batch translation.

#include "Orvo/LocalTranslationTypes.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Orvo {

class LocalTranslationEngine {
  public:
    using StateHandler = std::function<void(LocalTranslationState)>;
    // The translated text, or why the item failed.
    using Result = std::variant<std::string, LocalTranslationError>;

    virtual ~LocalTranslationEngine() = default;

    // Replaces the handler; a handler is called at once with the current
    // state, then on every change (never twice with the same state).
    virtual void setStateHandler(StateHandler handler) = 0;
    // Loads the model unless it is loaded; fails with LocalTranslationError.
    virtual QCoro::Task<void> prepare() = 0;
    // Gives up the model; the state becomes notLoaded.
    virtual void unload() = 0;
    // Quantisation bits of later loads (0, 4 or 8); a new value unloads.
    virtual void setBits(int bits) = 0;
    // Unloads a loaded engine that is not busy and has been idle at least
    // `seconds`; tells whether it did.
    virtual bool unloadIfIdle(double seconds) = 0;
    // Bytes the engine holds outside the app's process, if any.
    virtual std::optional<std::int64_t> footprint() const = 0;
    // One result per item, in order; fails as a whole (LocalTranslationError)
    // only when the engine cannot serve at all.
    virtual QCoro::Task<std::vector<Result>> translateBatch(
        std::vector<LocalTranslationItem> items) = 0;
};

}  // namespace Orvo
