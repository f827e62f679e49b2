#pragma once
// A shared library of the media layer opened on first use and kept open for
// the process, with the functions the program calls looked up by name. The
// decoders, encoders and filters bring well over a hundred libraries of
// their own (network protocols, video codecs, speech recognisers, voices);
// linked, they would cost every start of the program about a tenth of a
// second and seventy megabytes, although most starts decode nothing.

#include "Media/MediaError.h"

#include <atomic>
#include <mutex>
#include <string>

namespace platform::media {

// The library's handle; throws MediaError (`kind`) naming the file and why
// it could not be opened.
void* openLibrary(const char* fileName, MediaError::Kind kind);
// The function `name` of the library; throws MediaError (`kind`) when it
// has none.
void* librarySymbol(void* handle, const char* fileName, const char* name, MediaError::Kind kind);

template <typename Function>
void resolveSymbol(void* handle, const char* fileName, const char* name, Function& function,
                   MediaError::Kind kind) {
    function = reinterpret_cast<Function>(librarySymbol(handle, fileName, name, kind));
}

// One table of functions for the process, made by `open()` the first time
// it is asked for; a failed opening is tried again on the next call.
template <typename Table>
const Table& openedOnce(Table (*open)()) {
    static std::atomic<const Table*> ready{nullptr};
    static std::mutex mutex;
    if (const Table* table = ready.load(std::memory_order_acquire)) return *table;
    const std::lock_guard lock(mutex);
    if (const Table* table = ready.load(std::memory_order_relaxed)) return *table;
    // Never freed: the process may call into the library until it ends.
    const Table* table = new Table(open());
    ready.store(table, std::memory_order_release);
    return *table;
}

}  // namespace platform::media
