#include "MLXCommon/TensorThreads.h"

#include <ATen/Parallel.h>
#include <dlfcn.h>

#include <algorithm>

namespace MLXCommon {

void configureTensorThreads(int intraOpThreads) {
    // Looked up at run time: the BLAS behind libtorch is whichever the system
    // selected, and only OpenBLAS has this knob.
    using SetThreads = void (*)(int);
    if (auto set =
            reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "openblas_set_num_threads"))) {
        set(1);
    }
    at::set_num_threads(std::max(intraOpThreads, 1));
}

int tensorThreads() {
    return at::get_num_threads();
}

}  // namespace MLXCommon
