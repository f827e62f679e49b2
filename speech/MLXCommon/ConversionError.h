#pragma once
// Why a publisher's checkpoint could not be converted: a source file that is
// absent, of another size or hash than expected, a tensor the network needs
// that the checkpoint lacks, a tensor the converter does not know how to lay
// out, or a result that could not be written.

#include "Error/Error.h"

#include <cstdint>
#include <string>

namespace MLXCommon {

class ConversionError : public platform::Error {
  public:
    enum class Kind {
        missingFile,
        wrongSize,
        wrongHash,
        missingTensor,
        unsupportedTensor,
        notWritten
    };

    static ConversionError missingFile(const std::string& file);
    static ConversionError wrongSize(const std::string& file, std::int64_t expected,
                                     std::int64_t actual);
    static ConversionError wrongHash(const std::string& file);
    static ConversionError missingTensor(const std::string& tensor, const std::string& file);
    static ConversionError unsupportedTensor(const std::string& tensor, const std::string& why);
    static ConversionError notWritten(const std::string& detail);

    Kind kind() const { return kind_; }

  private:
    ConversionError(Kind kind, const std::string& what, const std::string& user)
        : platform::Error(what, user), kind_(kind) {}
    Kind kind_;
};

}  // namespace MLXCommon
