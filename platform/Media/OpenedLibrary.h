#pragma once
// A shared library of the media layer opened on first use, through the
// program's one opener (Modules.h), and kept open for the process. The
// decoders, encoders, filters and resampler bring well over a hundred
// libraries of their own (network protocols, video codecs and their
// hardware, speech recognisers, voices); linked, they would cost every start
// of the program about a tenth of a second and seventy megabytes, although
// most starts decode nothing. Its failures are MediaErrors of the kind its
// caller gives, naming the file.

#include "Media/MediaError.h"
#include "Modules/Modules.h"

namespace platform::media {

class OpenedLibrary {
  public:
    // Throws MediaError (`kind`): "<file> could not be opened: <why>".
    OpenedLibrary(const char* fileName, MediaError::Kind kind);

    // Sets `function` to the library's function `name`; throws MediaError
    // ("<file> has no function <name>") when it has none.
    template <typename Function>
    void resolve(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(symbol(name));
    }

  private:
    void* symbol(const char* name) const;

    modules::SystemLibrary library_;
    const char* fileName_;
    MediaError::Kind kind_;
};

}  // namespace platform::media
