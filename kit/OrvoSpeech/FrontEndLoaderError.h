#pragma once
// A single-use model asked for a second time: each loaded front-end or
// speaker model serves one run, and its factory hands it out once.

#include "Error/Error.h"

#include <string>

namespace OrvoSpeech {

class FrontEndLoaderError : public platform::Error {
  public:
    enum class Kind { notLoaded };

    // "<name> was not loaded (each loaded front-end model serves one run)".
    static FrontEndLoaderError notLoaded(std::string name) {
        const std::string text =
            name + " was not loaded (each loaded front-end model serves one run)";
        return FrontEndLoaderError(std::move(name), text);
    }

    Kind kind() const { return Kind::notLoaded; }
    const std::string& name() const { return name_; }

  private:
    FrontEndLoaderError(std::string name, const std::string& text)
        : platform::Error(text), name_(std::move(name)) {}

    std::string name_;
};

}  // namespace OrvoSpeech
