#pragma once
// The failure of a translation that found no engine to run it, or got no
// translation back from the engine.

#include "Error/Error.h"

namespace OrvoUI::Model {

class TranslationUnavailable : public platform::Error {
  public:
    TranslationUnavailable()
        : platform::Error("no translation engine result",
                          "Translation is not available on this computer right now.") {}
};

}  // namespace OrvoUI::Model
