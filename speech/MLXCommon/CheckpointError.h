#pragma once
// Why a checkpoint in a publisher's format (a PyTorch zip, the tar around
// one, an ONNX model) cannot be read. The readers interpret these files and
// never run anything they name, so most of these mean a file built to do
// harm or one damaged on the way.

#include "Error/Error.h"

#include <filesystem>
#include <string>

namespace MLXCommon {

class CheckpointError : public platform::Error {
  public:
    enum class Kind {
        unreadable,   // cannot be opened or read
        truncated,    // ends inside a record
        malformed,    // records of the wrong form, duplicate names
        forbidden,    // names a function, class or record other than tensor storage
        outOfBounds,  // data outside its storage or the archive
        tooLarge,     // sizes, counts or nesting beyond what a checkpoint needs
        unsupported,  // a well-formed feature these readers do not take
    };
    CheckpointError(Kind kind, const std::filesystem::path& file, const std::string& detail);
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

}  // namespace MLXCommon
