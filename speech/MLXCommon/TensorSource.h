#pragma once
// A checkpoint read one tensor at a time, whatever file format holds it, so
// that a conversion never has the whole model in memory at once.

#include <ATen/ATen.h>

#include <cstdint>
#include <string>
#include <vector>

namespace MLXCommon {

struct TensorRecord {
    std::string name;
    at::ScalarType dtype;
    std::vector<std::int64_t> shape;
};

class TensorSource {  // a checkpoint read one tensor at a time, whatever file holds it
  public:
    virtual ~TensorSource() = default;
    virtual const std::vector<TensorRecord>& records() const = 0;  // in file order
    // A contiguous CPU tensor of the record's dtype and shape; may view a mapping that lives
    // as long as the source. Throws the reader's error type.
    virtual at::Tensor read(const std::string& name) const = 0;
};

}  // namespace MLXCommon
